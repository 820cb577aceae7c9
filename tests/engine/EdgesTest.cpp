#include "EngineFixture.h"

#include "client/HelperFailureText.h"
#include "engine/FailureText.h"
#include "engine/PhaseMachine.h"
#include "client/EngineProcess.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

namespace {

// The processes this one has started and that are still there.
int childProcesses()
{
    int count = 0;
    for (const QString &task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(QStringLiteral("/proc/self/task/%1/children").arg(task));
        if (children.open(QIODevice::ReadOnly))
            for (const QByteArray &child : children.readAll().simplified().split(' '))
                count += child.isEmpty() ? 0 : 1;
    }
    return count;
}

QAction *menuItem(EngineFixture &fixture, const char *name)
{
    return fixture.window->menu().findChild<QAction *>(QString::fromLatin1(name));
}

// Leaves as the user does, through the menu's exit item, then ends the
// window as the program's main does once its event loop has returned.
void exitProgram(EngineFixture &fixture)
{
    menuItem(fixture, "Mnu_File_Exit")->trigger();
    QCoreApplication::processEvents();
    // The window's thread is busy on its way out for longer than a shown
    // second takes at three times the speed: time reports wait unread while
    // the window goes, as they do when the exit comes at the wrong moment.
    QThread::msleep(500);
    fixture.endProgram();
}

TEST(Edges, ExitWhileFastForwardReportsTheTimeLeavesNothingBehind)
{
    // The time reports keep coming while the window goes: none may reach
    // what is already gone (the sanitizer build sees it if one does), and the
    // helper ends with the window.
    for (int round = 0; round < 6; ++round) {
        EngineFixture fixture;
        fixture.playIntoTitle();
        fixture.click(6);
        const int reports = fixture.timeReports;
        ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.timeReports >= reports + 2; }, kStepTimeoutMs)) << round;
        exitProgram(fixture);
        EXPECT_TRUE(QTest::qWaitFor([] { return childProcesses() == 0; }, kStepTimeoutMs)) << round;
    }
}

TEST(Edges, ExitInFullScreenMakesNoNewWindowOnTheWayOut)
{
    EngineFixture fixture;
    fixture.click(0);
    ASSERT_TRUE(fixture.waitForPicture(Picture::TitleMenu, kOpenTimeoutMs));
    menuItem(fixture, "Mnu_File_Fullscreen")->trigger();
    QWidget *fullScreen = fixture.player->fullScreenWindow();
    ASSERT_NE(fullScreen, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fullScreen));

    menuItem(fixture, "Mnu_File_Exit")->trigger();
    // As the program's end closes its windows.
    fullScreen->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(fixture.player->FullScreenMode());
    EXPECT_FALSE(fullScreen->isVisible());
    // The picture's own window went with the main window, and the window's
    // timer, which goes on ticking until the program has ended, makes
    // neither of them again.
    EXPECT_EQ(fixture.player->internalWinId(), 0u);
    QSignalSpy ticks(fixture.window->findChild<QTimer *>(QStringLiteral("Timer1")), &QTimer::timeout);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks.count() >= 3; }, kStepTimeoutMs));
    EXPECT_EQ(fixture.player->internalWinId(), 0u);
    EXPECT_EQ(fixture.window->internalWinId(), 0u);
    fixture.endProgram();
    EXPECT_TRUE(QTest::qWaitFor([] { return childProcesses() == 0; }, kStepTimeoutMs));
}

TEST(Edges, AStoppedDiscLeavesNoPictureBehind)
{
    // libVLC leaves the last picture it drew: a menu that no longer answers,
    // while the window takes the disc for stopped.
    EngineFixture fixture;
    fixture.click(0);
    ASSERT_TRUE(fixture.waitForPicture(Picture::TitleMenu, kOpenTimeoutMs));
    fixture.click(2);
    EXPECT_TRUE(fixture.waitForPicture(Picture::Black));
    EXPECT_EQ(fixture.state().phase, EngineState::Phase::Stopped);
}

TEST(Edges, PlayThatShowsNoPictureIsReportedAndStopped)
{
    // Without video the disc plays on, unseen: the user is told, and the
    // engine is stopped.
    EngineFixture fixture(kDiscs + "/folder", {}, {QStringLiteral("--no-video")});
    fixture.click(0);
    // On a loaded machine the engine waits longer before it tells.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fixture.boxes.boxes.isEmpty(); },
                                PhaseMachine::kLongestPictureWaitMs + kOpenTimeoutMs));
    EXPECT_EQ(fixture.boxes.boxes[0].text, FailureText::nothingShown());
    EXPECT_EQ(fixture.state().phase, EngineState::Phase::Stopped);
    EXPECT_THROW(fixture.player->PlayNextChapter(), DvdError);
    EXPECT_EQ(fixture.boxes.boxes.size(), 1);
}

TEST(Edges, AHelperThatStopsAnsweringIsEndedAndTheNextPlayPlays)
{
    qputenv("LUMBREL_ENGINE_TEST_HANG_ON_OPEN", "1");
    EngineFixture fixture(kDiscs + "/folder", {}, {}, QStringLiteral(LUMBREL_HANGING_ENGINE_PROGRAM));
    QElapsedTimer clock;
    clock.start();
    fixture.click(0);
    const bool told = QTest::qWaitFor([&] { return !fixture.boxes.boxes.isEmpty(); },
                                      EngineProcess::kUnansweredLimitMs + kStepTimeoutMs);
    qunsetenv("LUMBREL_ENGINE_TEST_HANG_ON_OPEN");
    ASSERT_TRUE(told);
    EXPECT_GE(clock.elapsed(), EngineProcess::kUnansweredLimitMs);
    EXPECT_EQ(fixture.boxes.boxes[0].text, HelperFailureText::engineNotAnswering());
    EXPECT_EQ(fixture.state().phase, EngineState::Phase::Stopped);

    fixture.click(0);
    EXPECT_TRUE(fixture.waitForPicture(Picture::TitleMenu, kOpenTimeoutMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.state().inMenu(); }, kStepTimeoutMs));
    EXPECT_EQ(fixture.boxes.boxes.size(), 1);
}

} // namespace
