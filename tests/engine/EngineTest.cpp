/*
 * Plays prepared discs in the real player window and checks what a viewer would notice. A test
 * builds a fixture, clicks the window's numbered buttons, sends keys or moves the X pointer, then
 * looks at the picture shown, the status line, the playback state and the message boxes collected
 * so far. The engine's answers reach the window through its event loop, so most results are polled
 * with qWaitFor, with kOpenTimeoutMs where a disc has to be opened first. The boxes add up over a
 * fixture's life, so a count checked late in a test includes earlier ones. Two helpers read the
 * screen and the X server directly, to catch a picture that differs from what the player reports.
 */
#include "EngineFixture.h"

#include "session/CommandText.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <X11/Xlib.h>

namespace {

TEST(Engine, PlayReachesTheTitleMenuAndEnterStartsTheTitle)
{
    EngineFixture fixture;
    fixture.playIntoTitle();
    EXPECT_EQ(fixture.player->CurrentChapter(), 1);
    // The prefix ends inside the seconds, so any time from 00:00:00 to 00:00:09 passes and a slow
    // start does not fail the test.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.status().startsWith(" [ Chapter.1 - 00:00:0"); }, kStepTimeoutMs))
        << fixture.status().toStdString();
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
}

TEST(Engine, AMissingHelperIsToldAndTheWindowCarriesOn)
{
    // The window's process plays nothing itself: without its helper, Play
    // says why and the window stays usable.
    EngineFixture fixture(kDiscs + "/folder", {}, {}, QStringLiteral("/nonexistent/lumbrel-engine"));
    fixture.click(0);
    // An ASSERT, not an EXPECT: the next line reads boxes[0], which must not be reached with an
    // empty list.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fixture.boxes.boxes.isEmpty(); }, kStepTimeoutMs));
    EXPECT_EQ(fixture.boxes.boxes[0].text, CommandText::engineUnavailable());
    EXPECT_EQ(fixture.state().phase, EngineState::Phase::Stopped);
    // A second click has to give a second box: the first failure must neither silence Play nor
    // leave it waiting for a helper that never started.
    fixture.click(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.boxes.boxes.size() == 2; }, kStepTimeoutMs));
    EXPECT_TRUE(fixture.window->isVisible());
}

TEST(Engine, DiscThatCrashesTheEngineIsReportedAndTheNextDiscPlays)
{
    // A place whose disc can be changed under the player, as a drive's can.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString drive = dir.filePath(QStringLiteral("drive"));
    // The fixture only knows the path of this link. Pointing the link elsewhere later changes the
    // disc while the path, and so the player, stay the same.
    ASSERT_TRUE(QFile::link(kDiscs + "/crashing", drive));
    EngineFixture fixture(drive);
    fixture.click(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fixture.boxes.boxes.isEmpty(); }, kOpenTimeoutMs));
    // Exactly one box: a crash may be noticed in more than one way, but the viewer is to be told
    // once.
    ASSERT_EQ(fixture.boxes.boxes.size(), 1);
    EXPECT_EQ(fixture.boxes.boxes[0].caption, QStringLiteral("Lumbrel"));
    EXPECT_TRUE(fixture.boxes.boxes[0].text.contains(QStringLiteral("再生エンジン")))
        << fixture.boxes.boxes[0].text.toStdString();
    EXPECT_EQ(fixture.state().phase, EngineState::Phase::Stopped);
    EXPECT_TRUE(fixture.window->isVisible());

    // This removes the link and leaves the disc folder it points to alone. It has to come first,
    // as a link cannot be made over an existing name.
    ASSERT_TRUE(QFile::remove(drive));
    ASSERT_TRUE(QFile::link(kDiscs + "/folder", drive));
    fixture.click(0);
    EXPECT_TRUE(fixture.waitForPicture(Picture::TitleMenu, kOpenTimeoutMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.state().inMenu(); }, kStepTimeoutMs));
    // Still the one box from the crash, so the second disc opened without any complaint.
    EXPECT_EQ(fixture.boxes.boxes.size(), 1);
}

