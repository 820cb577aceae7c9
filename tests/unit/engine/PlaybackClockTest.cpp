#include "QtPrinters.h"

#include "engine/PlaybackClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// A disc playing as libVLC tells it: the picture's true time runs at the
// rate, and libVLC says every 30 ms the start of the video unit its reader is
// in, 0.6 s long, some 0.7 s ahead of the picture.
struct Playback {
    PlaybackClock clock;
    qint64 wall = 0;
    double truePosition = 0; // ms, the picture on the screen
    double rate = 1.0;
    bool playing = true;
    struct Seen {
        qint64 wall;
        qint64 ms;
        int chapter;
        double truth;
        bool jumped;
    };
    QList<Seen> reports;
    // What libVLC says instead of the truth, when a test wants it to err.
    std::function<std::optional<qint64>(qint64 input)> libvlcSays;

    Playback(qint64 length = 40000, QList<qint64> chapters = {0, 10000, 20000, 30000})
    {
        clock.startTitle(length, chapters);
    }

    [[nodiscard]] qint64 input() const
    {
        // Units begin at 198 ms past a multiple of 0.6 s, as on the authored disc.
        const double ahead = truePosition + PlaybackClock::kDisplayLagMs * rate - 198;
        return static_cast<qint64>(std::floor(ahead / 600.0)) * 600 + 198;
    }

    void run(qint64 milliseconds)
    {
        for (qint64 step = 0; step < milliseconds; step += 10) {
            wall += 10;
            if (playing)
                truePosition += 10 * rate;
            if (playing && wall % 30 == 0) {
                std::optional<qint64> said = input();
                if (libvlcSays)
                    said = libvlcSays(*said);
                if (said)
                    clock.sample(*said, wall);
            }
            while (const std::optional<qint64> next = clock.nextDue()) {
                if (*next > wall)
                    break;
                const auto report = clock.due(wall);
                if (!report)
                    break;
                reports.append({wall, report->ms, report->chapter, truePosition, report->jumped});
            }
        }
    }

    [[nodiscard]] QList<qint64> secondsReported(qsizetype from = 0) const
    {
        QList<qint64> list;
        for (qsizetype index = from; index < reports.size(); ++index)
            list.append(reports[index].ms / 1000);
        return list;
    }
};

int chapterOfTruth(double ms)
{
    return std::clamp(static_cast<int>(ms / 10000), 0, 3);
}

TEST(PlaybackClock, ReportsOnceASecondWithThePicturesTimeAndChapter)
{
    Playback playback;
    playback.run(25000);
    ASSERT_GE(playback.reports.size(), 23);
    // The title's first time is a start from nowhere; the rest follow on.
    EXPECT_TRUE(playback.reports[0].jumped);
    for (qsizetype index = 1; index < playback.reports.size(); ++index) {
        const auto &report = playback.reports[index];
        const auto &before = playback.reports[index - 1];
        EXPECT_FALSE(report.jumped) << index;
        EXPECT_EQ(report.ms / 1000, before.ms / 1000 + 1) << index;
        EXPECT_NEAR(report.wall - before.wall, 1000, 40) << "report " << index;
        // The second the picture shows, and the chapter of that same moment.
        EXPECT_EQ(report.ms / 1000, static_cast<qint64>(report.truth) / 1000) << report.truth;
        EXPECT_EQ(report.chapter, chapterOfTruth(report.truth)) << report.truth;
    }
}

TEST(PlaybackClock, OneWrongTimeAtACellsEdgeIsNotBelieved)
{
    Playback playback;
    // At the chapter's edge the reader once says ten seconds too many.
    bool told = false;
    playback.libvlcSays = [&](qint64 input) -> std::optional<qint64> {
        if (!told && input >= 10198) {
            told = true;
            return input + 10000;
        }
        return input;
    };
    playback.run(14000);
    EXPECT_TRUE(told);
    const QList<qint64> seconds = playback.secondsReported();
    for (qsizetype index = 1; index < seconds.size(); ++index)
        EXPECT_EQ(seconds[index], seconds[index - 1] + 1) << index;
    for (const auto &report : playback.reports)
        EXPECT_EQ(report.chapter, chapterOfTruth(report.truth)) << report.truth;
}

