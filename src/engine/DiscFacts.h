#pragma once

#include "protocol/DiscInfo.h"

#include <QList>

// A cell of an angle block other than the block's first, in the program chain
// of a title's chapters: its sectors in the title set's video, and the playing
// time of the block's first cell (angle 1's), which libdvdnav counts into its
// time of the title while this cell plays.
struct OtherAngleCell {
    quint32 firstSector = 0;
    quint32 lastSector = 0;
    qint64 firstAngleMs = 0;

    friend bool operator==(const OtherAngleCell &, const OtherAngleCell &) = default;
};

// The disc's facts as the engine keeps them: those the window is told, and
// where each title's chapters begin, which only the engine's clock reads.
struct DiscFacts : DiscInfo {
    // Title n's chapter starts at index n - 1, in milliseconds; empty where
    // its chapters do not lie in one program chain.
    QList<QList<qint64>> chapterStartsMs;
    // Title n's cells of angles after the first at index n - 1.
    QList<QList<OtherAngleCell>> otherAngleCellsOf;

    [[nodiscard]] QList<qint64> chapterStarts(int title) const
    {
        return title >= 1 && title <= chapterStartsMs.size() ? chapterStartsMs[title - 1] : QList<qint64>();
    }
    [[nodiscard]] QList<OtherAngleCell> otherAngleCells(int title) const
    {
        return title >= 1 && title <= otherAngleCellsOf.size() ? otherAngleCellsOf[title - 1] : QList<OtherAngleCell>();
    }
};
