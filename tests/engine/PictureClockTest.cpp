#include "TimeCodeDisc.h"

#include "protocol/TimeCode.h"
#include "session/CommandText.h"

#include <array>
#include <climits>
#include <cstdio>
#include <functional>
#include <string>

namespace {

using Reading = ScreenFrameReader::Reading;

// How far the status line may be from the picture, in the viewer's time.
constexpr qint64 kToleranceMs = 250;

// Every look at a title frame finds the line telling what the picture shows
// at a moment near enough.
void expectLineOnPicture(const QList<Sample> &samples, double rate, const char *name)
{
    // The line agrees with the picture when it tells what the picture
    // shows at a moment near enough: the time from that moment, plus how
    // far the picture's time is from the line's second at the rate of play.
    int compared = 0;
    qint64 worst = 0;
    QString worstSample;
    // Where a title's picture comes after a look at none (a menu, black),
    // the line has as long to follow it from there as anywhere: the line
    // kept the last title's moment through the menu.
    std::optional<qint64> titleCameAt;
    bool lastWasFrame = true;
    for (const Sample &sample : samples) {
        const bool frame = sample.picture.kind == Reading::Kind::Frame;
        if (frame && !lastWasFrame)
            titleCameAt = sample.at;
        lastWasFrame = frame;
        const std::optional<Status> status = parseStatus(sample.status);
        const bool following = titleCameAt && sample.at - *titleCameAt < kToleranceMs;
        // A still picture's line has as long to follow as a moving one's.
        if (!frame || !status || following || (rate == 0 && sample.at < kToleranceMs))
            continue;
        ++compared;
        std::optional<qint64> offset;
        for (const Sample &near : samples) {
            if (near.picture.kind != Reading::Kind::Frame)
                continue;
            const std::optional<qint64> apart = viewerOffset(*status, near.picture.ms(), rate);
            if (apart)
                offset = std::min(offset.value_or(LLONG_MAX), *apart + std::abs(near.at - sample.at));
        }
        const QString told = QStringLiteral("at %1 ms the picture shows %2 ms, the line says \"%3\"")
                                 .arg(sample.at)
                                 .arg(sample.picture.ms())
                                 .arg(sample.status);
        EXPECT_TRUE(offset && *offset <= kToleranceMs) << told.toStdString();
        const qint64 off = offset.value_or(99999);
        if (off >= worst) {
            worst = off;
            worstSample = told;
        }
    }
    EXPECT_GE(compared, 10) << "too few looks showed a title frame";
    if (worst > kToleranceMs) {
        // The whole look, to tell what happened.
        for (const Sample &sample : samples)
            std::fprintf(stderr, "    %5lld ms: picture %6lld ms, \"%s\"\n", static_cast<long long>(sample.at),
                         sample.picture.kind == Reading::Kind::Frame ? static_cast<long long>(sample.picture.ms()) : -1LL,
                         qPrintable(sample.status));
    }
    std::fprintf(stderr, "[ mode ] %-36s %3d looks, worst %5lld ms off: %s\n", name, compared,
                 static_cast<long long>(worst), qPrintable(worstSample));
}

TEST(PictureClock, TheStatusLineShowsThePicturesMomentInEveryMode)
{
    TimeCodeDisc disc;
    disc.playIntoTitle();

    struct Mode {
        const char *name;
        // Waits for the moment to start the mode, then starts it.
        std::function<void()> enter;
        double rate; // 0: the picture stands still
        int lookMs; // how long to look from then on
    };
    const auto waitForPicture = [&](qint64 ms, int timeout = kStepTimeoutMs) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return disc.showsFrameFrom(ms); }, timeout))
            << "waiting for " << ms << " ms; the screen shows frame " << disc.shown().frame;
    };
    const Mode modes[] = {
        {"plain play", [&] { waitForPicture(2000); }, 1.0, 2000},
        {"next chapter", [&] { waitForPicture(6000); disc.click(4); }, 1.0, 2000},
        {"root menu, then its second button",
         [&] {
             waitForPicture(12000);
             disc.click(7);
             ASSERT_TRUE(QTest::qWaitFor([&] { return disc.state().inMenu()
                                                      && disc.shown().kind == Reading::Kind::Other; },
                                         kStepTimeoutMs));
             disc.player->setFocus();
             QTest::keyClick(disc.player, Qt::Key_Down);
             QTest::keyClick(disc.player, Qt::Key_Return);
         },
         1.0, 3000},
        {"fast forward", [&] { waitForPicture(11000); disc.click(6); }, 3.0, 2500},
        {"play after fast forward", [&] { disc.click(0); }, 1.0, 2000},
        {"rewind", [&] { disc.click(5); }, 3.0, 2500},
        {"pause after rewind", [&] { disc.click(1); }, 0.0, 1500},
        {"chapter change while playing",
         [&] {
             disc.click(0);
             ASSERT_TRUE(QTest::qWaitFor([&] { return disc.showsFrameFrom(0) && !disc.showsFrameFrom(19000); }, kStepTimeoutMs));
             waitForPicture(19000, 25000);
         },
         1.0, 2000},
        // From 21 s two steps go back: the second lands on the third
        // chapter's first frame (20.0 s), though it asked for 19.5 s.
        {"rewind across a chapter's start", [&] { waitForPicture(21000); disc.click(5); }, 3.0, 800},
        {"pause where the step landed", [&] { disc.click(1); }, 0.0, 1500},
        // The arrows, with the focus on a button: in the pause ten seconds
        // on, still paused; played on, a minute back, to the title's start.
        {"jump 10 s on in a pause", [&] { QTest::keyClick(disc.stopButton(), Qt::Key_Right); }, 0.0, 1500},
        {"play after the jump", [&] { disc.click(0); }, 1.0, 1500},
        {"jump a minute back", [&] { QTest::keyClick(disc.stopButton(), Qt::Key_Down); }, 1.0, 2000},
    };

    for (const Mode &mode : modes) {
        SCOPED_TRACE(mode.name);
        mode.enter();
        if (::testing::Test::HasFatalFailure())
            return;
        QElapsedTimer clock;
        clock.start();
        QList<Sample> samples;
        while (clock.elapsed() < mode.lookMs) {
            samples.append({clock.elapsed(), disc.status(), disc.shown()});
            QTest::qWait(40);
        }
        expectLineOnPicture(samples, mode.rate, mode.name);
    }
}