TEST(Engine, ArrowKeysMoveBetweenMenuButtons)
{
    EngineFixture fixture;
    fixture.click(0);
    ASSERT_TRUE(fixture.waitForPicture(Picture::TitleMenu, kOpenTimeoutMs));
    fixture.player->setFocus();
    QTest::keyClick(fixture.player, Qt::Key_Down);
    QTest::keyClick(fixture.player, Qt::Key_Return);
    // The second button of the title menu leads to the root menu.
    EXPECT_TRUE(fixture.waitForPicture(Picture::RootMenu));
}

// Moves the pointer over a point of the 720 × 480 menu, and clicks there if asked.
void pointAt(const EngineFixture &fixture, int x, int y, bool click = false)
{
    const QSize size = fixture.player->size();
    // The largest 4:3 picture that fits, centred in the player. In a player of 900 × 600 the
    // height is min(600, 675) = 600 and the width 800, which leaves 50 pixels at each side. The
    // menu point 360, 268 then lies at 50 + 800 * 360 / 720 = 450 across and 600 * 268 / 480 = 335
    // down.
    const int pictureHeight = std::min(size.height(), size.width() * 3 / 4);
    const int pictureWidth = pictureHeight * 4 / 3;
    const QPoint inPicture((size.width() - pictureWidth) / 2 + pictureWidth * x / 720,
                           (size.height() - pictureHeight) / 2 + pictureHeight * y / 480);
    const QPoint global = fixture.player->mapToGlobal(inPicture);
    QStringList arguments{QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())};
    if (click)
        arguments << QStringLiteral("click") << QStringLiteral("1");
    // The real X pointer is moved, so the event takes the same way as a viewer's mouse. execute
    // waits for xdotool to end and gives a negative number if it cannot be started, so a machine
    // without the tool fails here.
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0);
}

TEST(Engine, MouseClickOnAMenuButtonIsTakenByTheDisc)
{
    EngineFixture fixture;
    fixture.click(0);
    ASSERT_TRUE(fixture.waitForPicture(Picture::TitleMenu, kOpenTimeoutMs));
    // The "Chapters" button spans 196..524 × 236..300 of the 720 × 480 menu.
    pointAt(fixture, 360, 268, true);
    EXPECT_TRUE(fixture.waitForPicture(Picture::RootMenu));
}

// Which button of the authored disc's menus is lit: each is outlined in
// yellow while chosen, 4 pixels wide around 196..523 × (166 + 70 i)..(229 + 70 i)
// of the 720 × 480 menu (libVLC leaves out the top edge of some). -1 for
// none, -2 for more than one.
int litButton(const EngineFixture &fixture, int buttons)
{
    // No video window yet counts as no button lit, so a caller that polls simply tries again.
    const unsigned long window = fixture.player->videoWindow();
    if (!window)
        return -1;
    // Taken from the screen, not from the player, so it holds the highlight as drawn. Its size
    // follows the window, which is why the menu coordinates below are scaled from 720 × 480 to the
    // image.
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(window).toImage();
    if (image.isNull())
        return -1;
    int lit = -1;
    for (int button = 0; button < buttons; ++button) {
        // Down the middle of the outline's left and right edges.
        int yellow = 0, looked = 0;
        for (const int edgeX : {198, 522}) {
            const int x = edgeX * image.width() / 720;
            // Rows 180 to 215 for the first button stay clear of its top and bottom edges at 166
            // and 229, so a missing top edge does not matter. Each further button lies 70 rows
            // lower.
            for (int y = (180 + 70 * button) * image.height() / 480; y < (216 + 70 * button) * image.height() / 480;
                 ++y, ++looked) {
                const QColor colour = image.pixelColor(x, y);
                // Yellow is strong red and green with little blue; the blue limit keeps white and
                // light grey out. The limits are loose because scaling and video coding shift the
                // colours.
                if (colour.red() > 170 && colour.green() > 170 && colour.blue() < 110)
                    ++yellow;
            }
        }
        // More than 60 % of the points must be yellow. At 720 × 480 that is 36 rows on two edges,
        // 72 points, so 44 are enough and 43 are not. One edge alone gives at most half and never
        // counts. In an image too small to give any points, 0 > 0 is false and the button is
        // unlit. A second lit button turns the result into -2, and a third leaves it there.
        if (yellow * 10 > looked * 6)
            lit = lit == -1 ? button : -2;
    }
    return lit;
}

