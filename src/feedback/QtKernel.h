#pragma once

#include "feedback/Kernel.h"

#include <QObject>

// The system queries answered from Qt's own events, for where X11 cannot
// answer them: only clicks on the program's own windows are seen.
class QtKernel final : public QObject, public Kernel
{
    Q_OBJECT

public:
    explicit QtKernel(QObject *parent = nullptr);

    [[nodiscard]] quintptr GetForegroundWindow() override;
    [[nodiscard]] qint16 GetAsyncKeyState(int virtualKey) override;
    bool GetCursorPos(QPoint &point) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_rightPressedSinceQuery = false;
};
