#include "feedback/PopupPoll.h"

#include "feedback/Kernel.h"
#include "feedback/ScreenMetrics.h"

#include <QAction>
#include <QWidget>

PopupPoll::PopupPoll(Kernel &kernel, QWidget &form, const QAction &fullScreenFlag, std::function<void()> showMenu)
    : m_kernel(kernel), m_form(form), m_fullScreenFlag(fullScreenFlag), m_showMenu(std::move(showMenu))
{
}

void PopupPoll::PopupPoll_Tick()
{
    // A window whose native window has gone (closed, on the program's way
    // out) is not in front; asking for its id would make it again.
    const auto form = static_cast<quintptr>(m_form.internalWinId());
    if (form != 0 && m_kernel.GetForegroundWindow() == form) {
        if (m_kernel.GetAsyncKeyState(Kernel::VK_RBUTTON) == 0)
            return;
        QPoint cursor(0, 0);
        m_kernel.GetCursorPos(cursor);

        // The window's outer left and top are kept in twips; the test
        // rectangle starts there and has the size of the client area.
        const double twipsX = ScreenMetrics::twipsPerPixelX(&m_form);
        const double twipsY = ScreenMetrics::twipsPerPixelY(&m_form);
        const QRect frame = m_form.frameGeometry();
        const double leftTwips = frame.x() * twipsX;
        const double topTwips = frame.y() * twipsY;

        const double top = topTwips / twipsY;
        const float bottom = static_cast<float>(top + m_form.height());
        const double left = leftTwips / twipsX;
        const float right = static_cast<float>(left + m_form.width());
        if (top <= cursor.y() && cursor.y() <= bottom && left <= cursor.x() && cursor.x() <= right)
            m_showMenu();
        return;
    }

    const bool fullScreen = m_fullScreenFlag.isChecked();
    const qint16 button = m_kernel.GetAsyncKeyState(Kernel::VK_RBUTTON);
    if (fullScreen && button != 0)
        m_showMenu();
}