bool waitForLitButton(const EngineFixture &fixture, int buttons, int expected)
{
    // The highlight is drawn some time after the key or the pointer moved, so the screen is
    // grabbed again and again until it matches.
    const bool lit = QTest::qWaitFor([&] { return litButton(fixture, buttons) == expected; }, kStepTimeoutMs);
    // The message grabs the screen once more, so the button it names is the one lit now, which may
    // differ from the last one polled.
    if (!lit)
        ADD_FAILURE() << "expected button " << expected << " lit, the menu shows " << litButton(fixture, buttons);
    return lit;
}

TEST(Engine, EveryMenuShowsItsHighlightFromItsFirstPictureAndTheArrowsAndThePointerMoveIt)
{
    constexpr int kTitleMenuButtons = 2, kRootMenuButtons = 4;
    EngineFixture fixture;
    fixture.window->resize(900, 760);
    fixture.click(0);
    // The first play jumps straight into the title menu, before any title set.
    ASSERT_TRUE(fixture.waitForPicture(Picture::TitleMenu, kOpenTimeoutMs));
    EXPECT_TRUE(waitForLitButton(fixture, kTitleMenuButtons, 0));
    fixture.player->setFocus();
    QTest::keyClick(fixture.player, Qt::Key_Down);
    EXPECT_TRUE(waitForLitButton(fixture, kTitleMenuButtons, 1));
    // Row 198 is the middle of the first button, 166 to 229. There is no click: resting the
    // pointer on it must be enough to light it.
    pointAt(fixture, 360, 198);
    EXPECT_TRUE(waitForLitButton(fixture, kTitleMenuButtons, 0));

    // Into the title, and back by T: the title menu's button is lit again.
    QTest::keyClick(fixture.player, Qt::Key_Return);
    // The first chapter, not the root menu, shows that Enter took the button the pointer had lit
    // and not the one the arrow key had chosen before.
    ASSERT_TRUE(fixture.waitForPicture(Picture::Chapter1));
    QTest::keyClick(fixture.player, Qt::Key_T);
    ASSERT_TRUE(fixture.waitForPicture(Picture::TitleMenu));
    EXPECT_TRUE(waitForLitButton(fixture, kTitleMenuButtons, 0));

    // The root menu by the chapters button: lit, and the arrows move the light.
    QTest::keyClick(fixture.player, Qt::Key_Down);
    QTest::keyClick(fixture.player, Qt::Key_Return);
    ASSERT_TRUE(fixture.waitForPicture(Picture::RootMenu));
    EXPECT_TRUE(waitForLitButton(fixture, kRootMenuButtons, 0));
    // Two presses with no wait between them: both must count, taking the light from button 0 to
    // button 2.
    QTest::keyClick(fixture.player, Qt::Key_Down);
    QTest::keyClick(fixture.player, Qt::Key_Down);
    EXPECT_TRUE(waitForLitButton(fixture, kRootMenuButtons, 2));
    // Row 408 is the middle of the fourth button, 166 + 3 * 70 = 376 to 439.
    pointAt(fixture, 360, 408);
    EXPECT_TRUE(waitForLitButton(fixture, kRootMenuButtons, 3));
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
}

TEST(Engine, TheRootMenuFromTheFirstTitleMenuHoldsUntilTheViewerChooses)
{
    EngineFixture fixture;
    fixture.window->resize(900, 760);
    fixture.click(0);
    ASSERT_TRUE(fixture.waitForPicture(Picture::TitleMenu, kOpenTimeoutMs));
    fixture.click(7);
    ASSERT_TRUE(fixture.waitForPicture(Picture::RootMenu));
    EXPECT_TRUE(waitForLitButton(fixture, 4, 0));
    // The root menu is authored to hold: long after its one second of
    // pictures it is still there, and nothing has ended.
    EXPECT_FALSE(QTest::qWaitFor([&] { return !fixture.boxes.boxes.isEmpty() || !fixture.state().inMenu(); }, 6000))
        << (fixture.boxes.boxes.isEmpty() ? "" : fixture.boxes.boxes[0].text.toStdString());
    // The wait above returns early only on a box or on leaving the menu, so this line is normally
    // reached after the full six seconds.
    EXPECT_EQ(fixture.picture(), Picture::RootMenu);
    // And the viewer's choice is taken there.
    fixture.player->setFocus();
    // One step down from the first button, which was lit above, reaches the second; it leads to
    // chapter 2.
    QTest::keyClick(fixture.player, Qt::Key_Down);
    QTest::keyClick(fixture.player, Qt::Key_Return);
    EXPECT_TRUE(fixture.waitForPicture(Picture::Chapter2));
}

