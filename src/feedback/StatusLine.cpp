/*
 * Writes a time report into the label, counting chapters from 1 where the report counts from 0:
 * chapter 4 is shown as "Chapter.5".
 */
#include "feedback/StatusLine.h"

#include "protocol/TimeCode.h"

#include <QLabel>

StatusLine::StatusLine(QLabel &label) : m_label(label) {}

void StatusLine::show(const EngineProtocol::TimeReport &time)
{
    if (time.chapter < 0)
        return;
    m_label.setText(QStringLiteral(" [ Chapter.") + QString::number(time.chapter + 1) + QStringLiteral(" - ")
                    + TimeCode::toClockText(time.timeCode) + QStringLiteral(" ]"));
}
