#pragma once

#include "feedback/Kernel.h"

#include <QObject>

#include <memory>

class X11InputWatcher;

// The system queries answered by the X server: the right button's state and
// every right click on the screen, also over the picture and over other
// programs, and the pointer's position.
class X11Kernel final : public QObject, public Kernel
{
    Q_OBJECT

public:
    // Nothing when X11 or XInput 2 cannot be reached.
    [[nodiscard]] static std::unique_ptr<X11Kernel> create(QObject *parent = nullptr);
    ~X11Kernel() override;

    [[nodiscard]] quintptr GetForegroundWindow() override;
    [[nodiscard]] qint16 GetAsyncKeyState(int virtualKey) override;
    bool GetCursorPos(QPoint &point) override;

private:
    X11Kernel(std::shared_ptr<X11InputWatcher> watcher, QObject *parent);

    std::shared_ptr<X11InputWatcher> m_watcher;
    bool m_rightPressedSinceQuery = false;
};
