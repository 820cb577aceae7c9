#include "engine/PlaybackClock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace {

// libVLC's time has moved on to a new video unit by at least this much.
constexpr qint64 kFreshStepMs = 300;
// The longest a video unit lasts: libVLC's time lags the unit it is in by no
// more, and a time this far from the clock is a correction, not a jump.
constexpr qint64 kLongestStepMs = 700;
// How long a jump's new time must hold before it is believed, when libVLC
// dropped nothing for it.
constexpr qint64 kJumpHoldMs = 250;
// What the reader says past the title's end belongs to what comes after it.
constexpr qint64 kPastEndMs = 500;
// More than libVLC ever holds back of a disc's stream.
constexpr qint64 kLongestLeadMs = 3000;
// Frames without a drawing after which the picture is taken to stand.
constexpr double kStandingFrames = 2.5;
// The longest video unit a disc may have: a seek lands on the start of the
// unit at or after the time asked, no further on than this.
constexpr qint64 kLongestUnitMs = 1000;
// How far before the time asked a landing is still believed.
constexpr qint64 kLandingSlackMs = 100;

qint64 seconds(qint64 ms)
{
    return ms / 1000;
}

} // namespace

qint64 PlaybackClock::wallNow()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void PlaybackClock::startTitle(qint64 lengthMs, QList<qint64> chapterStartsMs, int framesPerSecond)
{
    m_mode = Mode::Waiting;
    m_lengthMs = lengthMs;
    m_chapterStarts = std::move(chapterStartsMs);
    m_frameMs = 1000 / std::max(framesPerSecond, 1);
    m_rate = 1.0;
    m_slowerRate.reset();
    m_lastInput = -1;
    m_pendingInput.reset();
    m_lastSecond.reset();
    m_jumped = false;
    m_lastDrawing = -1;
    m_awaitingPicture = true;
    m_firstInputAfterFlush.reset();
    m_landingWall.reset();
    m_rewindTarget.reset();
    m_seekTarget.reset();
    m_heldByRewind = false;
    m_anchorMedia = 0;
    m_readThrough.reset();
    m_readerLanding.reset();
    m_landingTold = false;
}

void PlaybackClock::stop()
{
    m_mode = Mode::Idle;
    m_pendingInput.reset();
    m_seekTarget.reset();
    m_awaitingPicture = false;
    m_readThrough.reset();
    m_readerLanding.reset();
}

void PlaybackClock::setDrawingsWatched(bool watched)
{
    m_drawingsWatched = watched;
}

void PlaybackClock::pause(qint64 wall)
{
    if (m_mode != Mode::Running)
        return;
    anchor(at(wall), wall);
    m_mode = Mode::Paused;
}

void PlaybackClock::resume(qint64 wall)
{
    if (m_mode != Mode::Paused)
        return;
    m_anchorWall = wall;
    // Paused where a rewind held libVLC, it reads ahead again before the
    // picture moves: its lead (before it is measured, as long as the last
    // jump's picture took), from where it was, behind the picture. Meanwhile
    // it draws the standing picture again and again.
    if (std::exchange(m_heldByRewind, false) && m_drawingsWatched)
        m_anchorWall += m_lead.value_or(m_lastJumpDelay.value_or(0)) + m_landingBehind.value_or(0);
    m_mode = Mode::Running;
}

void PlaybackClock::setRate(double rate, qint64 wall)
{
    // The picture goes on from where it is; the lead, in stream time, stays.
    if (m_mode == Mode::Running)
        anchor(at(wall), wall);
    // Back at normal speed from fast forward: for those who follow the time
    // by the rate (the desktop's media controls), a jump of the position.
    if (m_mode == Mode::Running && rate == 1.0 && m_rate != 1.0)
        m_jumped = true;
    settleRate();
    if (m_mode == Mode::Running && m_lead && rate > 0 && rate < m_rate) {
        m_slowerRate = rate;
        m_slowerFrom = wall + static_cast<qint64>(*m_lead / m_rate);
        return;
    }
    m_rate = rate;
}

