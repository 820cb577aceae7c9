#include "QtPrinters.h"

#include "engine/PlaybackClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

constexpr qint64 kFrameMs = 40; // 25 frames a second

// A disc playing as libVLC was seen to play one: the picture's true time runs
// at the rate, each new frame drawn into the window; libVLC says every 15 ms
// the start of the 0.6 s video unit its reader is in (plus the 198 ms it adds
// on the authored discs), a lead of stream time ahead of the picture, at
// every rate. After a jump the old picture stands while the lead plays out
// at the rate, and the reader's first time lies a little before the jump's
// chapter start.
struct Playback {
    PlaybackClock clock;
    qint64 wall = 0;
    double truePosition = 0; // ms, the picture on the screen
    double rate = 1.0;
    bool playing = true;
    qint64 lead = 760;
    qint64 standsUntil = -1; // wall; the picture stands until then
    qint64 standsFrom = 0;
    std::optional<qint64> landing; // what it shows then, after a jump
    qint64 readerStandsAt = 198;   // where the reader is while a picture stands without a jump
    qint64 oldPictureDrawnAt = -1; // wall; the old picture's last drawing, just after a jump
    qint64 bufferedAt = -1;        // wall; libVLC has read ahead again after a jump
    bool drawsWhileStanding = false; // libVLC draws on, frame by frame, until a jump's picture
    struct Seen {
        qint64 wall;
        qint64 ms;
        int chapter;
        double truth;
        bool jumped;
    };
    QList<Seen> reports;
    // What libVLC says instead, when a test wants it to err.
    std::function<std::optional<qint64>(qint64 input)> libvlcSays;

    explicit Playback(qint64 leadMs = 760, qint64 length = 40000, QList<qint64> chapters = {0, 10000, 20000, 30000})
        : lead(leadMs)
    {
        clock.setDrawingsWatched(true);
        clock.startTitle(length, chapters, 25);
        // A new output shows the title's first frame at once, then stands
        // until that frame's time has come.
        wall = 5;
        clock.pictureDrawn(wall);
        standsUntil = 560;
    }

    [[nodiscard]] bool standing() const { return wall < standsUntil; }

    [[nodiscard]] qint64 input() const
    {
        if (standing() && !landing)
            return readerStandsAt;
        // After a jump the reader first tells a time a little before where it
        // went, then reads on until it is the lead ahead.
        if (standing()) {
            const qint64 since = wall - standsFrom;
            if (since < std::min<qint64>(200, (standsUntil - standsFrom) / 2))
                return *landing - 330;
            return unit(*landing + static_cast<double>(lead) * since / (standsUntil - standsFrom));
        }
        return unit(truePosition + static_cast<double>(lead));
    }

    [[nodiscard]] static qint64 unit(double position)
    {
        return static_cast<qint64>(std::floor(std::max(position - 198, 0.0) / 600.0)) * 600 + 198;
    }

    // pictureAfter: the jump's picture that soon (the reader held its clock
    // at it), libVLC having read ahead again just before; else once the
    // lead has played out.
    void jumpTo(qint64 ms, std::optional<qint64> pictureAfter = std::nullopt)
    {
        clock.flush(wall);
        landing = ms;
        oldPictureDrawnAt = wall + 15;
        standsFrom = wall;
        standsUntil = wall + pictureAfter.value_or(static_cast<qint64>(lead / rate));
        bufferedAt = pictureAfter ? standsUntil - 20 : -1;
    }

    // The picture stands for a while; the reader holds where it is.
    void stand(qint64 milliseconds)
    {
        readerStandsAt = input();
        standsFrom = wall;
        standsUntil = wall + milliseconds;
    }

