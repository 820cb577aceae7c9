#pragma once

#include <QtGlobal>

#include <optional>

// Where to go on from a stretch of a title the disc cannot deliver (a
// scratch, a bad sector of an image), found by trying to read on further
// ahead: each failed try costs a drive that retries its bad blocks seconds,
// so the tries leap forward, twice as far each time, until one reads; then
// they close in on the stretch's end by halves, to a few sectors' worth of
// picture. Positions are sectors within the title; the reader lands on the
// first whole unit of picture (VOBU) at or before a position it is sent to.
class UnreadableStretch
{
public:
    // The first try past the sector that failed: beyond the unit it is in.
    static constexpr quint32 kFirstLeap = 32;
    // How near the end of the stretch the landing is sought.
    static constexpr quint32 kClosenessSectors = 64;
    // Failed tries for one stretch before the rest of the title is given up.
    static constexpr int kMostFailedTries = 48;

    struct Step {
        enum class Kind {
            Seek,   // read on from target
            Land,   // the reader is past the stretch: play on from here
            GiveUp, // nothing further of the title can be read
        };
        Kind kind = Kind::GiveUp;
        quint32 target = 0;
        qint64 skippedMs = 0; // with Land: how much of the title was passed over
    };

    // A read failed at position of a title of length sectors; the picture
    // read so far ends at timeMs of the title (both told as the stretch begins).
    [[nodiscard]] Step failed(quint32 position, quint32 length, qint64 timeMs);
    // A try read fine: the unit at position, which starts at timeMs.
    [[nodiscard]] Step readable(quint32 position, qint64 timeMs);
    // Reading went elsewhere (a jump of the viewer's, another title): the
    // stretch is no concern any more.
    void forget();

    [[nodiscard]] bool active() const { return m_active; }

private:
    [[nodiscard]] Step next();
    [[nodiscard]] Step land(qint64 timeMs);

    bool m_active = false;
    quint32 m_unreadable = 0;          // the furthest position known not to read
    std::optional<quint32> m_readable; // the nearest position after it known to read
    quint32 m_length = 0;              // of the title, in sectors
    quint32 m_tried = 0;               // the last try's target
    quint32 m_leap = kFirstLeap;
    bool m_returning = false; // sent back to the readable position, to land there
    int m_failedTries = 0;
    qint64 m_fromMs = 0;
};
