#pragma once

#include "protocol/DiscInfo.h"

#include <QList>

// The disc's facts as the engine keeps them: those the window is told, and
// where each title's chapters begin, which only the engine's clock reads.
struct DiscFacts : DiscInfo {
    // Title n's chapter starts at index n - 1, in milliseconds; empty where
    // its chapters do not lie in one program chain.
    QList<QList<qint64>> chapterStartsMs;

    [[nodiscard]] QList<qint64> chapterStarts(int title) const
    {
        return title >= 1 && title <= chapterStartsMs.size() ? chapterStartsMs[title - 1] : QList<qint64>();
    }
};
