#include "EngineFixture.h"

#include <QSignalSpy>
#include <QTimer>

namespace {

// Disc seconds per wall-clock second over a few reported seconds.
double discSpeed(EngineFixture &fixture, int discSeconds)
{
    const int start = fixture.seconds();
    QElapsedTimer clock;
    clock.start();
    if (!QTest::qWaitFor([&] { return fixture.seconds() >= start + discSeconds; }, 4000 * discSeconds))
        return 0.0;
    return (fixture.seconds() - start) * 1000.0 / static_cast<double>(clock.elapsed());
}

TEST(StatusLineOnEngine, TellsChapterOneAndATimeThatAdvancesASecondPerSecond)
{
    EngineFixture fixture;
    fixture.playIntoTitle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.seconds() >= 1; }, kStepTimeoutMs));
    const int reportsBefore = fixture.timeReports;
    const double speed = discSpeed(fixture, 4);
    EXPECT_GT(speed, 0.7);
    EXPECT_LT(speed, 1.4);
    // One report per second shown, not one per engine tick.
    EXPECT_LE(fixture.timeReports - reportsBefore, 6);
    EXPECT_TRUE(fixture.status().startsWith(" [ Chapter.1 - 00:00:0")) << fixture.status().toStdString();
    EXPECT_TRUE(fixture.status().endsWith(" ]"));
}

TEST(StatusLineOnEngine, FastForwardRunsAboutThreeSecondsPerSecond)
{
    EngineFixture fixture;
    fixture.playIntoTitle();
    fixture.click(6);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.seconds() >= 3; }, kStepTimeoutMs));
    const double speed = discSpeed(fixture, 9);
    EXPECT_GT(speed, 2.2);
    EXPECT_LT(speed, 3.8);
    // The chapter moves on with the time.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.status().startsWith(" [ Chapter.2"); }, kStepTimeoutMs))
        << fixture.status().toStdString();
}

TEST(StatusLineOnEngine, RewindRunsBackAndCrossesIntoTheChapterBefore)
{
    EngineFixture fixture;
    fixture.playIntoTitle();
    fixture.click(4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.seconds() >= 11; }, kStepTimeoutMs));
    fixture.click(5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.seconds() <= 8; }, kStepTimeoutMs)) << fixture.seconds();
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.status().startsWith(" [ Chapter.1 - 00:00:0"); }, kStepTimeoutMs))
        << fixture.status().toStdString();
}

TEST(StatusLineOnEngine, PauseHoldsTheTime)
{
    EngineFixture fixture;
    fixture.playIntoTitle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.seconds() >= 1; }, kStepTimeoutMs));
    fixture.click(1);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return fixture.state().phase == EngineState::Phase::Paused; }, kStepTimeoutMs));
    const int reports = fixture.timeReports;
    const QString shown = fixture.status();
    // Twenty ticks of the window's timer: two seconds in which playback would have reported.
    QSignalSpy ticks(fixture.window->findChild<QTimer *>(QStringLiteral("Timer1")), &QTimer::timeout);
    while (ticks.count() < 20 && ticks.wait(1000)) {
    }
    EXPECT_EQ(fixture.timeReports, reports);
    EXPECT_EQ(fixture.status(), shown);

    fixture.click(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.timeReports > reports; }, kStepTimeoutMs));
}

TEST(StatusLineOnEngine, MenusSendNoTimeAndTheLineKeepsItsText)
{
    EngineFixture fixture;
    fixture.playIntoTitle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.status().startsWith(" [ Chapter.1"); }, kStepTimeoutMs));
    fixture.click(7);
    ASSERT_TRUE(fixture.waitForPicture(Picture::RootMenu));
    const QString shown = fixture.status();
    const int reports = fixture.timeReports;
    QSignalSpy ticks(fixture.window->findChild<QTimer *>(QStringLiteral("Timer1")), &QTimer::timeout);
    while (ticks.count() < 20 && ticks.wait(1000)) {
    }
    EXPECT_EQ(fixture.timeReports, reports);
    EXPECT_EQ(fixture.status(), shown);
    EXPECT_THROW((void)fixture.player->CurrentChapter(), DvdError);
}

} // namespace