// A chapter skip shows the chapter's first frame, and the chapter plays on
// from it frame by frame: the clock that starts at that frame drops none of
// what follows (a look may miss a frame or two on a busy machine).
TEST(PictureClock, AChapterSkipShowsItsFirstFrameAndPlaysOnFromItFrameByFrame)
{
    constexpr int kFrameMs = ScreenFrameReader::kFrameMs;
    constexpr int kMostFramesBetweenLooks = 4;
    TimeCodeDisc disc;
    disc.playIntoTitle();
    for (const qint64 chapterStart : {qint64{10000}, qint64{20000}}) {
        SCOPED_TRACE(chapterStart);
        ASSERT_TRUE(QTest::qWaitFor([&] { return disc.showsFrameFrom(chapterStart - 7000); }, kStepTimeoutMs));
        disc.click(4);
        // Each frame of the chapter as it appears, through its first second.
        QList<int> frames;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kStepTimeoutMs
               && (frames.isEmpty() || frames.last() * qint64{kFrameMs} < chapterStart + 1000)) {
            const Reading reading = disc.shown();
            if (reading.kind == Reading::Kind::Frame && reading.ms() >= chapterStart
                && (frames.isEmpty() || reading.frame != frames.last()))
                frames.append(reading.frame);
            QTest::qWait(1);
        }
        ASSERT_FALSE(frames.isEmpty()) << "the screen shows frame " << disc.shown().frame;
        EXPECT_EQ(frames.first(), chapterStart / kFrameMs);
        for (qsizetype i = 1; i < frames.size(); ++i) {
            EXPECT_GT(frames[i], frames[i - 1]) << "frame " << frames[i] << " after " << frames[i - 1];
            EXPECT_LE(frames[i] - frames[i - 1], kMostFramesBetweenLooks)
                << "frame " << frames[i] << " after " << frames[i - 1];
        }
    }
}

// How far a jump's picture may land from the moment asked: from the start of
// the video unit at or after it (0.6 s on this disc), less the status line's
// own tolerance, since the jump counts from the moment the line is at.
constexpr qint64 kLandingBeforeMs = kToleranceMs;
constexpr qint64 kLandingAfterMs = 600 + kToleranceMs;