TEST(Engine, NextAndPreviousChapterMoveTheChapter)
{
    EngineFixture fixture;
    fixture.playIntoTitle();

    fixture.click(4);
    ASSERT_TRUE(fixture.waitForPicture(Picture::Chapter2));
    // The picture and the chapter number reach the test by different ways, so seeing the one does
    // not mean the other is already up to date.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.player->CurrentChapter() == 2; }, kStepTimeoutMs));
    // The time is that of the title, not of the chapter: the second chapter must show 10 to 19
    // seconds instead of starting again at 0.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.status().startsWith(" [ Chapter.2 - 00:00:1"); }, kStepTimeoutMs))
        << fixture.status().toStdString();

    fixture.click(4);
    ASSERT_TRUE(fixture.waitForPicture(Picture::Chapter3));
    fixture.click(3);
    ASSERT_TRUE(fixture.waitForPicture(Picture::Chapter2));
    // The chapter is the picture's, told as the engine sees it drawn.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.player->CurrentChapter() == 2; }, kStepTimeoutMs));
    fixture.click(3);
    ASSERT_TRUE(fixture.waitForPicture(Picture::Chapter1));

    // On the first chapter, previous starts it again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.seconds() >= 2; }, kStepTimeoutMs));
    // At least two seconds have played by now, so a time of 0 afterwards can only come from a
    // restart. Without that wait the check could pass with the button doing nothing.
    fixture.click(3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.seconds() == 0; }, kStepTimeoutMs)) << fixture.seconds();
    EXPECT_EQ(fixture.player->CurrentChapter(), 1);
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
}

TEST(Engine, NextChapterOnTheLastChapterIsRefusedWithAText)
{
    EngineFixture fixture;
    fixture.playIntoTitle();
    // Each jump must be told before the next click, so that three clicks give three separate
    // steps, to chapters 2, 3 and 4.
    for (int step = 2; step <= 4; ++step) {
        fixture.click(4);
        ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.player->CurrentChapter() == step; }, kStepTimeoutMs));
    }
    fixture.click(4);
    // Checked without waiting: the refusal has to come during the click itself, not later from the
    // engine.
    ASSERT_EQ(fixture.boxes.boxes.size(), 1);
    EXPECT_EQ(fixture.boxes.boxes[0].caption, QStringLiteral("Lumbrel"));
    EXPECT_FALSE(fixture.boxes.boxes[0].text.isEmpty());
    EXPECT_EQ(fixture.player->CurrentChapter(), 4);
}

TEST(Engine, FastForwardAndRewindMoveTheTimeTheRightWay)
{
    EngineFixture fixture;
    fixture.playIntoTitle();
    // The second chapter starts about ten seconds in, which leaves the rewind below room to run
    // back without reaching the start of the title.
    fixture.click(4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.seconds() >= 10; }, kStepTimeoutMs));

    // Fast forward: six seconds of disc time in far less than six seconds.
    fixture.click(6);
    const int start = fixture.seconds();
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.seconds() >= start + 6; }, kStepTimeoutMs));
    // The readings are whole seconds, so a rise of 6 may cover little more than 5 seconds of disc:
    // from 12.9, read as 12, to 18.0. Normal speed would still need over 5000 ms, so a limit of
    // 4500 tells the two apart.
    EXPECT_LT(clock.elapsed(), 4500) << "6 s of disc time took " << clock.elapsed() << " ms";

    // Rewind: the time runs back, several seconds of it.
    fixture.click(5);
    const int rewindFrom = fixture.seconds();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.seconds() <= rewindFrom - 4; }, kStepTimeoutMs))
        << "from " << rewindFrom << " to " << fixture.seconds();

    // Play goes back to normal speed, forwards.
    fixture.click(0);
    // Read just after Play. If the rewind went on, the time would keep falling and never reach two
    // seconds more than this.
    const int resumed = fixture.seconds();
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.seconds() >= resumed + 2; }, kStepTimeoutMs));
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
}

