#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Where the viewer left a disc: the title, the time in it, the streams and
// the angle chosen, and when it was last played.
struct DiscPlace {
    QString discId{}; // DiscInfo::discId
    int title = 1;
    qint64 timeMs = 0;
    // The viewer's choices, where they were made: streams counted from 0,
    // the angle from 1.
    std::optional<int> audio{};
    std::optional<int> subtitle{};
    std::optional<int> angle{};
    QDateTime lastPlayed{};

    friend bool operator==(const DiscPlace &, const DiscPlace &) = default;
};