TEST(PlaybackClock, AJumpThatHoldsIsReportedAtOnceAndOnwardFromThere)
{
    Playback playback;
    playback.run(5000);
    const qsizetype before = playback.reports.size();
    playback.truePosition = 25000; // next chapter, twice
    playback.run(3000);
    qsizetype jumped = before;
    while (jumped < playback.reports.size() && playback.reports[jumped].ms < 24000)
        ++jumped;
    ASSERT_LT(jumped, playback.reports.size());
    const auto &first = playback.reports[jumped];
    EXPECT_LE(first.wall - 5000, 1200) << "the jump was reported " << first.wall - 5000 << " ms late";
    EXPECT_EQ(first.chapter, 2);
    EXPECT_TRUE(first.jumped);
    // Onwards from there, a second at a time, with the picture.
    for (qsizetype index = jumped; index < playback.reports.size(); ++index) {
        EXPECT_NEAR(playback.reports[index].ms, playback.reports[index].truth, 300) << index;
        EXPECT_EQ(playback.reports[index].jumped, index == jumped) << index;
        if (index > jumped) {
            EXPECT_EQ(playback.reports[index].ms / 1000, playback.reports[index - 1].ms / 1000 + 1) << index;
        }
    }
}

TEST(PlaybackClock, AJumpToAChapterIsReportedInThatChapter)
{
    // Previous chapter from the third: the reader starts again at the second
    // chapter's start, with its buffers empty, so that the picture is there
    // at once while libVLC's time is not yet ahead of it.
    Playback playback;
    playback.truePosition = 21000;
    playback.run(2000);
    playback.truePosition = 10000;
    const qint64 jumpedAt = playback.wall;
    const qsizetype before = playback.reports.size();
    playback.libvlcSays = [&](qint64 input) -> std::optional<qint64> {
        return playback.wall - jumpedAt < 700 ? 10198 : input;
    };
    playback.run(3000);
    qsizetype landed = before;
    while (landed < playback.reports.size() && playback.reports[landed].ms >= 20000)
        ++landed;
    ASSERT_LT(landed, playback.reports.size());
    EXPECT_LE(playback.reports[landed].wall - jumpedAt, 600);
    for (qsizetype index = landed; index < playback.reports.size(); ++index)
        EXPECT_EQ(playback.reports[index].chapter, 1) << playback.reports[index].ms;
}

TEST(PlaybackClock, NothingAfterTheTitlesEndOrWhileStoppedOrPaused)
{
    Playback playback;
    playback.truePosition = 37000;
    // Past the end the reader tells the times of what follows the title.
    playback.libvlcSays = [&](qint64 input) -> std::optional<qint64> {
        return playback.truePosition > 40000 ? input + 13000 : input;
    };
    playback.run(8000);
    ASSERT_FALSE(playback.reports.isEmpty());
    for (const auto &report : playback.reports)
        EXPECT_LE(report.ms, 40000);
    EXPECT_EQ(playback.reports.last().ms / 1000, 40);

    Playback paused;
    paused.run(3000);
    paused.clock.pause(paused.wall);
    paused.playing = false;
    const qsizetype count = paused.reports.size();
    paused.run(3000);
    EXPECT_EQ(paused.reports.size(), count);
    paused.clock.resume(paused.wall);
    paused.playing = true;
    paused.run(2000);
    ASSERT_GT(paused.reports.size(), count);
    EXPECT_EQ(paused.reports[count].ms / 1000, paused.reports[count - 1].ms / 1000 + 1);

    Playback stopped;
    stopped.run(2000);
    stopped.clock.stop();
    const qsizetype stoppedCount = stopped.reports.size();
    stopped.run(3000);
    EXPECT_EQ(stopped.reports.size(), stoppedCount);
}

TEST(PlaybackClock, FastForwardAndRewindReportEverySecondInTheirDirection)
{
    Playback playback;
    playback.run(3000);
    playback.rate = 3.0;
    playback.clock.setRate(3.0, playback.wall);
    const qsizetype fastFrom = playback.reports.size();
    playback.run(3000);
    const QList<qint64> fast = playback.secondsReported(fastFrom);
    ASSERT_GE(fast.size(), 7);
    for (qsizetype index = 1; index < fast.size(); ++index)
        EXPECT_EQ(fast[index], fast[index - 1] + 1) << index;

    // Rewind: the picture runs back three seconds a second, whatever libVLC says.
    playback.rate = -3.0;
    playback.clock.startRewind(3.0, playback.wall);
    const qsizetype backFrom = playback.reports.size();
    playback.run(2000);
    const QList<qint64> back = playback.secondsReported(backFrom);
    ASSERT_GE(back.size(), 5);
    for (qsizetype index = 1; index < back.size(); ++index)
        EXPECT_EQ(back[index], back[index - 1] - 1) << index;
    for (qsizetype index = backFrom + 1; index < playback.reports.size(); ++index)
        EXPECT_NEAR(playback.reports[index].wall - playback.reports[index - 1].wall, 333, 20);
}

} // namespace
