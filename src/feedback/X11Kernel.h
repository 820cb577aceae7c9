#pragma once

#include "feedback/Kernel.h"

#include <QObject>

#include <memory>

class QtKernel;
class X11InputWatcher;

// The system queries answered by the X server: the right button's state and
// every right click on the screen, also over the picture and over other
// programs, and the pointer's position. The X server is first asked when the
// poll first asks, after the window is on the screen; where it has no XInput 2
// the queries are answered from Qt's own events instead.
class X11Kernel final : public QObject, public Kernel
{
    Q_OBJECT

public:
    explicit X11Kernel(QObject *parent = nullptr);
    ~X11Kernel() override;

    [[nodiscard]] quintptr GetForegroundWindow() override;
    [[nodiscard]] qint16 GetAsyncKeyState(int virtualKey) override;
    bool GetCursorPos(QPoint &point) override;

private:
    // The process's X11 watcher, or the Qt fallback when there is none.
    bool watch();

    std::shared_ptr<X11InputWatcher> m_watcher;
    std::unique_ptr<QtKernel> m_fallback;
    bool m_rightPressedSinceQuery = false;
};