TEST(PictureClock, AnArrowsJumpShowsTheMomentItSaysAndTheStatusLineFollowsAtOnce)
{
    TimeCodeDisc disc;
    disc.playIntoTitle();
    QStringList words;
    const auto hear = [&](const QString &said) { words.append(said); };
    QObject::connect(disc.session.get(), &DiscSession::noticed, hear);
    QObject::connect(disc.session.get(), &DiscSession::jumpAsked, hear);
    const auto waitForPicture = [&](qint64 ms) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return disc.showsFrameFrom(ms); }, kStepTimeoutMs))
            << "the screen shows frame " << disc.shown().frame;
    };
    waitForPicture(3000);

    struct Row {
        const char *what;
        Qt::Key key;
        std::function<void()> before;
        qint64 jumpMs;
    };
    const Row rows[] = {
        {"10 s on", Qt::Key_Right, [] {}, 10000},
        {"10 s back", Qt::Key_Left, [] {}, -10000},
        {"a minute back, to the start", Qt::Key_Down, [] {}, -60000},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        row.before();
        words.clear();
        const qint64 from = disc.session->pictureMs();
        const qint64 target = std::max<qint64>(from + row.jumpMs, 0);
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(disc.stopButton(), row.key);
        // The picture of the jump: the first frame near the target.
        std::optional<qint64> landedAt;
        Reading landed;
        while (!landedAt && clock.elapsed() < kStepTimeoutMs) {
            const Reading reading = disc.shown();
            if (reading.kind == Reading::Kind::Frame && std::abs(reading.ms() - target) <= 2000) {
                landedAt = clock.elapsed();
                landed = reading;
            } else {
                QTest::qWait(2);
            }
        }
        ASSERT_TRUE(landedAt) << "the screen shows frame " << disc.shown().frame << ", " << target << " ms asked";
        EXPECT_GE(landed.ms(), target - kLandingBeforeMs) << target << " ms asked";
        EXPECT_LE(landed.ms(), target + kLandingAfterMs) << target << " ms asked";
        // The line tells the picture's second within a quarter second.
        std::optional<qint64> toldAt;
        while (!toldAt && clock.elapsed() < *landedAt + 2000) {
            const std::optional<Status> status = parseStatus(disc.status());
            const Reading reading = disc.shown();
            if (status && reading.kind == Reading::Kind::Frame && viewerOffset(*status, reading.ms(), 1.0).value_or(9999) <= kToleranceMs)
                toldAt = clock.elapsed();
            else
                QTest::qWait(2);
        }
        ASSERT_TRUE(toldAt) << disc.status().toStdString();
        EXPECT_LE(*toldAt - *landedAt, kToleranceMs);
        EXPECT_EQ(disc.state().rate, 1.0);
        EXPECT_FALSE(disc.state().rewinding);
        EXPECT_EQ(words, QStringList{TimeCode::clockText(target) + QStringLiteral(" / 00:00:40")});
        EXPECT_TRUE(disc.boxes.boxes.isEmpty());
        std::fprintf(stderr, "[ jump ] %-28s asked %6lld ms, picture %6lld ms after %4lld ms, line after %4lld ms\n",
                     row.what, static_cast<long long>(target), static_cast<long long>(landed.ms()),
                     static_cast<long long>(*landedAt), static_cast<long long>(*toldAt));
    }

    // Twice at once: the second is on its way, and says so.
    waitForPicture(2000);
    words.clear();
    const qint64 from = disc.session->pictureMs();
    QTest::keyClick(disc.stopButton(), Qt::Key_Right);
    QTest::keyClick(disc.stopButton(), Qt::Key_Right);
    ASSERT_EQ(words.size(), 2);
    EXPECT_EQ(words[1], CommandText::jumpUnderWay());
    ASSERT_TRUE(QTest::qWaitFor([&] { return disc.showsFrameFrom(from + 10000 - kLandingBeforeMs); }, kStepTimeoutMs));
    QTest::qWait(500);
    EXPECT_LT(disc.shown().ms(), from + 10000 + kLandingAfterMs + 500);

    // Past the end, the end: the title's last moments, then the root menu, as
    // the disc goes at the end of its title.
    words.clear();
    QElapsedTimer sinceUp;
    sinceUp.start();
    const Reading standing = disc.shown();
    QTest::keyClick(disc.stopButton(), Qt::Key_Up);
    EXPECT_EQ(words, QStringList{QStringLiteral("00:00:40 / 00:00:40")});
    // Once the jump's picture is due, no title frame but the last moments',
    // and the picture the jump left standing until they come (a busy
    // machine's seek takes longer). That picture is the one playing as the
    // engine held libVLC still, a frame or a few after the key's.
    constexpr qint64 kHeldWithinMs = 300;
    const auto leftStanding = [&](qint64 ms) {
        return standing.kind == Reading::Kind::Frame && ms >= standing.ms() && ms <= standing.ms() + kHeldWithinMs;
    };
    QList<qint64> framesSeen;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const Reading reading = disc.shown();
            if (reading.kind == Reading::Kind::Frame && sinceUp.elapsed() > 400 && !leftStanding(reading.ms()))
                framesSeen.append(reading.ms());
            return disc.state().inMenu();
        },
        kStepTimeoutMs));
    for (const qint64 frame : framesSeen)
        EXPECT_GE(frame, 39500 - kLandingBeforeMs);
    EXPECT_TRUE(disc.boxes.boxes.isEmpty());
}

