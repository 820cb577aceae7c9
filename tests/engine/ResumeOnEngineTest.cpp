#include "EngineFixture.h"
#include "ScreenFrameReader.h"

#include "engine/DiscReader.h"
#include "protocol/TimeCode.h"
#include "session/StateStore.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <cstdio>

#include <signal.h>

namespace {

using Reading = ScreenFrameReader::Reading;

// The program put together as its main does, with its state kept in a
// folder of the test's.
struct KeptDisc : EngineFixture {
    StateStore store;
    QSignalSpy noticed;

    KeptDisc(const QString &disc, const QString &stateFolder)
        : EngineFixture(disc), store(stateFolder), noticed(session.get(), &DiscSession::noticed)
    {
        session->setStateStore(&store);
    }
    // The session goes before the store it keeps the places in.
    ~KeptDisc() { endProgram(); }

    // As a killed window leaves it: the helper dies with it, nothing is
    // written on the way out.
    void kill()
    {
        ::kill(static_cast<pid_t>(engine->processId()), SIGKILL);
        session->setStateStore(nullptr);
        endProgram();
    }
};

TEST(Resume, PlayAfterTheWindowWasKilledGoesStraightToWhereItWas)
{
    QTemporaryDir state;
    ASSERT_TRUE(state.isValid());
    ScreenFrameReader reader;
    qint64 killedAtMs = 0;
    {
        KeptDisc disc(kDiscs + "/timecode", state.path());
        disc.click(0);
        // The disc's one-second menu leads into its title; into its second chapter.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const Reading shown = reader.read(disc.player->videoWindow());
            return shown.kind == Reading::Kind::Frame && shown.ms() >= 17300;
        }, 30000));
        killedAtMs = reader.read(disc.player->videoWindow()).ms();
        disc.kill();
    }

    KeptDisc again(kDiscs + "/timecode", state.path());
    again.click(0);
    Reading first;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        first = reader.read(again.player->videoWindow());
        return first.kind == Reading::Kind::Frame;
    }, kOpenTimeoutMs));
    // The first title frame shown is the place's, not the title's start.
    const qint64 offMs = first.ms() - killedAtMs;
    std::fprintf(stderr, "[ resume ] killed at %lld ms, the first frame after Play %lld ms (%+lld ms)\n",
                 static_cast<long long>(killedAtMs), static_cast<long long>(first.ms()), static_cast<long long>(offMs));
    EXPECT_LE(offMs, 1000);
    EXPECT_GE(offMs, -(DiscSession::kKeepPlaceIntervalMs + 1500));
    // And it plays on from there, the status line with it, and says so.
    ASSERT_TRUE(QTest::qWaitFor([&] { return reader.read(again.player->videoWindow()).ms() >= first.ms() + 1000; },
                                kStepTimeoutMs));
    EXPECT_TRUE(again.status().contains(QStringLiteral("Chapter.2"))) << again.status().toStdString();
    ASSERT_EQ(again.noticed.size(), 1);
    EXPECT_TRUE(again.noticed[0][0].toString().startsWith(QStringLiteral("前回の続きから再生します（00:00:1")))
        << again.noticed[0][0].toString().toStdString();
}

TEST(Resume, AFolderAndItsImageAreOneDiscLeftWhereItWasStopped)
{
    QTemporaryDir state;
    ASSERT_TRUE(state.isValid());
    {
        KeptDisc disc(kDiscs + "/folder", state.path());
        disc.playIntoTitle();
        disc.click(4);
        ASSERT_TRUE(disc.waitForPicture(Picture::Chapter2));
        ASSERT_TRUE(QTest::qWaitFor([&] { return disc.seconds() >= 12; }, kStepTimeoutMs));
        disc.click(2);
        ASSERT_TRUE(QTest::qWaitFor([&] { return disc.state().phase == EngineState::Phase::Stopped; }, kStepTimeoutMs));
    }
    KeptDisc image(kDiscs + "/lumbrel-demo.iso", state.path());
    image.click(0);
    // Past its title menu, straight into the second chapter.
    ASSERT_TRUE(QTest::qWaitFor([&] { return image.state().inTitle() && image.timeReports > 0; }, kOpenTimeoutMs));
    ASSERT_TRUE(image.waitForPicture(Picture::Chapter2));
    EXPECT_GE(image.seconds(), 11);
    EXPECT_LE(image.seconds(), 15);

    // Stop twice: the next Play starts the disc afresh, in its menu.
    image.click(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return image.state().phase == EngineState::Phase::Stopped; }, kStepTimeoutMs));
    image.click(2);
    image.click(0);
    EXPECT_TRUE(image.waitForPicture(Picture::TitleMenu, kOpenTimeoutMs));
}

