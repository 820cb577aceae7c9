#pragma once

#include "feedback/Kernel.h"

#include <QStringList>

// System queries answered from fields a test sets; every query is logged.
class FakeKernel final : public Kernel
{
public:
    quintptr foreground = 0;
    qint16 buttonState = 0;
    bool cursorKnown = true;
    QPoint cursor;
    QStringList queries;

    [[nodiscard]] quintptr GetForegroundWindow() override
    {
        queries.append(QStringLiteral("GetForegroundWindow"));
        return foreground;
    }
    [[nodiscard]] qint16 GetAsyncKeyState(int virtualKey) override
    {
        queries.append(QStringLiteral("GetAsyncKeyState(%1)").arg(virtualKey));
        // Like the system's: bit 0 is used up by the query.
        const qint16 state = buttonState;
        buttonState = static_cast<qint16>(buttonState & ~1);
        return state;
    }
    bool GetCursorPos(QPoint &point) override
    {
        queries.append(QStringLiteral("GetCursorPos"));
        if (cursorKnown)
            point = cursor;
        return cursorKnown;
    }
};
