#include "engine/PlaybackClock.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// libVLC's time has moved on to a new video unit by at least this much.
constexpr qint64 kFreshStepMs = 300;
// The longest libVLC's time stays the same while playing at normal speed.
constexpr qint64 kLongestStepMs = 700;
// A time this far ahead of the clock is a correction; further on, a jump.
constexpr qint64 kAheadMs = 300;
// How long a jump's new time must hold before it is believed.
constexpr qint64 kJumpHoldMs = 250;
// What the reader says past the title's end belongs to what comes after it.
constexpr qint64 kPastEndMs = 500;

qint64 seconds(qint64 ms)
{
    return ms / 1000;
}

} // namespace

void PlaybackClock::startTitle(qint64 lengthMs, QList<qint64> chapterStartsMs)
{
    m_mode = Mode::Waiting;
    m_lengthMs = lengthMs;
    m_chapterStarts = std::move(chapterStartsMs);
    m_rate = 1.0;
    m_lastInput = -1;
    m_pendingInput.reset();
    m_lastSecond.reset();
    m_jumped = false;
}

void PlaybackClock::stop()
{
    m_mode = Mode::Idle;
    m_pendingInput.reset();
}

void PlaybackClock::pause(qint64 wall)
{
    if (m_mode != Mode::Running && m_mode != Mode::Rewinding)
        return;
    anchor(at(wall), wall);
    m_mode = Mode::Paused;
}

void PlaybackClock::resume(qint64 wall)
{
    if (m_mode != Mode::Paused)
        return;
    m_anchorWall = wall;
    m_mode = m_rate < 0 ? Mode::Rewinding : Mode::Running;
}

void PlaybackClock::setRate(double rate, qint64 wall)
{
    if (m_mode == Mode::Running)
        anchor(at(wall), wall);
    m_rate = rate;
}

void PlaybackClock::startRewind(double speed, qint64 wall)
{
    if (m_mode != Mode::Running && m_mode != Mode::Rewinding)
        return;
    anchor(at(wall), wall);
    m_rate = -speed;
    m_mode = Mode::Rewinding;
    // The direction of play has turned.
    m_jumped = true;
}

void PlaybackClock::endRewind()
{
    if (m_mode != Mode::Rewinding && !(m_mode == Mode::Paused && m_rate < 0))
        return;
    m_mode = Mode::Waiting;
    m_rate = 1.0;
    m_lastInput = -1;
    m_pendingInput.reset();
}

void PlaybackClock::sample(qint64 inputMs, qint64 wall)
{
    if (m_mode != Mode::Waiting && m_mode != Mode::Running)
        return;
    if (m_lengthMs > 0 && inputMs > m_lengthMs + kPastEndMs)
        return;
    const qint64 previous = std::exchange(m_lastInput, inputMs);
    const auto lag = static_cast<qint64>(kDisplayLagMs * m_rate);
    const qint64 candidate = std::max<qint64>(inputMs - lag, 0);
    if (m_mode == Mode::Waiting) {
        anchor(candidate, wall);
        m_mode = Mode::Running;
        m_jumped = true;
        return;
    }

    const qint64 difference = candidate - at(wall);
    const auto behind = static_cast<qint64>(kLongestStepMs * m_rate) + 100;
    const auto ahead = static_cast<qint64>(kAheadMs * m_rate);
    if (difference >= -behind && difference <= ahead) {
        m_pendingInput.reset();
        // A fresh step says where the picture is; an old one only when the
        // clock has fallen behind it.
        const bool fresh = previous >= 0 && inputMs - previous >= kFreshStepMs;
        if (fresh || difference > 0)
            anchor(candidate, wall);
        return;
    }

    // Far from the clock: a jump, once its new time holds.
    const bool sameJump = m_pendingInput
                          && std::abs(inputMs - *m_pendingInput)
                                 <= static_cast<qint64>((wall - m_pendingWall) * m_rate) + kLongestStepMs;
    if (!sameJump) {
        m_pendingInput = inputMs;
        m_pendingWall = wall;
        return;
    }
    if (wall - m_pendingWall >= kJumpHoldMs) {
        // A jump lands at a chapter's start (next, previous chapter) and the
        // reader's buffers fill again from there: the picture is in the
        // chapter libVLC's time is in, not yet behind it.
        const qint64 chapter = chapterAt(inputMs);
        const qint64 chapterStart = chapter >= 0 ? m_chapterStarts[chapter] : 0;
        anchor(std::max(candidate, std::min(chapterStart, inputMs)), wall);
        m_jumped = true;
        m_pendingInput.reset();
    }
}

std::optional<PlaybackClock::Report> PlaybackClock::due(qint64 wall)
{
    const std::optional<qint64> now = shown(wall);
    if (!now)
        return std::nullopt;
    const qint64 second = seconds(*now);
    if (m_lastSecond) {
        if (second == *m_lastSecond)
            return std::nullopt;
        const bool onward = m_rate > 0 ? second > *m_lastSecond : second < *m_lastSecond;
        if (!onward && !m_jumped)
            return std::nullopt;
    }
    m_lastSecond = second;
    return Report{*now, chapterAt(*now), std::exchange(m_jumped, false)};
}

std::optional<qint64> PlaybackClock::nextDue() const
{
    if (m_mode != Mode::Running && m_mode != Mode::Rewinding)
        return std::nullopt;
    const qint64 anchorSecond = seconds(clamped(m_anchorMedia));
    // A first report, or one after a jump or a turn, is due at once.
    if (!m_lastSecond || m_jumped)
        return m_anchorWall;
    qint64 target = 0;
    if (m_rate > 0) {
        const qint64 next = std::max(*m_lastSecond + 1, anchorSecond);
        target = next * 1000;
        if (m_lengthMs > 0 && target > m_lengthMs)
            return std::nullopt;
    } else {
        const qint64 next = std::min(*m_lastSecond - 1, anchorSecond);
        if (next < 0)
            return std::nullopt;
        target = (next + 1) * 1000 - 1;
    }
    const double wait = (target - m_anchorMedia) / m_rate;
    // One millisecond past the edge, so that the second has been reached.
    return m_anchorWall + std::max<qint64>(static_cast<qint64>(std::ceil(wait)) + 1, 0);
}

std::optional<qint64> PlaybackClock::shown(qint64 wall) const
{
    if (m_mode == Mode::Idle || m_mode == Mode::Waiting)
        return std::nullopt;
    return clamped(at(wall));
}

int PlaybackClock::chapterAt(qint64 ms) const
{
    if (m_chapterStarts.isEmpty())
        return -1;
    const auto after = std::upper_bound(m_chapterStarts.cbegin(), m_chapterStarts.cend(), ms);
    return std::max(static_cast<int>(after - m_chapterStarts.cbegin()) - 1, 0);
}

void PlaybackClock::anchor(qint64 media, qint64 wall)
{
    m_anchorMedia = media;
    m_anchorWall = wall;
}

qint64 PlaybackClock::at(qint64 wall) const
{
    if (m_mode == Mode::Paused)
        return m_anchorMedia;
    return m_anchorMedia + static_cast<qint64>(std::llround((wall - m_anchorWall) * m_rate));
}

qint64 PlaybackClock::clamped(qint64 ms) const
{
    ms = std::max<qint64>(ms, 0);
    return m_lengthMs > 0 ? std::min(ms, m_lengthMs) : ms;
}
