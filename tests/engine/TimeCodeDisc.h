#pragma once

#include "EngineFixture.h"
#include "ScreenFrameReader.h"

#include <QRegularExpression>

// The time-code disc (scripts/discs/timecode.sh), whose every title frame
// carries its number, with what the status line tells.
struct Status {
    int chapter = 0; // from 1
    qint64 seconds = 0;
};

inline std::optional<Status> parseStatus(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^ \\[ Chapter\\.(\\d+) - (\\d\\d):(\\d\\d):(\\d\\d) \\]$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return Status{match.captured(1).toInt(),
                  match.captured(2).toLongLong() * 3600 + match.captured(3).toLongLong() * 60 + match.captured(4).toLongLong()};
}

struct TimeCodeDisc : EngineFixture {
    using Reading = ScreenFrameReader::Reading;

    ScreenFrameReader reader;

    explicit TimeCodeDisc(const QString &disc = kDiscs + "/timecode") : EngineFixture(disc) {}

    [[nodiscard]] Reading shown() const { return reader.read(player->videoWindow()); }
    [[nodiscard]] bool showsFrameFrom(qint64 ms) const
    {
        const Reading reading = shown();
        return reading.kind == Reading::Kind::Frame && reading.ms() >= ms;
    }
    [[nodiscard]] QPushButton *stopButton() const { return window->findChild<QPushButton *>(QStringLiteral("cmdPlayer_2")); }
    // Plays the disc: its one-second menu leads into the title.
    void playIntoTitle()
    {
        stopButton()->setFocus();
        click(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return showsFrameFrom(0) && parseStatus(status()); }, kOpenTimeoutMs))
            << status().toStdString();
    }
};

// One look at the screen and the status line, at the same moment.
struct Sample {
    qint64 at;
    QString status;
    ScreenFrameReader::Reading picture;
};

// How far the status line is from the picture, in milliseconds of the
// viewer's time at the given rate of play (0: the picture stands still):
// from the picture's moment to the second the line shows, when the chapter
// agrees; nothing when the line tells another chapter than any moment that
// near the picture, or, still, than the picture's own.
inline std::optional<qint64> viewerOffset(const Status &status, qint64 pictureMs, double rate)
{
    const qint64 start = status.seconds * 1000;
    const qint64 nearest = std::clamp<qint64>(pictureMs, start, start + 999);
    const int chapter = static_cast<int>((rate == 0 ? pictureMs : nearest) / ScreenFrameReader::kChapterMs) + 1;
    if (chapter != status.chapter)
        return std::nullopt;
    return static_cast<qint64>(std::abs(nearest - pictureMs) / std::max(std::abs(rate), 1.0));
}