    void run(qint64 milliseconds)
    {
        for (qint64 step = 0; step < milliseconds; step += 5) {
            wall += 5;
            if (wall == oldPictureDrawnAt)
                clock.pictureDrawn(wall);
            if (wall == bufferedAt)
                clock.buffered(true);
            if (landing && !standing()) {
                truePosition = *landing;
                landing.reset();
                clock.pictureDrawn(wall);
            } else if (drawsWhileStanding && landing && standing()) {
                if (wall % kFrameMs == 0)
                    clock.pictureDrawn(wall);
            } else if (playing && !standing()) {
                const auto frame = static_cast<qint64>(truePosition / kFrameMs);
                truePosition += 5 * rate;
                if (static_cast<qint64>(truePosition / kFrameMs) != frame)
                    clock.pictureDrawn(wall);
            }
            if (playing && wall % 15 == 0) {
                std::optional<qint64> said = input();
                if (libvlcSays)
                    said = libvlcSays(*said);
                if (said)
                    clock.sample(*said, wall);
            }
            while (const std::optional<qint64> next = clock.nextDue(wall)) {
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
    // The title's first report is a jump of the position, for the desktop's
    // media controls; the ones that count on are not.
    EXPECT_TRUE(playback.reports[0].jumped);
    // The title's first time is a start from nowhere; the rest follow on.
    EXPECT_TRUE(playback.reports[0].jumped);
    for (qsizetype index = 1; index < playback.reports.size(); ++index) {
        const auto &report = playback.reports[index];
        const auto &before = playback.reports[index - 1];
        EXPECT_FALSE(report.jumped) << index;
        EXPECT_EQ(report.ms / 1000, before.ms / 1000 + 1) << index;
        EXPECT_FALSE(report.jumped) << index;
        // (The title's first frame stands a while before its time runs.)
        if (index > 1) {
            EXPECT_NEAR(report.wall - before.wall, 1000, 40) << "report " << index;
        }
        // The second the picture shows, and the chapter of that same moment.
        EXPECT_NEAR(report.ms, report.truth, kFrameMs) << report.truth;
        EXPECT_EQ(report.chapter, chapterOfTruth(report.truth)) << report.truth;
    }
}

TEST(PlaybackClock, TheLeadIsMeasuredOnTheDiscAtEveryRate)
{
    // However far libVLC's time runs ahead, the line tells the picture's.
    for (const qint64 lead : {300, 760, 1500}) {
        for (const double rate : {1.0, 3.0}) {
            Playback playback(lead);
            playback.run(3000);
            ASSERT_TRUE(playback.clock.leadMs()) << lead;
            EXPECT_NEAR(*playback.clock.leadMs(), lead, 2 * kFrameMs) << lead;
            playback.rate = rate;
            playback.clock.setRate(rate, playback.wall);
            const qsizetype from = playback.reports.size();
            playback.run(5000);
            ASSERT_GT(playback.reports.size(), from + 3) << lead;
            for (qsizetype index = from; index < playback.reports.size(); ++index)
                EXPECT_NEAR(playback.reports[index].ms, playback.reports[index].truth, 2 * kFrameMs * rate)
                    << "lead " << lead << ", rate " << rate;
        }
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

TEST(PlaybackClock, AJumpIsReportedWhenItsPictureShowsAndOnwardFromThere)
{
    struct Row {
        qint64 from;
        qint64 to;
    };
    // Next chapter, twice at once; previous chapter.
    for (const Row row : {Row{5000, 20000}, Row{21000, 10000}}) {
        Playback playback;
        playback.jumpTo(row.from);
        playback.run(3000);
        const qsizetype before = playback.reports.size();
        const qint64 jumpedAt = playback.wall;
        playback.jumpTo(row.to);
        playback.run(3000);
        ASSERT_GT(playback.reports.size(), before) << row.to;
        // The old picture stands until the new one comes, and the line with it.
        for (qsizetype index = before; index < playback.reports.size(); ++index)
            EXPECT_NEAR(playback.reports[index].ms, playback.reports[index].truth, kFrameMs) << index;
        const auto &first = playback.reports[before];
        EXPECT_EQ(first.ms, row.to);
        EXPECT_EQ(first.chapter, chapterOfTruth(row.to));
        EXPECT_TRUE(first.jumped);
        EXPECT_NEAR(first.wall - jumpedAt, playback.lead, 20);
        for (qsizetype index = before + 1; index < playback.reports.size(); ++index)
            EXPECT_EQ(playback.reports[index].ms / 1000, playback.reports[index - 1].ms / 1000 + 1) << index;
    }
}

TEST(PlaybackClock, AJumpWhosePictureComesWithoutAPauseIsTakenWhenItIsDue)
{
    // Previous chapter pressed just as the last jump's picture came: libVLC
    // draws on until the new picture, with no pause to tell it by.
    Playback playback;
    playback.jumpTo(20000);
    playback.run(3000);
    const qsizetype before = playback.reports.size();
    playback.drawsWhileStanding = true;
    const qint64 jumpedAt = playback.wall;
    playback.jumpTo(10000);
    playback.run(4000);
    ASSERT_GT(playback.reports.size(), before + 2);
    // The chapter's start, told as its picture comes, and onward from there.
    const auto &first = playback.reports[before];
    EXPECT_NEAR(first.ms, 10000, kFrameMs);
    EXPECT_EQ(first.chapter, 1);
    EXPECT_NEAR(first.wall - jumpedAt, playback.lead, 2 * kFrameMs);
    for (qsizetype index = before + 1; index < playback.reports.size(); ++index)
        EXPECT_NEAR(playback.reports[index].ms, playback.reports[index].truth, 2 * kFrameMs) << index;
}

TEST(PlaybackClock, AChaptersPictureRightAfterTheOldOnesLastDrawingIsTheJumpsOnceLibvlcHasReadAhead)
{
    // The reader held the landing's clock at the chapter's first picture: it
    // comes within a frame or two of the old picture's last drawing, with
    // no pause to tell it by.
    for (const qint64 pictureAfter : {qint64{50}, qint64{100}, qint64{200}}) {
        SCOPED_TRACE(pictureAfter);
        Playback playback;
        playback.run(3000);
        const qsizetype before = playback.reports.size();
        const qint64 jumpedAt = playback.wall;
        playback.jumpTo(10000, pictureAfter);
        playback.run(3000);
        ASSERT_GT(playback.reports.size(), before + 2);
        const auto &first = playback.reports[before];
        EXPECT_EQ(first.ms, 10000);
        EXPECT_EQ(first.chapter, 1);
        EXPECT_LE(first.wall - jumpedAt, pictureAfter + kFrameMs);
        for (qsizetype index = before; index < playback.reports.size(); ++index)
            EXPECT_NEAR(playback.reports[index].ms, playback.reports[index].truth, kFrameMs) << index;
    }
}

TEST(PlaybackClock, BackAtNormalSpeedIsToldAtOnceAsAJump)
{
    // Those who follow the time by the rate (the desktop's media controls)
    // learn of it at once, whatever second the picture is in.
    Playback playback;
    playback.run(2000);
    playback.rate = 3.0;
    playback.clock.setRate(3.0, playback.wall);
    playback.run(1500);
    const qsizetype before = playback.reports.size();
    playback.clock.setRate(1.0, playback.wall);
    const qint64 slowedAt = playback.wall;
    playback.run(20);
    ASSERT_GT(playback.reports.size(), before);
    EXPECT_TRUE(playback.reports[before].jumped);
    EXPECT_LE(playback.reports[before].wall - slowedAt, 10);
    EXPECT_NEAR(playback.reports[before].ms, playback.reports[before].truth, 2 * kFrameMs);
}

TEST(PlaybackClock, SlowerAgainThePictureRunsOnThenStands)
{
    // Back to normal speed after fast forward, libVLC first shows what it
    // had ahead at the old pace, then lets the picture stand until its time
    // has come again.
    Playback playback;
    playback.run(2000);
    playback.rate = 3.0;
    playback.clock.setRate(3.0, playback.wall);
    playback.run(3000);
    playback.clock.setRate(1.0, playback.wall);
    const qsizetype from = playback.reports.size();
    playback.run(playback.lead / 3);
    playback.rate = 1.0;
    playback.stand(450);
    playback.run(3000);
    ASSERT_GT(playback.reports.size(), from + 2);
    for (qsizetype index = from; index < playback.reports.size(); ++index)
        EXPECT_NEAR(playback.reports[index].ms, playback.reports[index].truth, 2 * kFrameMs) << index;
}

TEST(PlaybackClock, NothingAfterTheTitlesEndOrWhileStoppedOrPaused)
{
    Playback playback;
    playback.jumpTo(37000);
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
    // Paused, libVLC draws its picture again now and then.
    for (int redrawn = 0; redrawn < 40; ++redrawn) {
        paused.run(65);
        paused.clock.pictureDrawn(paused.wall);
    }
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

TEST(PlaybackClock, AHeldJumpIsToldOnceWhereItsPictureLandsAndGoesOnFromThere)
{
    for (const bool paused : {false, true}) {
        SCOPED_TRACE(paused ? "paused" : "playing");
        Playback playback;
        playback.run(3000);
        // Held still: libVLC shows what it had ahead for a frame or two,
        // which is not the jump's picture, and nothing is told.
        playback.playing = false;
        const qsizetype before = playback.reports.size();
        playback.clock.seek(13000, playback.wall);
        playback.clock.pictureDrawn(playback.wall + 5);
        EXPECT_FALSE(playback.clock.seekShown());
        playback.run(100);
        playback.clock.seekAsked();
        EXPECT_FALSE(playback.clock.seekShown());
        playback.run(5);
        // The unit at or after the time asked, which libVLC tells held, 198 ms on.
        playback.truePosition = 13200;
        playback.clock.pictureDrawn(playback.wall);
        EXPECT_TRUE(playback.clock.seekShown());
        EXPECT_EQ(playback.reports.size(), before);
        playback.clock.endSeek(paused, playback.wall, 13200 + 198);
        EXPECT_FALSE(playback.clock.seeking());
        // Playing on, the picture stands until libVLC has its lead again.
        if (!paused) {
            playback.playing = true;
            playback.stand(playback.lead);
        }
        playback.run(3000);
        ASSERT_GT(playback.reports.size(), before);
        int jumps = 0;
        for (qsizetype index = before; index < playback.reports.size(); ++index) {
            jumps += playback.reports[index].jumped ? 1 : 0;
            EXPECT_NEAR(playback.reports[index].ms, playback.reports[index].truth, 2 * kFrameMs) << index;
        }
        EXPECT_EQ(jumps, 1);
        EXPECT_TRUE(playback.reports[before].jumped);
        EXPECT_EQ(playback.reports.size() - before, paused ? 1 : 3);
    }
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

    // Rewind: libVLC holds still and is shown a second further back every
    // third of a second; each step's picture is drawn a little later.
    playback.playing = false;
    playback.clock.startRewind(3.0, playback.wall);
    const qsizetype backFrom = playback.reports.size();
    qint64 target = static_cast<qint64>(playback.truePosition);
    QList<qint64> drawnAt;
    for (int step = 0; step < 6; ++step) {
        target -= 1000;
        playback.clock.rewindStep(target, playback.wall);
        playback.run(10);
        // Nothing is told before the step's picture shows.
        EXPECT_EQ(playback.reports.size(), backFrom + step);
        playback.clock.pictureDrawn(playback.wall);
        drawnAt.append(playback.wall);
        playback.run(323);
    }
    const QList<qint64> back = playback.secondsReported(backFrom);
    ASSERT_EQ(back.size(), 6);
    for (qsizetype index = 0; index < back.size(); ++index) {
        EXPECT_LE(playback.reports[backFrom + index].wall - drawnAt[index], 5);
        if (index > 0) {
            EXPECT_EQ(back[index], back[index - 1] - 1) << index;
        }
    }

    // Playing on from the last step's picture, which stands until libVLC
    // has its lead again.
    playback.truePosition = static_cast<double>(target);
    playback.clock.endRewind(false, playback.wall);
    playback.rate = 1.0;
    playback.playing = true;
    playback.stand(playback.lead);
    const qsizetype playFrom = playback.reports.size();
    playback.run(3000);
    ASSERT_GT(playback.reports.size(), playFrom + 1);
    for (qsizetype index = playFrom; index < playback.reports.size(); ++index)
        EXPECT_NEAR(playback.reports[index].ms, playback.reports[index].truth, 2 * kFrameMs) << index;
}

} // namespace

TEST(PlaybackClock, PastAStretchTheDiscCouldNotDeliverTheLineStandsWithThePictureAndLandsWhereTheReaderWent)
{
    Playback playback;
    playback.jumpTo(8000);
    while (playback.truePosition < 11700)
        playback.run(5);
    // The reader stopped at 11.9 s; the picture shows that much and stands,
    // drawn again now and then, while the reader tries further ahead.
    playback.clock.readerStopped(11900);
    playback.run(200);
    const qsizetype before = playback.reports.size();
    playback.stand(3000);
    for (int redraw = 0; redraw < 10; ++redraw) {
        playback.run(300);
        playback.clock.pictureDrawn(playback.wall);
    }
    for (qsizetype index = before; index < playback.reports.size(); ++index)
        EXPECT_LT(playback.reports[index].ms, 12000) << index;
    EXPECT_LT(*playback.clock.shown(playback.wall), 12000);

    // Past it at 14.2 s, once all before it has been played out: libVLC
    // drops what it held twice over, shows the landing's picture at once and
    // holds it until it has read ahead again; its own time first tells what
    // it read before.
    const qsizetype landed = playback.reports.size();
    playback.clock.readerLanded(14200);
    playback.clock.flush(playback.wall);
    playback.clock.flush(playback.wall);
    const qint64 flushedAt = playback.wall;
    playback.libvlcSays = [](qint64) { return std::optional<qint64>(13870); };
    playback.run(5);
    playback.truePosition = 14200;
    playback.clock.pictureDrawn(playback.wall);
    playback.stand(playback.lead);
    playback.run(200);
    playback.libvlcSays = {};
    playback.run(3000);
    ASSERT_GT(playback.reports.size(), landed);
    const auto &first = playback.reports[landed];
    EXPECT_NEAR(first.ms, 14200, kFrameMs);
    EXPECT_TRUE(first.jumped);
    EXPECT_LE(first.wall - flushedAt, 10);
    for (qsizetype index = landed; index < playback.reports.size(); ++index)
        EXPECT_NEAR(playback.reports[index].ms, playback.reports[index].truth, kFrameMs) << index;
}
