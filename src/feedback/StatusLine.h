#pragma once

#include "protocol/EngineProtocol.h"

class QLabel;

// The status line: the chapter that is playing and the time, rewritten on every
// time report of the DVD component, from the report the session keeps.
class StatusLine
{
public:
    explicit StatusLine(QLabel &label);

    // Shows a report's chapter and time. One without a chapter (the title's
    // chapters are not known) leaves the line as it was, without a word.
    void show(const EngineProtocol::TimeReport &time);

private:
    QLabel &m_label;
};
