#include "engine/TimeChangeFilter.h"

bool TimeChangeFilter::passes(int media, int title, qint64 ms, qint64 wall)
{
    if (m_last && m_last->media == media && m_last->title == title && m_last->ms == ms
        && wall - m_last->wall < kRepeatAfterMs)
        return false;
    m_last = Told{media, title, ms, wall};
    return true;
}

void TimeChangeFilter::reset()
{
    m_last.reset();
}