void PlaybackClock::settleRate()
{
    if (m_slowerRate)
        m_rate = *m_slowerRate;
    m_slowerRate.reset();
}

double PlaybackClock::rateAt(qint64 wall) const
{
    return m_slowerRate && wall > m_slowerFrom ? *m_slowerRate : m_rate;
}

qint64 PlaybackClock::valueAt(qint64 wall) const
{
    wall = std::max(wall, m_anchorWall);
    if (m_slowerRate && wall > m_slowerFrom) {
        const qint64 before = std::max<qint64>(m_slowerFrom - m_anchorWall, 0);
        return m_anchorMedia + std::llround(before * m_rate + (wall - m_anchorWall - before) * *m_slowerRate);
    }
    return m_anchorMedia + std::llround((wall - m_anchorWall) * m_rate);
}

void PlaybackClock::startRewind(double speed, qint64 wall)
{
    if (m_mode != Mode::Running && m_mode != Mode::Rewinding && m_mode != Mode::Paused)
        return;
    anchor(at(wall), wall);
    m_slowerRate.reset();
    m_rate = -speed;
    m_mode = Mode::Rewinding;
    m_heldByRewind = false;
    m_rewindTarget.reset();
    m_lastStepTarget.reset();
    // Nothing to tell before the first step's picture shows: the steps are
    // the jumps, each told as it is drawn.
    m_jumped = false;
}

void PlaybackClock::rewindStep(qint64 targetMs, qint64 wall)
{
    if (m_mode != Mode::Rewinding)
        return;
    if (!m_drawingsWatched) {
        anchor(clamped(targetMs), wall);
        m_jumped = true;
        return;
    }
    m_rewindTarget = clamped(targetMs);
    m_lastStepTarget = m_rewindTarget;
}

void PlaybackClock::endRewind(bool paused, qint64 wall, std::optional<qint64> readerMs)
{
    if (m_mode != Mode::Rewinding)
        return;
    // The picture of the last step asked, drawn or on its way: where that
    // step landed, which may be most of a second after the time it asked for.
    const qint64 landing = m_drawingsWatched && m_lastStepTarget ? stepLanding(*m_lastStepTarget, readerMs) : m_anchorMedia;
    m_rewindTarget.reset();
    release(landing, paused, wall);
}

void PlaybackClock::release(qint64 landingMs, bool paused, qint64 wall)
{
    m_anchorMedia = landingMs;
    m_rate = 1.0;
    m_slowerRate.reset();
    m_lastInput = -1;
    m_pendingInput.reset();
    m_jumped = true;
    // From the step's picture: it holds until libVLC draws again.
    m_anchorWall = wall;
    m_mode = paused ? Mode::Paused : Mode::Running;
    m_heldByRewind = paused;
}

void PlaybackClock::flush(qint64 wall)
{
    m_heldLandingBuffered = false;
    if (m_mode != Mode::Running && m_mode != Mode::Waiting)
        return;
    if (m_mode == Mode::Running)
        anchor(at(wall), wall);
    m_readThrough.reset();
    settleRate();
    // Past a stretch the disc could not deliver, the reader has said where
    // it goes on. libVLC drops what it held twice over there, with nothing
    // drawn between.
    if (m_readerLanding) {
        m_firstInputAfterFlush = std::exchange(m_readerLanding, std::nullopt);
        m_landingTold = true;
    } else if (!m_landingTold || !m_awaitingPicture) {
        m_firstInputAfterFlush.reset();
        m_landingTold = false;
    }
    m_awaitingPicture = true;
    m_flushWall = wall;
    m_landingWall.reset();
    m_lastInput = -1;
    m_pendingInput.reset();
}

void PlaybackClock::buffered(bool heldAtPicture)
{
    m_heldLandingBuffered = heldAtPicture;
}