TEST(Engine, AChapterJumpEndsARewindAndPlaysOnAtTheNormalRate)
{
    EngineFixture fixture;
    fixture.playIntoTitle();
    // Five seconds in, the rewind has something to run back over and is still going when the
    // chapter button is clicked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.seconds() >= 5; }, kStepTimeoutMs));
    fixture.click(5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.state().rewinding; }, kStepTimeoutMs));

    fixture.click(4);
    ASSERT_TRUE(fixture.waitForPicture(Picture::Chapter2));
    // A second wait, because the new picture can be seen before the state has caught up with it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fixture.state().rewinding; }, kStepTimeoutMs));
    // The state tells the rate the picture plays at, for the picture's clock
    // and the desktop's controls.
    EXPECT_EQ(fixture.state().rate, 1.0);
    // The rate alone is only a reported number. Two more seconds on the clock show that the disc
    // really runs forwards, and the rate is then checked again in case it changed meanwhile.
    const int from = fixture.seconds();
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.seconds() >= from + 2; }, kStepTimeoutMs)) << fixture.seconds();
    EXPECT_EQ(fixture.state().rate, 1.0);
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
}

TEST(Engine, RootAndTitleMenuShowTwoDifferentMenus)
{
    EngineFixture fixture;
    fixture.playIntoTitle();
    fixture.click(7);
    EXPECT_TRUE(fixture.waitForPicture(Picture::RootMenu));
    fixture.click(8);
    EXPECT_TRUE(fixture.waitForPicture(Picture::TitleMenu));
    // Back to the root menu a second time, so both directions between the two menus are covered,
    // not just the first way in from the title.
    fixture.click(7);
    EXPECT_TRUE(fixture.waitForPicture(Picture::RootMenu));
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());

    // In a menu there is no chapter to step to.
    fixture.click(4);
    ASSERT_EQ(fixture.boxes.boxes.size(), 1);
    EXPECT_EQ(fixture.boxes.boxes[0].kind, QStringLiteral("warning"));
}

TEST(Engine, TitleMenuFromTheTitleGoesStraightThere)
{
    EngineFixture fixture;
    fixture.playIntoTitle();
    // Unlike the test before, no root menu is opened first: the jump must work from the middle of
    // the title.
    fixture.click(8);
    EXPECT_TRUE(fixture.waitForPicture(Picture::TitleMenu));
}

TEST(Engine, StopEndsPlaybackAndKeepsTheStatusLine)
{
    EngineFixture fixture;
    fixture.playIntoTitle();
    // Waits for a line with a chapter in it, so that the text compared after the stop is a real
    // one and not empty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.status().startsWith(" [ Chapter.1"); }, kStepTimeoutMs));
    fixture.click(2);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return fixture.state().phase == EngineState::Phase::Stopped; }, kStepTimeoutMs));
    // Both values are taken only once the state says Stopped; a report on its way during the stop
    // would otherwise look like a late one.
    const QString last = fixture.status();
    const int reports = fixture.timeReports;
    // With nothing playing there is no chapter to give, so the call must throw instead of
    // returning the last number. The cast marks the unused result as intended.
    EXPECT_THROW((void)fixture.player->CurrentChapter(), DvdError);
    QTest::qWait(1500); // playback would have reported a new second by now
    EXPECT_EQ(fixture.timeReports, reports);
    EXPECT_EQ(fixture.status(), last);

    // Play starts the disc again, and the commands work on it.
    fixture.click(0);
    EXPECT_TRUE(fixture.waitForPicture(Picture::TitleMenu, kOpenTimeoutMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.state().inMenu(); }, kStepTimeoutMs));
    fixture.click(7);
    EXPECT_TRUE(fixture.waitForPicture(Picture::RootMenu));
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
}

