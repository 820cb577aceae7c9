#include "feedback/X11Kernel.h"

#include "x11/X11InputWatcher.h"

#include <QApplication>
#include <QWidget>

#include <X11/Xlib.h>

namespace {

constexpr int kRightButton = 3;

} // namespace

std::unique_ptr<X11Kernel> X11Kernel::create(QObject *parent)
{
    std::shared_ptr<X11InputWatcher> watcher = X11InputWatcher::shared();
    if (!watcher)
        return nullptr;
    return std::unique_ptr<X11Kernel>(new X11Kernel(std::move(watcher), parent));
}

X11Kernel::X11Kernel(std::shared_ptr<X11InputWatcher> watcher, QObject *parent)
    : QObject(parent), m_watcher(std::move(watcher))
{
    connect(m_watcher.get(), &X11InputWatcher::pressed, this, [this](int button) {
        if (button == kRightButton)
            m_rightPressedSinceQuery = true;
    });
}

X11Kernel::~X11Kernel() = default;

quintptr X11Kernel::GetForegroundWindow()
{
    // Which of the program's windows has the focus; none when another
    // program's window is in front.
    const QWidget *active = QApplication::activeWindow();
    return active ? static_cast<quintptr>(active->winId()) : 0;
}

qint16 X11Kernel::GetAsyncKeyState(int virtualKey)
{
    if (virtualKey != VK_RBUTTON)
        return 0;
    // Presses that came in since the last look count as well.
    m_watcher->deliverPending();
    quint16 state = 0;
    if (const auto pointer = m_watcher->pointer(); pointer && (pointer->buttons & Button3Mask))
        state |= 0x8000;
    if (std::exchange(m_rightPressedSinceQuery, false))
        state |= 0x0001;
    return static_cast<qint16>(state);
}

bool X11Kernel::GetCursorPos(QPoint &point)
{
    const auto pointer = m_watcher->pointer();
    if (!pointer)
        return false;
    point = pointer->position;
    return true;
}
