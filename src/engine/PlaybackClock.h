#pragma once

#include "protocol/DiscInfo.h"

#include <QList>
#include <QtGlobal>

#include <optional>

// The playing time of the picture on the screen, and the moments at which it
// reaches a new second. Times are in milliseconds; wall times are those of
// one monotonic clock.
//
// libVLC 3 tells the time of what its disc reader has just read, never of
// the picture it shows. That time moves in steps of a video unit (about half
// a second on a DVD) and runs ahead of the picture by a lead of stream time
// that is the same at every rate (seen: 3x leaves it as it is) but not on
// every disc or build: what the disc's multiplex holds back before a
// picture's time, and libVLC's own buffering. So the lead is measured while
// the disc plays, against the pictures themselves:
// - the X server tells each time the output draws into the picture's window
//   (PictureDraws). After libVLC drops what it held (a jump, a seek, a new
//   title) the picture holds until the next drawing, which is the picture of
//   where the jump went: its chapter's start, or where the reader landed.
// - From there the clock runs at the rate of play, and at the next fresh
//   step of libVLC's time the lead is that time less the clock's.
// - Afterwards each fresh step, less the lead, says where the picture is.
// - When nothing has been drawn for a few frames, the picture is standing
//   (libVLC waits, after a rate change or before a new title's first frames):
//   the clock holds with it, and goes on a frame further at the next drawing.
// - Slowed down (fast forward to play), libVLC first shows what it has ahead,
//   the lead, at the old pace, and then lets the picture stand until the new
//   pace has caught up with it; the clock keeps the old rate that long.
// Without drawings to go by (no X server), jumps are taken where libVLC's
// time says and its time is shown as it comes.
class PlaybackClock
{
public:
    struct Report {
        qint64 ms = 0;    // the shown time, within the title
        int chapter = -1; // counted from 0; -1 when the title's chapters are unknown
        bool jumped = false; // the first report since the clock started, jumped or turned
    };

    // Milliseconds of the monotonic clock the wall times are of, the same on
    // every thread.
    [[nodiscard]] static qint64 wallNow();

    // A title begins: its length and its chapters' starts, when known (empty
    // otherwise), and its frame rate. The clock waits for its first picture.
    void startTitle(qint64 lengthMs, QList<qint64> chapterStartsMs, int framesPerSecond);
    // No title plays: the menus, a stop, the end.
    void stop();
    // Whether the picture's drawings are watched at all.
    void setDrawingsWatched(bool watched);

    void pause(qint64 wall);
    void resume(qint64 wall);
    // Forwards at rate (1 normal; 3 fast).
    void setRate(double rate, qint64 wall);
    // Rewinding: libVLC holds still and is shown one picture per step.
    void startRewind(double speed, qint64 wall);
    // A step back to targetMs: the next drawing shows it.
    void rewindStep(qint64 targetMs, qint64 wall);
    // The rewind ends: the picture stays paused, or plays on at normal speed;
    // readerMs is libVLC's time then, of what it read where the last step landed.
    void endRewind(bool paused, qint64 wall, std::optional<qint64> readerMs = std::nullopt);

    // libVLC's time, as it came at wall.
    void sample(qint64 inputMs, qint64 wall);
    // libVLC dropped what it held: what the picture shows next is the jump's.
    void flush(qint64 wall);
    // libVLC has read ahead again since it dropped what it held, and starts
    // its clock; heldAtPicture: the reader held that clock at the jump's
    // first picture (LandingClock), so what libVLC draws from now on is that
    // picture, however soon after the old one.
    void buffered(bool heldAtPicture);
    // A jump: libVLC is held still and asked to seek to targetMs. The picture
    // stands until libVLC draws the seek's, of the video unit it landed on,
    // at or just after the target; nothing is reported meanwhile.
    void seek(qint64 targetMs, qint64 wall);
    // The seek is asked of libVLC now: its next drawing is the jump's picture.
    void seekAsked() { m_seekAsked = true; }
    // The jump's picture has been drawn.
    [[nodiscard]] bool seekShown() const { return m_mode == Mode::Seeking && m_seekShown; }
    [[nodiscard]] bool seeking() const { return m_mode == Mode::Seeking; }

