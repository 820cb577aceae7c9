#pragma once

#include "protocol/DiscInfo.h"

#include <QObject>

#include <vlc/vlc.h>

class PictureTime;
class RewindSteps;

// The speeds of play on libVLC's player, and its seeks, with the picture's
// clock told of each. Fast forward libVLC plays itself. Rewind it cannot (a
// negative rate is refused): it is held still and shown a picture further
// back at every step (RewindSteps), from the picture on the screen. Whether a
// rewind runs is the engine's state, which tells this where it matters.
class TrickPlay : public QObject
{
    Q_OBJECT

public:
    // The rate libVLC is held at while it is shown a rewind's steps: the
    // first picture after a seek comes once libVLC's lead has played out at
    // this rate.
    static constexpr float kRewindHoldRate = 8.0f;

    explicit TrickPlay(PictureTime &time, QObject *parent = nullptr);

    // The player from now on (null: none; no step is taken then).
    void setPlayer(libvlc_media_player_t *player);

    // Forwards at rate (1 normal, 3 fast).
    void playAt(double rate);
    // Rewinds at speed; still: libVLC holds still already (paused, or
    // rewinding). Whether libVLC was paused for it, a pause of its own.
    [[nodiscard]] bool rewind(double speed, bool still);
    // Ends the rewind; libVLC plays on from its last step unless it stays paused.
    void endRewind(bool paused);

signals:
    // The rewind reached the title's start and stopped there.
    void reachedStart();

private:
    void step(qint64 targetMs);
    void stepToStart();

    PictureTime &m_time;
    RewindSteps *m_steps = nullptr;
    libvlc_media_player_t *m_player = nullptr;
};
