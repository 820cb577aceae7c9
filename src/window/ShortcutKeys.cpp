#include "window/ShortcutKeys.h"

#include "session/CommandRunner.h"
#include "session/CommandTable.h"

#include <QKeySequence>
#include <QMenu>
#include <QShortcut>
#include <QStringList>
#include <QWidget>

QString ShortcutKeys::helpText()
{
    QString text;
    for (const CommandTable::Entry &command : CommandTable::entries()) {
        QStringList names;
        for (const QKeyCombination keys : command.keys) {
            // The keypad's keys go with the others of their character.
            if (keys.keyboardModifiers() & Qt::KeypadModifier)
                continue;
            names.append(QKeySequence(keys).toString(QKeySequence::PortableText));
        }
        if (names.isEmpty())
            continue;
        const QString line = QStringLiteral("  ") + names.join(QStringLiteral(", "));
        text += line.leftJustified(19) + QLatin1Char(' ') + QLatin1String(command.keysDo) + QLatin1Char('\n');
    }
    return text;
}

ShortcutKeys::ShortcutKeys(QWidget &window, CommandRunner &commands, QMenu &commandMenu) : QObject(&window)
{
    for (const CommandTable::Entry &command : CommandTable::entries()) {
        // The picture's keys, which steer a disc menu or move the focus outside a title.
        if (command.titleKeys)
            continue;
        for (const QKeyCombination keys : command.keys) {
            auto *shortcut = new QShortcut(QKeySequence(keys), &window);
            // The full-screen picture is a window of its own.
            shortcut->setContext(Qt::ApplicationShortcut);
            // Held keys repeat only where repeating makes sense: the volume.
            shortcut->setAutoRepeat(command.repeats);
            connect(shortcut, &QShortcut::activated, &commands, [&commands, id = command.id] { commands.run(id); });
            m_shortcuts.append(shortcut);
        }
    }
    // The open menu chooses its items by their own letters (再生(&S), …).
    connect(&commandMenu, &QMenu::aboutToShow, this, [this] { setEnabled(false); });
    connect(&commandMenu, &QMenu::aboutToHide, this, [this] { setEnabled(true); });
}

void ShortcutKeys::setEnabled(bool enabled)
{
    for (QShortcut *shortcut : std::as_const(m_shortcuts))
        shortcut->setEnabled(enabled);
}
