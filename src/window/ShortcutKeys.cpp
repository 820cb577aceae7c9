#include "window/ShortcutKeys.h"

#include "window/CommandSet.h"

#include <QMenu>
#include <QShortcut>
#include <QStringList>
#include <QWidget>

const QList<ShortcutKeys::Binding> &ShortcutKeys::bindings()
{
    using Keys = QList<QKeySequence>;
    static const QList<Binding> table = {
        {Keys{Qt::Key_Space}, &CommandSet::PlayPause, "play or pause"},
        {Keys{Qt::Key_F, Qt::Key_F11}, &CommandSet::Mnu_File_Fullscreen_Click, "full screen on and off (Esc leaves it)"},
        {Keys{Qt::Key_PageDown, Qt::Key_N}, &CommandSet::Mnu_File_Next_Chapter_Click, "next chapter"},
        {Keys{Qt::Key_PageUp, Qt::Key_P}, &CommandSet::Mnu_File_Prev_Chapter_Click, "previous chapter"},
        {Keys{Qt::Key_S}, &CommandSet::Mnu_File_Stop_Click, "stop"},
        {Keys{Qt::Key_M}, &CommandSet::Mnu_File_Root_Menu_Click, "the disc's root menu"},
        {Keys{Qt::Key_T}, &CommandSet::Mnu_File_Menu_Click, "the disc's title menu"},
        {Keys{Qt::CTRL | Qt::Key_Left}, &CommandSet::Mnu_File_Back_Click, "rewind"},
        {Keys{Qt::CTRL | Qt::Key_Right}, &CommandSet::Mnu_File_Skip_Click, "fast forward"},
        {Keys{Qt::CTRL | Qt::Key_Up, Qt::Key_Plus, Qt::KeypadModifier | Qt::Key_Plus}, &CommandSet::RaiseVolume,
         "volume up"},
        {Keys{Qt::CTRL | Qt::Key_Down, Qt::Key_Minus, Qt::KeypadModifier | Qt::Key_Minus}, &CommandSet::LowerVolume,
         "volume down"},
        {Keys{Qt::CTRL | Qt::Key_M}, &CommandSet::ToggleMute, "mute and back"},
    };
    return table;
}

QString ShortcutKeys::helpText()
{
    QString text;
    for (const Binding &binding : bindings()) {
        QStringList names;
        for (const QKeySequence &keys : binding.keys) {
            // The keypad's keys go with the others of their character.
            if (keys[0].keyboardModifiers() & Qt::KeypadModifier)
                continue;
            names.append(keys.toString(QKeySequence::PortableText));
        }
        const QString line = QStringLiteral("  ") + names.join(QStringLiteral(", "));
        text += line.leftJustified(19) + QLatin1Char(' ') + QLatin1String(binding.description) + QLatin1Char('\n');
    }
    return text;
}

ShortcutKeys::ShortcutKeys(QWidget &window, CommandSet &commands, QMenu &commandMenu) : QObject(&window)
{
    for (const Binding &binding : bindings()) {
        for (const QKeySequence &keys : binding.keys) {
            auto *shortcut = new QShortcut(keys, &window);
            // The full-screen picture is a window of its own.
            shortcut->setContext(Qt::ApplicationShortcut);
            // Held keys repeat only where repeating makes sense: the volume.
            const bool repeats = binding.handler == &CommandSet::RaiseVolume
                                 || binding.handler == &CommandSet::LowerVolume;
            shortcut->setAutoRepeat(repeats);
            connect(shortcut, &QShortcut::activated, &commands, binding.handler);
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