QSize videoWindowSize(unsigned long window)
{
    Display *display = XOpenDisplay(nullptr);
    // An empty QSize is -1 × -1, which equals no real picture size, so a missing display makes the
    // comparison fail.
    if (!display)
        return {};
    XWindowAttributes attributes{};
    // Asks the X server over a connection of its own, so the answer is the window's real size in
    // device pixels, whatever Qt believes it to be.
    XGetWindowAttributes(display, window, &attributes);
    XCloseDisplay(display);
    return {attributes.width, attributes.height};
}

TEST(Engine, PictureFillsThePanelInItsShapeAfterResizesAndAfterFullScreen)
{
    EngineFixture fixture;
    fixture.click(0);
    ASSERT_TRUE(fixture.waitForPicture(Picture::TitleMenu, kOpenTimeoutMs));
    const QWidget *panel = fixture.window->findChild<QWidget *>(QStringLiteral("picScreen"));
    // Two things must agree: the player widget covers the panel inside its frame, and the X window
    // in it has the size pictureArea gives. Qt sizes are logical and X sizes are device pixels, so
    // the widget's size is multiplied by the ratio first.
    const auto fillsPanel = [&] {
        const qreal ratio = fixture.player->devicePixelRatio();
        return fixture.player->geometry() == panel->contentsRect()
               && videoWindowSize(fixture.player->videoWindow())
                      == VlcDvdPlayer::pictureArea(fixture.player->size() * ratio, false).size();
    };
    // One window narrower than 4:3 (640 / 500 = 1.28) and two wider (1.6 and 3), so both the width
    // and the height get to be the side that limits the picture.
    for (const QSize size : {QSize(640, 500), QSize(320, 200), QSize(900, 300)}) {
        fixture.window->resize(size);
        EXPECT_TRUE(QTest::qWaitFor(fillsPanel, kStepTimeoutMs)) << size.width() << " x " << size.height();
    }
    EXPECT_TRUE(fixture.waitForPicture(Picture::TitleMenu));

    fixture.player->setFullScreenMode(true);
    // The full-screen window must really be on the screen before it is left again, or the way back
    // would be tested without the way in.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fixture.player->fullScreenWindow()));
    fixture.player->setFullScreenMode(false);
    // A new size after full screen shows that the picture follows the window again and has not
    // just kept its old size.
    fixture.window->resize(500, 400);
    EXPECT_TRUE(QTest::qWaitFor(fillsPanel, kStepTimeoutMs));
    EXPECT_TRUE(fixture.waitForPicture(Picture::TitleMenu));
}

TEST(Engine, PlaysTheIsoImage)
{
    EngineFixture fixture(kDiscs + "/lumbrel-demo.iso");
    fixture.click(0);
    EXPECT_TRUE(fixture.waitForPicture(Picture::TitleMenu, kOpenTimeoutMs));
}

TEST(Engine, DamagedOrMissingDiscFailsWithAText)
{
    struct Row {
        QString disc;
        QString expected;
    };
    // The damaged disc and the missing one must give different texts. Only a part of each is
    // compared, so the rest of the message may change freely.
    const Row rows[] = {
        {kDiscs + "/damaged", QStringLiteral("ディスクを読み取れません")},
        {kDiscs + "/no-such-disc", QStringLiteral("見つかりません")},
    };
    for (const Row &row : rows) {
        // A new fixture for each row, so the count of boxes starts from none.
        EngineFixture fixture(row.disc);
        fixture.click(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !fixture.boxes.boxes.isEmpty(); }, kOpenTimeoutMs))
            << row.disc.toStdString();
        EXPECT_EQ(fixture.boxes.boxes.size(), 1);
        EXPECT_EQ(fixture.boxes.boxes[0].caption, QStringLiteral("Lumbrel"));
        EXPECT_TRUE(fixture.boxes.boxes[0].text.contains(row.expected)) << fixture.boxes.boxes[0].text.toStdString();
        EXPECT_EQ(fixture.state().phase, EngineState::Phase::Stopped);
        // A second try fails the same way, once.
        fixture.click(0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.boxes.boxes.size() == 2; }, kOpenTimeoutMs));
    }
}

