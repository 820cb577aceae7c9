#include "feedback/X11Kernel.h"

#include "feedback/FeedbackLog.h"
#include "feedback/QtKernel.h"
#include "x11/X11InputWatcher.h"

#include <QApplication>
#include <QWidget>

#include <X11/Xlib.h>


namespace {

constexpr int kRightButton = 3;

} // namespace

X11Kernel::X11Kernel(QObject *parent) : QObject(parent) {}

X11Kernel::~X11Kernel() = default;

bool X11Kernel::watch()
{
    if (m_watcher)
        return true;
    if (m_fallback)
        return false;
    m_watcher = X11InputWatcher::shared();
    if (!m_watcher) {
        qCWarning(lcFeedback, "X11 with XInput 2 is not available; right clicks are seen only on "
                              "Lumbrel's own windows, not on the picture");
        m_fallback = std::make_unique<QtKernel>();
        return false;
    }
    connect(m_watcher.get(), &X11InputWatcher::pressed, this, [this](int button) {
        if (button == kRightButton)
            m_rightPressedSinceQuery = true;
    });
    return true;
}

quintptr X11Kernel::GetForegroundWindow()
{
    // Which of the program's windows has the focus; none when another
    // program's window is in front.
    const QWidget *active = QApplication::activeWindow();
    return active ? static_cast<quintptr>(active->internalWinId()) : 0;
}

qint16 X11Kernel::GetAsyncKeyState(int virtualKey)
{
    if (!watch())
        return m_fallback->GetAsyncKeyState(virtualKey);
    if (virtualKey != VK_RBUTTON)
        return 0;
    // Presses and releases that came in since the last look count as well.
    // The button's state is what they told: the poll asks ten times a second,
    // and a round trip to the server each time would wake both for nothing.
    m_watcher->deliverPending();
    quint16 state = 0;
    if (m_watcher->heldButtons() & Button3Mask)
        state |= 0x8000;
    if (std::exchange(m_rightPressedSinceQuery, false))
        state |= 0x0001;
    return static_cast<qint16>(state);
}

bool X11Kernel::GetCursorPos(QPoint &point)
{
    if (!watch())
        return m_fallback->GetCursorPos(point);
    const auto pointer = m_watcher->pointer();
    if (!pointer)
        return false;
    point = pointer->position;
    return true;
}
