#pragma once

#include "protocol/DiscInfo.h"

#include <QObject>

#include <optional>

#include <vlc/vlc.h>

class PictureTime;
class QTimer;
class RewindSteps;

// The speeds of play on libVLC's player, and its seeks (the viewer's jumps
// too), with the picture's clock told of each. Fast forward libVLC plays itself. Rewind it cannot (a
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
    // A jump to targetMs within the title. libVLC is held still for it, as
    // for a rewind's step, so that the jump's picture shows within
    // milliseconds rather than once libVLC's lead has played out; then it
    // plays on at normal speed, or stays paused. still: libVLC holds still
    // already (paused, or at the end of a rewind).
    void seek(qint64 targetMs, bool still, bool staysPaused);
    // A jump's hold ends now, if one is under way; dropped: libVLC is left as it is.
    void endSeek();
    void dropSeek();
    // A jump under way stays paused where it lands; false when none is.
    [[nodiscard]] bool pauseAfterSeek();

signals:
    // The rewind reached the title's start and stopped there.
    void reachedStart();
    // libVLC was paused for a jump: its Paused event is not the viewer's.
    void heldStill();

private:
    void step(qint64 targetMs);
    void hold(bool still);
    void seekStepDone();
    void askSeek();
    void stepToStart();

    PictureTime &m_time;
    RewindSteps *m_steps = nullptr;
    // A jump's steps: waiting for libVLC to have read its lead after the
    // last, held still until that settles, the seek asked of libVLC until
    // its picture shows; each until the timer runs out.
    enum class SeekStep { None, Waiting, Holding, Asked };
    SeekStep m_seekStep = SeekStep::None;
    QTimer *m_seekHold = nullptr;
    bool m_seekStaysPaused = false;
    qint64 m_seekTarget = 0;
    std::optional<qint64> m_playedOnAt; // wall: the last jump played on
    libvlc_media_player_t *m_player = nullptr;
};