void PlaybackClock::seek(qint64 targetMs, qint64 wall)
{
    if (m_mode == Mode::Idle || m_mode == Mode::Waiting)
        return;
    // The picture stands where it is until the jump's is drawn.
    anchor(at(wall), wall);
    settleRate();
    m_mode = Mode::Seeking;
    m_seekTarget = clamped(targetMs);
    m_seekAsked = false;
    m_seekShown = false;
    m_awaitingPicture = false;
    m_rewindTarget.reset();
    m_lastStepTarget.reset();
    m_heldByRewind = false;
}

void PlaybackClock::endSeek(bool paused, qint64 wall, std::optional<qint64> readerMs)
{
    if (m_mode != Mode::Seeking)
        return;
    const qint64 target = m_seekTarget.value_or(m_anchorMedia);
    if (m_drawingsWatched && !m_seekShown && !paused) {
        // Playing on without the jump's picture: it comes once libVLC has
        // its lead, as after a chapter's jump.
        release(target, paused, wall);
        m_jumped = false;
        m_awaitingPicture = true;
        m_flushWall = wall;
        m_firstInputAfterFlush.reset();
        m_landingWall.reset();
        return;
    }
    m_seekTarget.reset();
    release(m_drawingsWatched ? stepLanding(target, readerMs) : target, paused, wall);
}

void PlaybackClock::pictureDrawn(qint64 wall)
{
    if (m_mode == Mode::Idle)
        return;
    const qint64 previous = std::exchange(m_lastDrawing, wall);
    if (m_mode == Mode::Seeking) {
        // Before the seek, what libVLC still shows as it comes to a halt.
        m_seekShown = m_seekAsked;
        return;
    }
    if (m_mode == Mode::Rewinding) {
        if (m_rewindTarget) {
            anchor(*m_rewindTarget, wall);
            m_rewindTarget.reset();
            m_jumped = true;
        }
        return;
    }
    // Paused, libVLC draws the same picture again now and then.
    if (m_mode == Mode::Paused)
        return;
    // Before the picture moves again after a rewind's pause, the same.
    if (m_mode == Mode::Running && wall < m_anchorWall)
        return;
    // Past a stretch the disc could not deliver, libVLC had played out all it
    // held before it dropped it: what it draws next is the landing's picture,
    // shown at once and standing until libVLC has read ahead again.
    if (m_awaitingPicture && m_landingTold && m_mode == Mode::Running)
        return land(wall);
    const bool afterStanding = previous >= 0 && wall - previous > kStandingFrames * m_frameMs / std::max(rateAt(wall), 1.0);
    // Just after libVLC dropped what it held, the old picture may still be
    // drawn a frame or two: the jump's own comes after a pause, or, where
    // the reader held the landing's clock at its first picture, after libVLC
    // has read ahead again (that picture can follow the old one within a
    // frame). A jump made just as
    // the last one's picture came has none: libVLC draws on until the new
    // picture, which is there once the lead has played out.
    const qint64 due = m_flushWall + jumpPictureDelay();
    const bool overdue = m_awaitingPicture && m_mode == Mode::Running && wall >= due;
    if (m_awaitingPicture && m_mode == Mode::Running && previous >= 0 && !afterStanding && !overdue
        && !m_heldLandingBuffered)
        return;
    if (m_mode == Mode::Waiting || m_awaitingPicture) {
        // Where it landed, the reader tells; until it has, when is kept.
        if (m_firstInputAfterFlush)
            return land(overdue ? due : wall, !overdue);
        if (!m_landingWall)
            m_landingWall = wall;
        return;
    }
    // Moving again after standing: the next frame.
    if (afterStanding) {
        const qint64 held = valueAt(previous);
        if (m_slowerRate && wall > m_slowerFrom)
            settleRate();
        anchor(held + m_frameMs, wall);
    }
}

qint64 PlaybackClock::jumpPictureDelay() const
{
    // The lead, played out at the rate; before it is measured, how long the
    // last jump's picture took; before any, the longest libVLC was seen to take.
    if (m_lead)
        return static_cast<qint64>(*m_lead / std::max(m_rate, 1.0));
    return m_lastJumpDelay.value_or(kLongestLeadMs);
}

