#pragma once

#include <QPoint>
#include <QtGlobal>

// The three system queries the popup poll makes, behind an interface so that
// tests can answer them. Window handles are the native ids of top-level windows.
class Kernel
{
public:
    static constexpr int VK_RBUTTON = 2;

    virtual ~Kernel() = default;

    // The top-level window that has the input focus, or 0 when the program has
    // none in front.
    [[nodiscard]] virtual quintptr GetForegroundWindow() = 0;
    // Bit 15: the key (mouse button) is down now; bit 0: it was pressed since the
    // previous query. Every query clears bit 0.
    [[nodiscard]] virtual qint16 GetAsyncKeyState(int virtualKey) = 0;
    // The cursor in screen pixels; false (and the point untouched) when unknown.
    virtual bool GetCursorPos(QPoint &point) = 0;
};