TEST(Resume, ADiscWhoseFirstPlayShowsAWarningGoesToItsPlaceWithoutIt)
{
    const QString path = kDiscs + "/shapes/warning";
    const std::optional<DiscFacts> facts = DiscReader::read(path, nullptr);
    ASSERT_TRUE(facts.has_value());
    QTemporaryDir state;
    ASSERT_TRUE(state.isValid());
    // Left twelve seconds into its second title, the fourteen chapters.
    StateStore(state.path()).keepPlace(
        {.discId = facts->discId, .title = 2, .timeMs = 12000, .lastPlayed = QDateTime::currentDateTimeUtc()});

    KeptDisc disc(path, state.path());
    QSignalSpy times(disc.session.get(), &DiscSession::timeReported);
    disc.click(0);
    // Its first play would show the warning title (the first chapter's
    // colour) for three seconds before its menu.
    int warnings = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const Picture shown = disc.picture();
        warnings += shown == Picture::Chapter1;
        return shown == Picture::Chapter2 && disc.state().title == 2 && disc.timeReports > 0;
    }, kOpenTimeoutMs));
    EXPECT_EQ(warnings, 0);
    // Nor is the title's start shown first, in the picture or the status line.
    ASSERT_GE(times.size(), 1);
    EXPECT_GE(TimeCode::wholeSeconds(times[0][0].toInt()), 11);
    EXPECT_LE(TimeCode::wholeSeconds(times.last()[0].toInt()), 14);
}

TEST(Resume, TheAudioChosenThenIsTheAudioAgain)
{
    const QString path = kDiscs + "/streams";
    const std::optional<DiscFacts> facts = DiscReader::read(path, nullptr);
    ASSERT_TRUE(facts.has_value());
    QTemporaryDir state;
    ASSERT_TRUE(state.isValid());
    // Its third audio stream, where the locale's language would choose the second.
    StreamChoice chosen;
    chosen.audio = 2;
    StateStore(state.path()).keepPlace({.discId = facts->discId, .title = 1, .timeMs = 2000, .streams = chosen,
                                        .lastPlayed = QDateTime::currentDateTimeUtc()});

    KeptDisc disc(path, state.path());
    disc.click(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return disc.state().inTitle() && disc.timeReports > 0; }, kOpenTimeoutMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return disc.state().audioStream == 2; }, kStepTimeoutMs))
        << disc.state().audioStream;
    EXPECT_EQ(disc.session->streamChoice(), chosen);
}

// The angles disc: chapter 1 (red) to 4 s, the angle block as chapter 2 to
// 8 s (angle 1 green, angle 2 yellow), chapter 3 (blue) to 12 s. A place in
// or after the block, kept with the angle chosen there, is played on from
// there in that angle, the helper running on.
TEST(Resume, APlaceInOrAfterTheAngleBlockIsPlayedOnInTheAngleChosenThere)
{
    const QString path = kDiscs + "/shapes/angles";
    const std::optional<DiscFacts> facts = DiscReader::read(path, nullptr);
    ASSERT_TRUE(facts.has_value());
    struct Row {
        qint64 ms;
        int angle;
        Picture shown;
    };
    const Row rows[] = {
        {8450, 1, Picture::Chapter3},
        {8450, 2, Picture::Chapter3},
        {5500, 1, Picture::Chapter2},
        {5500, 2, Picture::Chapter4},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.ms << " ms, angle " << row.angle);
        QTemporaryDir state;
        ASSERT_TRUE(state.isValid());
        StreamChoice streams;
        streams.angle = row.angle;
        StateStore(state.path()).keepPlace({.discId = facts->discId, .title = 1, .timeMs = row.ms, .streams = streams,
                                            .lastPlayed = QDateTime::currentDateTimeUtc()});
        KeptDisc disc(path, state.path());
        QSignalSpy failures(disc.session.get(), &DiscSession::failed);
        disc.click(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return disc.noticed.size() > 0 && disc.timeReports > 0; }, kOpenTimeoutMs));
        EXPECT_TRUE(disc.waitForPicture(row.shown, kOpenTimeoutMs)) << "the picture shows " << name(disc.picture());
        const int landedS = disc.seconds();
        std::fprintf(stderr, "[ resume ] %lld ms in angle %d: landed at %d s\n", static_cast<long long>(row.ms), row.angle,
                     landedS);
        // It plays on from there, the helper still running.
        ASSERT_TRUE(QTest::qWaitFor([&] { return disc.seconds() >= landedS + 1; }, kStepTimeoutMs))
            << disc.status().toStdString();
        EXPECT_TRUE(failures.isEmpty()) << failures.value(0).value(0).toString().toStdString();
        EXPECT_EQ(disc.state().angle, row.angle);
        EXPECT_GE(landedS, 4);
        EXPECT_LE(landedS, row.ms / 1000 + 1);
    }
}

} // namespace