TEST(PictureClock, RewindShowsASecondFurtherBackThreeTimesASecondEvenly)
{
    TimeCodeDisc disc;
    disc.playIntoTitle();
    // From the third chapter on, with room to go back.
    for (const qint64 chapterStart : {10000, 20000}) {
        disc.click(4);
        ASSERT_TRUE(QTest::qWaitFor([&] { return disc.showsFrameFrom(chapterStart); }, kStepTimeoutMs));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return disc.showsFrameFrom(22000); }, kStepTimeoutMs));

    // Every change of the picture while it rewinds for three seconds.
    struct Change {
        qint64 at;
        qint64 ms;
    };
    QList<Change> changes;
    disc.click(5);
    QElapsedTimer clock;
    clock.start();
    qint64 last = disc.shown().ms();
    while (clock.elapsed() < 3000) {
        const Reading reading = disc.shown();
        // The steps back only: libVLC shows a frame or two more before it holds still.
        if (reading.kind == Reading::Kind::Frame && reading.ms() < last)
            changes.append({clock.elapsed(), reading.ms()});
        if (reading.kind == Reading::Kind::Frame)
            last = reading.ms();
        QTest::qWait(5);
    }
    disc.click(1);

    QString told;
    for (const Change &change : changes)
        told += QStringLiteral(" %1 ms: %2;").arg(change.at).arg(change.ms);
    std::fprintf(stderr, "[ rewind ]%s\n", qPrintable(told));
    ASSERT_GE(changes.size(), 8) << told.toStdString();
    EXPECT_LE(changes.first().at, 400) << "the first step's picture came late:" << told.toStdString();
    for (qsizetype index = 1; index < changes.size(); ++index) {
        const qint64 interval = changes[index].at - changes[index - 1].at;
        const qint64 step = changes[index - 1].ms - changes[index].ms;
        // Evenly; each a second back, as near as the disc's video units
        // (0.6 s here) allow.
        EXPECT_GE(interval, 200) << told.toStdString();
        EXPECT_LE(interval, 450) << told.toStdString();
        EXPECT_GE(step, 200) << told.toStdString();
        EXPECT_LE(step, 1600) << told.toStdString();
    }
    // Three times a second, a second at a time.
    const auto steps = static_cast<double>(changes.size() - 1);
    EXPECT_LE((changes.last().at - changes.first().at) / steps, 345) << told.toStdString();
    EXPECT_NEAR((changes.first().ms - changes.last().ms) / steps, 1000, 200) << told.toStdString();
}

// Sets an environment variable while it lives: the helper is started with
// the window's environment.
struct VideoOutputSetting {
    explicit VideoOutputSetting(const char *value) { qputenv("LUMBREL_VIDEO_OUTPUT", value); }
    ~VideoOutputSetting() { qunsetenv("LUMBREL_VIDEO_OUTPUT"); }
};

