#pragma once

#include "protocol/StreamChoice.h"

#include <QDateTime>
#include <QString>

// Where the viewer left a disc: the title, the time in it, the streams and
// the angle chosen, and when it was last played.
struct DiscPlace {
    QString discId{}; // DiscInfo::discId
    int title = 1;
    qint64 timeMs = 0;
    // The viewer's choice of streams and angle, where one was made.
    StreamChoice streams{};
    QDateTime lastPlayed{};

    friend bool operator==(const DiscPlace &, const DiscPlace &) = default;
};
