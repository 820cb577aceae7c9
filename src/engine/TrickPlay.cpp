#include "engine/TrickPlay.h"

#include "engine/PictureTime.h"
#include "engine/RewindSteps.h"

#include <QTimer>

#include <algorithm>

namespace {

// libVLC drops a seek asked right after it was held and its rate set, and
// meanwhile still shows a frame or two of what it had ahead (seen: for
// some 40 ms).
constexpr int kHoldSettlesMs = 100;
// The longest a jump is held for its picture once asked; seen: 3 to 10 ms,
// and sometimes never while libVLC is still settling from the last jump.
// Then it plays on, and the picture comes once libVLC has its lead.
constexpr int kSeekPictureMs = 150;
// How long after playing on from a jump libVLC is sure to show the next
// jump's picture held (seen: not within a few milliseconds).
constexpr qint64 kPlayedOnSettlesMs = 150;

} // namespace

TrickPlay::TrickPlay(PictureTime &time, QObject *parent)
    : QObject(parent), m_time(time), m_steps(new RewindSteps(this)), m_seekHold(new QTimer(this))
{
    m_seekHold->setSingleShot(true);
    connect(m_seekHold, &QTimer::timeout, this, &TrickPlay::seekStepDone);
    connect(&m_time, &PictureTime::seekShown, this, &TrickPlay::endSeek);
    connect(m_steps, &RewindSteps::step, this, &TrickPlay::step);
    connect(m_steps, &RewindSteps::reachedStart, this, &TrickPlay::stepToStart);
}

void TrickPlay::setPlayer(libvlc_media_player_t *player)
{
    if (!player) {
        m_steps->stop();
        dropSeek();
    }
    m_player = player;
}

void TrickPlay::playAt(double rate)
{
    endSeek();
    libvlc_media_player_set_rate(m_player, static_cast<float>(rate));
    m_time.clock().setRate(rate, PlaybackClock::wallNow());
    m_time.schedule();
}

bool TrickPlay::rewind(double speed, bool still)
{
    // From where a jump under way goes.
    endSeek();
    const qint64 wall = PlaybackClock::wallNow();
    const std::optional<qint64> shown = m_time.clock().shown(wall);
    const qint64 from = shown ? *shown : libvlc_media_player_get_time(m_player);
    // The rate first: a seek's picture comes once libVLC's lead has played
    // out at the rate it was playing at when it was held.
    libvlc_media_player_set_rate(m_player, kRewindHoldRate);
    if (!still)
        libvlc_media_player_set_pause(m_player, 1);
    m_time.clock().startRewind(speed, wall);
    m_steps->start(from, speed);
    m_time.schedule();
    return !still;
}

void TrickPlay::endRewind(bool paused)
{
    m_steps->stop();
    // Held, libVLC's time is that of what it read where the last step landed.
    const qint64 reader = libvlc_media_player_get_time(m_player);
    // Paused, libVLC keeps the rate it was held at, so that the last step's
    // picture still comes soon; Play sets it back.
    if (!paused) {
        libvlc_media_player_set_rate(m_player, 1.0f);
        libvlc_media_player_set_pause(m_player, 0);
    }
    m_time.clock().endRewind(paused, PlaybackClock::wallNow(),
                             reader >= 0 ? std::optional<qint64>(reader) : std::nullopt);
    m_time.schedule();
}

void TrickPlay::seek(qint64 targetMs, bool still, bool staysPaused)
{
    const qint64 wall = PlaybackClock::wallNow();
    // Held for a jump already: the new target instead.
    still = still || m_seekStep == SeekStep::Holding || m_seekStep == SeekStep::Asked;
    m_seekStaysPaused = staysPaused;
    m_seekTarget = targetMs;
    // Played on from a hold, libVLC shows no seek's picture when held again
    // soon after: the hold waits, while the picture plays on.
    const qint64 settling = m_playedOnAt ? *m_playedOnAt + kPlayedOnSettlesMs - wall : 0;
    if (!still && settling > 0) {
        m_seekStep = SeekStep::Waiting;
        m_seekHold->start(static_cast<int>(settling));
        return;
    }
    hold(still);
}

void TrickPlay::hold(bool still)
{
    m_time.clock().seek(m_seekTarget, PlaybackClock::wallNow());
    m_time.schedule();
    // As for a rewind: the rate first, then held still; the seek once that
    // has settled.
    libvlc_media_player_set_rate(m_player, kRewindHoldRate);
    if (!still) {
        libvlc_media_player_set_pause(m_player, 1);
        emit heldStill();
    }
    m_seekStep = SeekStep::Holding;
    m_seekHold->start(kHoldSettlesMs);
}

void TrickPlay::seekStepDone()
{
    switch (m_seekStep) {
    case SeekStep::None:
        return;
    case SeekStep::Waiting:
        return hold(false);
    case SeekStep::Holding:
        askSeek();
        m_seekHold->start(kSeekPictureMs);
        return;
    case SeekStep::Asked:
        return endSeek();
    }
}

void TrickPlay::askSeek()
{
    m_seekStep = SeekStep::Asked;
    m_time.clock().seekAsked();
    libvlc_media_player_set_time(m_player, m_seekTarget);
}

void TrickPlay::endSeek()
{
    if (m_seekStep == SeekStep::None || !m_player)
        return;
    m_seekHold->stop();
    if (m_seekStep == SeekStep::Waiting)
        m_time.clock().seek(m_seekTarget, PlaybackClock::wallNow());
    if (m_seekStep != SeekStep::Asked)
        askSeek();
    m_seekStep = SeekStep::None;
    // Held, libVLC's time is that of what it read where the seek landed.
    const qint64 reader = libvlc_media_player_get_time(m_player);
    const qint64 wall = PlaybackClock::wallNow();
    if (!m_seekStaysPaused) {
        libvlc_media_player_set_rate(m_player, 1.0f);
        libvlc_media_player_set_pause(m_player, 0);
        m_playedOnAt = wall;
    }
    m_time.clock().endSeek(m_seekStaysPaused, wall, reader >= 0 ? std::optional<qint64>(reader) : std::nullopt);
    m_time.schedule();
}

bool TrickPlay::pauseAfterSeek()
{
    if (m_seekStep == SeekStep::None)
        return false;
    m_seekStaysPaused = true;
    return true;
}

void TrickPlay::dropSeek()
{
    m_seekHold->stop();
    m_seekStep = SeekStep::None;
    m_playedOnAt.reset();
}

void TrickPlay::step(qint64 targetMs)
{
    libvlc_media_player_set_time(m_player, targetMs);
    m_time.clock().rewindStep(targetMs, PlaybackClock::wallNow());
    m_time.schedule();
}

void TrickPlay::stepToStart()
{
    // The start of the title: play on from there.
    libvlc_media_player_set_time(m_player, 0);
    m_time.clock().rewindStep(0, PlaybackClock::wallNow());
    emit reachedStart();
}