void PlaybackClock::land(qint64 wall, bool measureLead)
{
    if (m_awaitingPicture && m_mode == Mode::Running && measureLead)
        m_lastJumpDelay = wall - m_flushWall;
    // The first picture after libVLC dropped what it held: the start of the
    // chapter the jump went to, or where the reader landed.
    // After a seek, the video unit at or after its target.
    qint64 start = m_anchorMedia;
    if (m_seekTarget)
        start = stepLanding(*m_seekTarget, m_firstInputAfterFlush);
    else if (m_firstInputAfterFlush)
        start = m_landingTold ? *m_firstInputAfterFlush : nearChapterStart(*m_firstInputAfterFlush);
    if (!m_seekTarget && m_firstInputAfterFlush && start != *m_firstInputAfterFlush)
        m_landingBehind = start - *m_firstInputAfterFlush;
    m_seekTarget.reset();
    m_landingTold = false;
    anchor(clamped(start), wall);
    m_mode = Mode::Running;
    m_awaitingPicture = false;
    m_firstInputAfterFlush.reset();
    m_landingWall.reset();
    m_pendingInput.reset();
    m_jumped = true;
    // Landed by the lead itself, the landing cannot measure it.
    m_measureLead = measureLead;
}

void PlaybackClock::sample(qint64 inputMs, qint64 wall)
{
    if (m_mode != Mode::Waiting && m_mode != Mode::Running)
        return;
    if (m_lengthMs > 0 && inputMs > m_lengthMs + kPastEndMs)
        return;
    const qint64 previous = std::exchange(m_lastInput, inputMs);
    if (m_mode == Mode::Waiting || m_awaitingPicture) {
        if (!m_firstInputAfterFlush)
            m_firstInputAfterFlush = inputMs;
        if (m_landingWall)
            land(*m_landingWall);
        // Nobody tells when the picture comes: it is taken to be there.
        else if (!m_drawingsWatched)
            land(wall);
        return;
    }
    const bool fresh = previous >= 0 && inputMs - previous >= kFreshStepMs;
    if (m_measureLead && fresh && !standing(wall)) {
        m_measureLead = false;
        // A lead beyond any libVLC keeps is a landing misjudged: not taken.
        const qint64 lead = inputMs - at(wall);
        if (lead >= 0 && lead <= kLongestLeadMs)
            m_lead = lead;
        return;
    }
    // A standing picture is what was drawn last, whatever the reader does
    // meanwhile (it reads on to get its lead back).
    if (!m_lead || standing(wall))
        return;

    const qint64 candidate = std::max<qint64>(inputMs - *m_lead, 0);
    const qint64 difference = candidate - at(wall);
    if (std::abs(difference) <= kLongestStepMs + 100) {
        m_pendingInput.reset();
        // A fresh step says where the picture is; an old one only when the
        // clock has fallen behind it.
        if (fresh || difference > 0)
            anchor(candidate, wall);
        return;
    }

    // Far behind the clock: a time from before the picture stood, or before
    // a rate change; libVLC drops what it holds for every jump back.
    if (difference < 0)
        return;
    // Far ahead, and libVLC dropped nothing: a jump, once its new time holds
    // (at a cell's edge the reader can tell one wrong time).
    const bool sameJump = m_pendingInput
                          && std::abs(inputMs - *m_pendingInput)
                                 <= static_cast<qint64>((wall - m_pendingWall) * rateAt(wall)) + kLongestStepMs;
    if (!sameJump) {
        m_pendingInput = inputMs;
        m_pendingWall = wall;
        return;
    }
    if (wall - m_pendingWall >= kJumpHoldMs) {
        anchor(candidate, wall);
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
        // A jump is told at once, even into the second told last.
        if (second == *m_lastSecond && !m_jumped)
            return std::nullopt;
        const bool onward = m_rate > 0 ? second > *m_lastSecond : second < *m_lastSecond;
        if (!onward && !m_jumped)
            return std::nullopt;
    }
    m_lastSecond = second;
    return Report{*now, chapterAt(*now), std::exchange(m_jumped, false)};
}