TEST(PictureClock, NoTitleFrameOutOfPlaceOrScaleAtAnyStartWithEitherOutput)
{
    for (const char *output : {"x11", "gl"}) {
        SCOPED_TRACE(output);
        const VideoOutputSetting setting(output);
        TimeCodeDisc disc;
        // Looks at the screen from now until the title has played for a
        // second: every look shows black, a menu or a title frame in its
        // place; the time to the first frame.
        const auto watchStart = [&](const char *start) {
            QElapsedTimer clock;
            clock.start();
            std::optional<qint64> firstFrame;
            int misplaced = 0;
            while (clock.elapsed() < kOpenTimeoutMs && (!firstFrame || clock.elapsed() - *firstFrame < 1000)) {
                const Reading reading = disc.shown();
                if (reading.kind == Reading::Kind::Frame && !firstFrame)
                    firstFrame = clock.elapsed();
                if (reading.kind == Reading::Kind::Other && reading.titleColours)
                    ++misplaced;
                QTest::qWait(2);
            }
            EXPECT_TRUE(firstFrame) << start;
            EXPECT_EQ(misplaced, 0) << start << ": looks with a title frame out of place or scale";
            std::fprintf(stderr, "[ start ] %-4s %-28s first title frame after %4lld ms, %d misplaced looks\n", output,
                         start, static_cast<long long>(firstFrame.value_or(-1)), misplaced);
        };
        disc.window->findChild<QPushButton *>(QStringLiteral("cmdPlayer_2"))->setFocus();
        disc.click(0);
        watchStart("from the disc's first menu");
        // The root menu's second button: the title from its second chapter.
        disc.click(7);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return disc.state().inMenu() && disc.shown().kind == Reading::Kind::Other; },
            kStepTimeoutMs));
        disc.player->setFocus();
        QTest::keyClick(disc.player, Qt::Key_Down);
        QTest::keyClick(disc.player, Qt::Key_Return);
        watchStart("from the root menu");
        // Stopped and played again.
        disc.window->findChild<QPushButton *>(QStringLiteral("cmdPlayer_2"))->setFocus();
        disc.click(2);
        ASSERT_TRUE(QTest::qWaitFor([&] { return disc.shown().kind == Reading::Kind::Black; }, kStepTimeoutMs));
        disc.click(0);
        watchStart("played again after Stop");
    }
}

// libVLC's X11 output draws a new output's first frame unscaled, and the
// next one only when the clock has started, about half a second later: the
// first title frame on the screen is the one the title starts with all the
// same, at its scale, at every start.
TEST(PictureClock, EachTitleStartShowsItsFirstFrameAtItsScaleWithTheX11Output)
{
    const VideoOutputSetting setting("x11");
    TimeCodeDisc disc;
    // The first title frame the screen shows from now.
    const auto firstFrameShown = [&] {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < kOpenTimeoutMs) {
            const Reading reading = disc.shown();
            if (reading.kind == Reading::Kind::Frame)
                return reading.frame;
            QTest::qWait(1);
        }
        return -1;
    };
    const auto fromTheRootMenu = [&] {
        disc.click(7);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return disc.state().inMenu() && disc.shown().kind == Reading::Kind::Other; }, kStepTimeoutMs));
        disc.player->setFocus();
        QTest::keyClick(disc.player, Qt::Key_Down);
        QTest::keyClick(disc.player, Qt::Key_Return);
    };
    const auto playAgain = [&] {
        disc.stopButton()->setFocus();
        disc.click(2);
        ASSERT_TRUE(QTest::qWaitFor([&] { return disc.shown().kind == Reading::Kind::Black; }, kStepTimeoutMs));
        disc.click(0);
    };
    struct Start {
        const char *name;
        std::function<void()> start;
        int firstFrame;
    };
    const Start starts[] = {
        {"Play, through the disc's first menu", [&] { disc.stopButton()->setFocus(); disc.click(0); }, 0},
        {"the root menu's second chapter", fromTheRootMenu, ScreenFrameReader::kChapterMs / ScreenFrameReader::kFrameMs},
        {"Play again after Stop", playAgain, 0},
        {"the root menu's second chapter again", fromTheRootMenu, ScreenFrameReader::kChapterMs / ScreenFrameReader::kFrameMs},
    };
    for (const Start &start : starts) {
        start.start();
        EXPECT_EQ(firstFrameShown(), start.firstFrame) << start.name;
    }
}