    // The jump's picture shows, or has been waited for long enough: the
    // picture stays paused or plays on from there; readerMs as at endRewind.
    void endSeek(bool paused, qint64 wall, std::optional<qint64> readerMs);
    // The output drew into the picture's window.
    void pictureDrawn(qint64 wall);
    // libVLC's reader stopped at a stretch the disc cannot deliver, having
    // read the picture as far as throughMs: the picture goes no further
    // until libVLC drops what it held (while it stands that long, libVLC
    // draws it again now and then).
    void readerStopped(qint64 throughMs);
    // ... and goes on at landingMs, the start of a unit: the picture there is
    // the next after libVLC drops what it held, where its own time may still
    // tell what it read before.
    void readerLanded(qint64 landingMs);

    // The report due by wall, if the picture has reached a second not yet
    // reported: once a second, and only onwards in the direction of play
    // unless the time has jumped.
    [[nodiscard]] std::optional<Report> due(qint64 wall);
    // When the next second will be reached, if the picture moves at wall.
    [[nodiscard]] std::optional<qint64> nextDue(qint64 wall) const;

    // The shown time at wall; nothing when no title's picture shows.
    [[nodiscard]] std::optional<qint64> shown(qint64 wall) const;
    [[nodiscard]] int chapterAt(qint64 ms) const;
    // How far libVLC's time runs ahead of the picture, once measured.
    [[nodiscard]] std::optional<qint64> leadMs() const { return m_lead; }

private:
    enum class Mode { Idle, Waiting, Running, Paused, Rewinding, Seeking };

    void anchor(qint64 media, qint64 wall);
    // The rate asked last, from now on.
    void settleRate();
    [[nodiscard]] double rateAt(qint64 wall) const;
    // The clock's time at wall, the picture moving all along.
    [[nodiscard]] qint64 valueAt(qint64 wall) const;
    void land(qint64 wall, bool measureLead = true);
    // How long after libVLC drops what it held the jump's picture shows.
    [[nodiscard]] qint64 jumpPictureDelay() const;
    [[nodiscard]] qint64 at(qint64 wall) const;
    [[nodiscard]] qint64 clamped(qint64 ms) const;
    [[nodiscard]] bool standing(qint64 wall) const;
    [[nodiscard]] qint64 nearChapterStart(qint64 ms) const;
    [[nodiscard]] qint64 stepLanding(qint64 targetMs, std::optional<qint64> readerMs) const;
    // Out of a hold (a rewind's, a jump's) at landingMs, which the picture shows.
    void release(qint64 landingMs, bool paused, qint64 wall);

    Mode m_mode = Mode::Idle;
    qint64 m_anchorMedia = 0;
    qint64 m_anchorWall = 0;
    double m_rate = 1.0;
    qint64 m_lengthMs = 0;
    qint64 m_frameMs = 1000 / DiscInfo::kDefaultFramesPerSecond; // until a title starts
    QList<qint64> m_chapterStarts;
    qint64 m_lastInput = -1;
    std::optional<qint64> m_pendingInput; // a jump not yet trusted
    qint64 m_pendingWall = 0;
    std::optional<qint64> m_lastSecond;
    bool m_jumped = false;

    bool m_drawingsWatched = false;
    qint64 m_lastDrawing = -1;    // wall; -1: none in this title
    bool m_awaitingPicture = false; // libVLC dropped what it held; the picture holds
    bool m_heldLandingBuffered = false; // since libVLC dropped what it held
    qint64 m_flushWall = 0;
    std::optional<qint64> m_lastJumpDelay;
    std::optional<qint64> m_firstInputAfterFlush;
    std::optional<qint64> m_landingWall; // drawn before the reader said where
    std::optional<qint64> m_lead;
    std::optional<qint64> m_readThrough;   // the reader stopped there
    std::optional<qint64> m_readerLanding; // and goes on from there
    bool m_landingTold = false;            // the landing after this flush is the reader's word
    bool m_measureLead = false;   // the next fresh step measures the lead
    std::optional<qint64> m_seekTarget; // the jump whose picture is awaited
    bool m_seekAsked = false;
    bool m_seekShown = false;
    std::optional<qint64> m_rewindTarget;
    std::optional<qint64> m_lastStepTarget; // of this rewind
    bool m_heldByRewind = false; // paused where a rewind held libVLC
    // How far libVLC's time of what it reads first after a jump lies behind
    // the picture that jump shows (what the multiplex holds back before it).
    std::optional<qint64> m_landingBehind;
    // Slower again, libVLC first shows at the old pace what it had ahead.
    std::optional<double> m_slowerRate;
    qint64 m_slowerFrom = 0; // wall
};
