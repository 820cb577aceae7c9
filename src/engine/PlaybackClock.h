#pragma once

#include <QList>
#include <QtGlobal>

#include <optional>

// The playing time of the picture on the screen, and the moments at which it
// reaches a new second. libVLC's time is the time of what its disc reader has
// just read: it moves in steps of a video unit (about 0.6 s on a DVD), runs
// some 0.7 s ahead of the picture, and at a cell's edge can tell one wrong
// value. The clock runs on its own at the playing rate from the last time it
// trusted, takes a fresh step of libVLC's time as its correction, and takes a
// jump (a chapter skip, a seek) only when the new time holds. Times are in
// milliseconds; wall times are those of one monotonic clock.
class PlaybackClock
{
public:
    // How far libVLC's time at a fresh step runs ahead of the picture, per
    // unit of playing rate (measured on a DVD with the X11 and OpenGL outputs).
    static constexpr qint64 kDisplayLagMs = 735;

    struct Report {
        qint64 ms = 0;    // the shown time, within the title
        int chapter = -1; // counted from 0; -1 when the title's chapters are unknown
        bool jumped = false; // the first report since the clock started, jumped or turned
    };

    // A title begins: its length and its chapters' starts, when known (empty
    // otherwise). The clock waits for libVLC's first time.
    void startTitle(qint64 lengthMs, QList<qint64> chapterStartsMs);
    // No title plays: the menus, a stop, the end.
    void stop();
    void pause(qint64 wall);
    void resume(qint64 wall);
    // Forwards at rate (1 normal; 3 fast).
    void setRate(double rate, qint64 wall);
    // The picture runs back at speed from where it is shown now.
    void startRewind(double speed, qint64 wall);
    // Forwards again at normal speed, from libVLC's next time.
    void endRewind();

    // libVLC's time, as it came at wall.
    void sample(qint64 inputMs, qint64 wall);

    // The report due by wall, if the picture has reached a second not yet
    // reported: once a second, and only onwards in the direction of play
    // unless the time has jumped.
    [[nodiscard]] std::optional<Report> due(qint64 wall);
    // When the next second will be reached, if the clock runs.
    [[nodiscard]] std::optional<qint64> nextDue() const;

    // The shown time at wall; nothing when the clock does not run.
    [[nodiscard]] std::optional<qint64> shown(qint64 wall) const;
    [[nodiscard]] int chapterAt(qint64 ms) const;

private:
    enum class Mode { Idle, Waiting, Running, Paused, Rewinding };

    void anchor(qint64 media, qint64 wall);
    [[nodiscard]] qint64 at(qint64 wall) const;
    [[nodiscard]] qint64 clamped(qint64 ms) const;

    Mode m_mode = Mode::Idle;
    qint64 m_anchorMedia = 0;
    qint64 m_anchorWall = 0;
    double m_rate = 1.0;
    qint64 m_lengthMs = 0;
    QList<qint64> m_chapterStarts;
    qint64 m_lastInput = -1;
    std::optional<qint64> m_pendingInput; // a jump not yet trusted
    qint64 m_pendingWall = 0;
    std::optional<qint64> m_lastSecond;
    bool m_jumped = false;
};
