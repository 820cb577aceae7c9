#include "engine/UnreadableStretch.h"

#include <algorithm>

UnreadableStretch::Step UnreadableStretch::failed(quint32 position, quint32 length, qint64 timeMs)
{
    if (!m_active) {
        *this = {};
        m_active = true;
        m_unreadable = position;
        m_tried = position;
        m_fromMs = timeMs;
        m_length = length;
    } else {
        // The try itself failed, wherever the reader's unit began.
        m_unreadable = std::max({m_unreadable, position, m_tried});
    }
    if (++m_failedTries > kMostFailedTries) {
        forget();
        return {};
    }
    return next();
}

UnreadableStretch::Step UnreadableStretch::readable(quint32 position, qint64 timeMs)
{
    if (!m_active)
        return {.kind = Step::Kind::Land};
    if (m_returning)
        return land(timeMs);
    // The unit the try landed in begins before the stretch: no way past it.
    if (position <= m_unreadable) {
        m_unreadable = std::max(m_unreadable, m_tried);
        return next();
    }
    m_readable = std::min(m_readable.value_or(position), position);
    if (*m_readable - m_unreadable <= kClosenessSectors)
        return land(timeMs);
    m_tried = m_unreadable + (*m_readable - m_unreadable) / 2;
    return {.kind = Step::Kind::Seek, .target = m_tried};
}

void UnreadableStretch::forget()
{
    *this = {};
}

UnreadableStretch::Step UnreadableStretch::next()
{
    if (m_readable) {
        if (*m_readable - m_unreadable <= kClosenessSectors) {
            m_returning = true;
            m_tried = *m_readable;
        } else {
            m_tried = m_unreadable + (*m_readable - m_unreadable) / 2;
        }
        return {.kind = Step::Kind::Seek, .target = m_tried};
    }
    if (m_length == 0 || m_unreadable >= m_length - 1) {
        forget();
        return {};
    }
    // Forwards from where the stretch began, to the title's last sector at most.
    m_tried = static_cast<quint32>(std::min<quint64>(quint64(m_unreadable) + m_leap, m_length - 1));
    m_leap *= 2;
    return {.kind = Step::Kind::Seek, .target = m_tried};
}

UnreadableStretch::Step UnreadableStretch::land(qint64 timeMs)
{
    const qint64 skipped = std::max<qint64>(0, timeMs - m_fromMs);
    forget();
    return {.kind = Step::Kind::Land, .skippedMs = skipped};
}