TEST(PictureClock, EveryChainedTitleShowsWholeFromItsFirstFrameWithTheLineOnIt)
{
    // Three titles of three seconds (75 frames), title n's frames numbered
    // from 256 (n - 1), each going into the next by itself, the last into
    // the title menu.
    constexpr int kTitles = 3;
    constexpr int kTitleFrames = 75;
    constexpr int kNumbersPerTitle = 256;
    TimeCodeDisc disc(kDiscs + "/chain");
    struct Seen {
        std::optional<int> first;
        int last = -1;
        qint64 longestHeldMs = 0; // of a frame before the title's last
        QList<Sample> looks;      // the frame within its title
    };
    std::array<Seen, kTitles> seen{};
    int shownNumber = -1;
    qint64 shownSince = 0;
    bool menu = false;
    disc.click(0);
    QElapsedTimer clock;
    clock.start();
    while (!menu && clock.elapsed() < kOpenTimeoutMs + kTitles * 3000) {
        Reading reading = disc.shown();
        const qint64 now = clock.elapsed();
        if (reading.kind == Reading::Kind::Frame) {
            const int title = reading.frame / kNumbersPerTitle;
            ASSERT_LT(title, kTitles) << reading.frame;
            Seen &titleSeen = seen[title];
            const int frame = reading.frame % kNumbersPerTitle;
            if (!titleSeen.first)
                titleSeen.first = frame;
            titleSeen.last = std::max(titleSeen.last, frame);
            if (reading.frame != shownNumber) {
                shownNumber = reading.frame;
                shownSince = now;
            } else if (frame < kTitleFrames - 1) {
                titleSeen.longestHeldMs = std::max(titleSeen.longestHeldMs, now - shownSince);
            }
            reading.frame = frame;
            titleSeen.looks.append({now, disc.status(), reading});
        } else if (reading.kind == Reading::Kind::Other && !reading.titleColours && seen[0].first) {
            menu = true;
        }
        QTest::qWait(2);
    }
    EXPECT_TRUE(menu) << "the title menu did not follow the chain";
    for (int title = 0; title < kTitles; ++title) {
        const Seen &titleSeen = seen[title];
        const std::string name = "title " + std::to_string(title + 1);
        SCOPED_TRACE(name);
        ASSERT_TRUE(titleSeen.first) << "never shown";
        std::fprintf(stderr, "[ chain ] %s: frames %d to %d, a frame held for %lld ms at most\n", name.c_str(),
                     *titleSeen.first, titleSeen.last, static_cast<long long>(titleSeen.longestHeldMs));
        // The first title comes from the disc's first play, its first frames
        // under the cover of a new video output where there is one.
        if (title > 0) {
            EXPECT_LE(*titleSeen.first, 1) << "not from its first frame";
        }
        // To its last frame, at the change into the next title as into the
        // menu: libVLC shows all of a title before it drops what it holds,
        // the pictures its MPEG decoder keeps back and the one its output has
        // taken in too.
        EXPECT_EQ(titleSeen.last, kTitleFrames - 1) << "its last pictures dropped";
        // libVLC starts its clock afresh on every title: its delay does not
        // grow from one title to the next, and no picture waits on it for
        // long (it shows a title's first frame as soon as it has it, some
        // half a second before the clock starts).
        EXPECT_LT(titleSeen.longestHeldMs, 1000) << "a frame held for " << titleSeen.longestHeldMs << " ms";
        // A title the disc chains into goes on from its first frame as a
        // chapter skip does: libVLC's clock starts at that frame, without the
        // stand of a title started from a stop (the first one's).
        if (title > 0) {
            EXPECT_LT(titleSeen.longestHeldMs, seen[0].longestHeldMs / 2)
                << "a frame held for " << titleSeen.longestHeldMs << " ms, the first title's start "
                << seen[0].longestHeldMs << " ms";
        }
        // From a title's first look the line has as long to follow as anywhere.
        QList<Sample> settled;
        for (const Sample &look : titleSeen.looks) {
            if (look.at - titleSeen.looks.first().at >= kToleranceMs)
                settled.append(look);
        }
        expectLineOnPicture(settled, 1.0, name.c_str());
    }
}

} // namespace
