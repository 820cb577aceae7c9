#include "engine/TrickPlay.h"

#include "engine/PictureTime.h"
#include "engine/RewindSteps.h"

#include <QTimer>

namespace {

// libVLC drops a seek asked right after it was held and its rate set, and
// meanwhile still shows a frame or two of what it had ahead (seen: for
// some 40 ms).
constexpr int kHoldSettlesMs = 100;
// The longest a jump is held for its picture once asked; seen: 3 to 10 ms.
constexpr int kSeekPictureMs = 1000;

} // namespace

TrickPlay::TrickPlay(PictureTime &time, QObject *parent)
    : QObject(parent), m_time(time), m_steps(new RewindSteps(this)), m_seekHold(new QTimer(this))
{
    m_seekHold->setSingleShot(true);
    connect(m_seekHold, &QTimer::timeout, this, [this] {
        if (m_seekAsked)
            return endSeek();
        askSeek();
        m_seekHold->start(kSeekPictureMs);
    });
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

bool TrickPlay::seek(qint64 targetMs, bool still, bool staysPaused)
{
    m_seekStaysPaused = staysPaused;
    m_seekTarget = targetMs;
    m_seekAsked = false;
    m_time.clock().seek(targetMs, PlaybackClock::wallNow());
    // As for a rewind: the rate first, then held still; the seek once that
    // has settled.
    libvlc_media_player_set_rate(m_player, kRewindHoldRate);
    if (!still)
        libvlc_media_player_set_pause(m_player, 1);
    m_seekHold->start(kHoldSettlesMs);
    m_time.schedule();
    return !still;
}

void TrickPlay::askSeek()
{
    m_seekAsked = true;
    m_time.clock().seekAsked();
    libvlc_media_player_set_time(m_player, m_seekTarget);
}

void TrickPlay::endSeek()
{
    if (!m_seekHold->isActive() || !m_player)
        return;
    m_seekHold->stop();
    if (!m_seekAsked)
        askSeek();
    // Held, libVLC's time is that of what it read where the seek landed.
    const qint64 reader = libvlc_media_player_get_time(m_player);
    if (!m_seekStaysPaused) {
        libvlc_media_player_set_rate(m_player, 1.0f);
        libvlc_media_player_set_pause(m_player, 0);
    }
    m_time.clock().endSeek(m_seekStaysPaused, PlaybackClock::wallNow(),
                           reader >= 0 ? std::optional<qint64>(reader) : std::nullopt);
    m_time.schedule();
}

bool TrickPlay::pauseAfterSeek()
{
    if (!m_seekHold->isActive())
        return false;
    m_seekStaysPaused = true;
    return true;
}

void TrickPlay::dropSeek()
{
    m_seekHold->stop();
}

void TrickPlay::restartClock(const QList<qint64> &chapterStartsMs)
{
    const int chapter = libvlc_media_player_get_chapter(m_player);
    qint64 at = 0;
    if (chapter >= 0 && chapter < chapterStartsMs.size())
        at = chapterStartsMs[chapter];
    libvlc_media_player_set_time(m_player, at);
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
