#include "engine/TrickPlay.h"

#include "engine/PictureTime.h"
#include "engine/RewindSteps.h"

TrickPlay::TrickPlay(PictureTime &time, QObject *parent)
    : QObject(parent), m_time(time), m_steps(new RewindSteps(this))
{
    connect(m_steps, &RewindSteps::step, this, &TrickPlay::step);
    connect(m_steps, &RewindSteps::reachedStart, this, &TrickPlay::stepToStart);
}

void TrickPlay::setPlayer(libvlc_media_player_t *player)
{
    if (!player)
        m_steps->stop();
    m_player = player;
}

void TrickPlay::playAt(double rate)
{
    libvlc_media_player_set_rate(m_player, static_cast<float>(rate));
    m_time.clock().setRate(rate, PlaybackClock::wallNow());
    m_time.schedule();
}

bool TrickPlay::rewind(double speed, bool still)
{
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
