#pragma once

#include <functional>

class Kernel;
class QAction;
class QWidget;

// Opens the command menu on a right click, found by polling the mouse button
// and the cursor on every tick of the window's timer, also when the picture is
// shown full screen in a window of its own.
class PopupPoll
{
public:
    PopupPoll(Kernel &kernel, QWidget &form, const QAction &fullScreenFlag, std::function<void()> showMenu);

    // One tick of the poll.
    void PopupPoll_Tick();

private:
    Kernel &m_kernel;
    QWidget &m_form;
    const QAction &m_fullScreenFlag;
    std::function<void()> m_showMenu;
};