TEST(Engine, DiscPlaysOnceItIsThereAfterAFailedTry)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Only a path so far; nothing is made there until the first try has failed.
    const QString later = dir.filePath(QStringLiteral("disc"));
    EngineFixture fixture(later);
    fixture.click(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.boxes.boxes.size() == 1; }, kOpenTimeoutMs));

    // The disc arrives (a drive is loaded, a folder copied in): Play now plays it.
    ASSERT_TRUE(QDir().mkpath(later + "/VIDEO_TS"));
    // Copies the files of VIDEO_TS only and asserts each copy, so that a half-copied disc is not
    // mistaken for a player fault.
    for (const QFileInfo &file : QDir(kDiscs + "/folder/VIDEO_TS").entryInfoList(QDir::Files))
        ASSERT_TRUE(QFile::copy(file.filePath(), later + "/VIDEO_TS/" + file.fileName()));
    fixture.click(0);
    ASSERT_TRUE(fixture.waitForPicture(Picture::TitleMenu, kOpenTimeoutMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.state().inMenu(); }, kStepTimeoutMs));
    fixture.player->setFocus();
    QTest::keyClick(fixture.player, Qt::Key_Return);
    // Enter reaching the title shows that the disc is fully usable after the failed try, not
    // merely that its first menu can be drawn.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.state().inTitle(); }, kStepTimeoutMs));
    EXPECT_TRUE(fixture.waitForPicture(Picture::Chapter1));
    EXPECT_EQ(fixture.boxes.boxes.size(), 1);
}

TEST(Engine, FullScreenShowsThePictureAloneAndEscLeavesIt)
{
    EngineFixture fixture;
    fixture.click(0);
    ASSERT_TRUE(fixture.waitForPicture(Picture::TitleMenu, kOpenTimeoutMs));

    QAction *item = fixture.window->menu().findChild<QAction *>(QStringLiteral("Mnu_File_Fullscreen"));
    item->trigger();
    ASSERT_TRUE(item->isChecked());
    QWidget *fullScreen = fixture.player->fullScreenWindow();
    ASSERT_NE(fullScreen, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fullScreen));
    EXPECT_TRUE(fullScreen->isFullScreen());
    EXPECT_EQ(fullScreen->screen(), fixture.window->screen());
    // The window manager applies the size after the window is shown, so it is polled, while
    // isFullScreen above is Qt's own state.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fullScreen->geometry() == fullScreen->screen()->geometry(); },
                                kStepTimeoutMs));

    // The picture has moved into the full-screen window and fills it, in its 4:3 shape.
    Display *display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    // Only the parent is wanted, but Xlib also hands over a list of children, which the caller has
    // to free and which is null when there are none.
    XQueryTree(display, fixture.player->videoWindow(), &root, &parent, &children, &count);
    if (children)
        XFree(children);
    // The video window must be a direct child of the full-screen window on the X server, which
    // shows that it moved there and was not just resized.
    EXPECT_EQ(parent, static_cast<Window>(fullScreen->winId()));
    XWindowAttributes attributes{};
    EXPECT_TRUE(QTest::qWaitFor([&] {
        XGetWindowAttributes(display, fixture.player->videoWindow(), &attributes);
        return QSize(attributes.width, attributes.height)
               == VlcDvdPlayer::pictureArea(fullScreen->size() * fullScreen->devicePixelRatio(), false).size();
    }, kStepTimeoutMs));
    // Closed only now, because the wait above asks through this connection on every poll.
    XCloseDisplay(display);
    EXPECT_TRUE(fixture.waitForPicture(Picture::TitleMenu));

    // Esc: the picture goes back into the window, by the full-screen command.
    QTest::keyClick(fullScreen, Qt::Key_Escape);
    EXPECT_FALSE(fixture.player->FullScreenMode());
    // The test still uses this pointer after Esc, so leaving full screen has to hide the window
    // and not delete it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fullScreen->isVisible(); }, kStepTimeoutMs));
    // Full screen was entered by the menu item but left by a key, so the item's tick must follow
    // the mode and not only its own clicks.
    EXPECT_FALSE(item->isChecked());
    EXPECT_TRUE(fixture.waitForPicture(Picture::TitleMenu));
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
}

} // namespace