std::optional<qint64> PlaybackClock::nextDue(qint64 wall) const
{
    // Paused at the end of a rewind, where the last step landed is told.
    if (m_mode == Mode::Paused && m_jumped)
        return m_anchorWall;
    if (m_mode != Mode::Running && m_mode != Mode::Rewinding)
        return std::nullopt;
    // A first report, or one after a jump or a turn, is due at once.
    if ((!m_lastSecond || m_jumped) && !m_awaitingPicture)
        return m_anchorWall;
    // A standing picture reaches nothing; its next drawing says when it moves.
    if (m_mode == Mode::Rewinding || m_awaitingPicture || standing(wall))
        return std::nullopt;
    const qint64 anchorSecond = seconds(clamped(m_anchorMedia));
    const qint64 next = std::max(*m_lastSecond + 1, anchorSecond);
    const qint64 target = next * 1000;
    if ((m_lengthMs > 0 && target > m_lengthMs) || (m_readThrough && target > *m_readThrough))
        return std::nullopt;
    qint64 from = m_anchorWall;
    qint64 media = m_anchorMedia;
    double rate = m_rate;
    if (m_slowerRate && valueAt(m_slowerFrom) < target) {
        from = std::max(m_slowerFrom, m_anchorWall);
        media = valueAt(from);
        rate = *m_slowerRate;
    }
    const double wait = (target - media) / rate;
    // One millisecond past the edge, so that the second has been reached.
    return from + std::max<qint64>(static_cast<qint64>(std::ceil(wait)) + 1, 0);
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
    if (m_slowerRate && wall > m_slowerFrom)
        settleRate();
    m_anchorMedia = media;
    m_anchorWall = wall;
}

bool PlaybackClock::standing(qint64 wall) const
{
    return m_drawingsWatched && m_lastDrawing >= 0
           && wall - m_lastDrawing > kStandingFrames * m_frameMs / std::max(rateAt(wall), 1.0);
}

qint64 PlaybackClock::at(qint64 wall) const
{
    if (m_mode != Mode::Running || m_awaitingPicture)
        return m_anchorMedia;
    // A standing picture shows what was drawn last.
    const qint64 value = valueAt(standing(wall) ? m_lastDrawing : wall);
    return m_readThrough ? std::min(value, *m_readThrough) : value;
}

void PlaybackClock::readerStopped(qint64 throughMs)
{
    if (m_mode == Mode::Running || m_mode == Mode::Paused)
        m_readThrough = throughMs;
}

void PlaybackClock::readerLanded(qint64 landingMs)
{
    if (m_mode == Mode::Running || m_mode == Mode::Paused)
        m_readerLanding = landingMs;
}

qint64 PlaybackClock::clamped(qint64 ms) const
{
    ms = std::max<qint64>(ms, 0);
    return m_lengthMs > 0 ? std::min(ms, m_lengthMs) : ms;
}

qint64 PlaybackClock::stepLanding(qint64 targetMs, std::optional<qint64> readerMs) const
{
    // Right after a seek libVLC tells the time asked, until it has read there.
    if (!readerMs || *readerMs == targetMs)
        return targetMs;
    // What libVLC read first where it landed, as at a jump.
    const qint64 landing = *readerMs + m_landingBehind.value_or(0);
    if (landing >= targetMs - kLandingSlackMs && landing <= targetMs + kLongestUnitMs)
        return clamped(landing);
    // Landed on the first unit of a cell, libVLC's time still counts from
    // the cell before, a whole cell short: a chapter that begins within a
    // unit after the time asked is where the step went.
    for (const qint64 start : m_chapterStarts) {
        if (start > targetMs && start - targetMs <= kLongestUnitMs)
            return start;
    }
    return targetMs;
}

qint64 PlaybackClock::nearChapterStart(qint64 ms) const
{
    // The reader's first time after a jump lies within a video unit of the
    // start of the chapter it went to.
    for (const qint64 start : m_chapterStarts) {
        if (std::abs(start - ms) <= kLongestStepMs)
            return start;
    }
    return ms;
}
