#pragma once

#include <QList>
#include <QObject>

class CommandRunner;
class QMenu;
class QShortcut;
class QWidget;

// The keys a viewer of discs reaches for (CommandTable's), beside the buttons
// and the command menu, wherever the focus is in the window and in full
// screen. Each runs the very handler of its command, failures and their boxes
// included. Space plays
// or pauses even on a focused button, which Enter clicks; the arrows without
// Ctrl and Enter are left to steer a disc's menu. While the command menu is
// open its own access keys have the letters, and a box shown takes the keys.
class ShortcutKeys final : public QObject
{
    Q_OBJECT

public:
    // The keys, a line each, for the command line's help.
    [[nodiscard]] static QString helpText();

    ShortcutKeys(QWidget &window, CommandRunner &commands, QMenu &commandMenu);

private:
    void setEnabled(bool enabled);

    QList<QShortcut *> m_shortcuts;
};
