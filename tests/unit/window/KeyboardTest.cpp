/*
 * Sends keys to a focused control of a shown, active window and checks which calls reach the
 * player and where the focus ends up. The outcome can depend on the state set on the player
 * (inMenu, inTitle, playState), on the focused control, and on whether the focus came by Tab or by
 * mouse. Tests therefore set the state, then the focus, then send the key, clearing the call list
 * between phases. A button click made with Enter may come after the key event and is waited for,
 * while arrows and most shortcuts are compared at once.
 */
#include "WindowFixture.h"

#include <QApplication>
#include <QFrame>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The window shown and in front, so that the focus moves as it does for a user.
struct KeyboardFixture : WindowFixture {
    // A widget gets the keyboard focus when its window is active, so the wait comes before any
    // test body. A constructor cannot use an ASSERT, which would try to return from it.
    KeyboardFixture()
    {
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // The Tab reason is part of the setup: in a disc menu, Enter treats a button reached by Tab
    // differently from one reached by mouse. A failed ASSERT here leaves this helper, not the
    // calling test, which goes on.
    void focus(QWidget *control)
    {
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus()) << control->objectName().toStdString();
    }

    // As a user reaches it: with Tab, which also makes the toolkit show focus marks.
    void tabTo(QWidget *control)
    {
        // The window has twelve Tab stops, so twenty steps cover a full round and still end if the
        // control cannot be reached. The key goes to whatever has the focus at that step.
        for (int step = 0; step < 20 && !control->hasFocus(); ++step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(control->hasFocus()) << control->objectName().toStdString();
    }
};

TEST(Keyboard, EnterAndReturnClickTheFocusedButton)
{
    const struct {
        int index;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *call;
    } rows[] = {
        {0, Qt::Key_Return, Qt::NoModifier, "Play"},
        {2, Qt::Key_Enter, Qt::KeypadModifier, "Stop"},
        {8, Qt::Key_Return, Qt::NoModifier, "ShowMenu(2)"},
    };
    for (const auto &row : rows) {
        KeyboardFixture fixture;
        QPushButton *button = fixture.button(row.index);
        fixture.focus(button);
        QSignalSpy clicks(button, &QPushButton::clicked);
        QTest::keyClick(button, row.key, row.modifiers);
        // The click may have come already or may still be on its way. wait() counts signals from
        // its own start, so a click that came earlier has to be looked for first.
        ASSERT_TRUE(clicks.count() == 1 || clicks.wait(1000)) << row.index;
        EXPECT_EQ(fixture.player->calls, QStringList{row.call}) << row.index;
        EXPECT_TRUE(button->hasFocus()) << row.index;
    }
}

TEST(Keyboard, ArrowsSteerTheDiscMenuWhereverTheFocusIs)
{
    KeyboardFixture fixture;
    fixture.player->inMenu = true;
    const QList<QWidget *> controls = {fixture.control<QFrame>(QStringLiteral("picScreen")),
                                       fixture.control<QWidget>(QStringLiteral("picPlayer")), fixture.button(0),
                                       fixture.button(8)};
    for (QWidget *control : controls) {
        fixture.focus(control);
        fixture.player->calls.clear();
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Up, Qt::Key_Left})
            QTest::keyClick(control, key);
        // The four calls come in the order of the keys, and the focus must stay, although arrows
        // would otherwise move it between the buttons.
        EXPECT_EQ(fixture.player->calls,
                  (QStringList{"navigate(Down)", "navigate(Right)", "navigate(Up)", "navigate(Left)"}))
            << control->objectName().toStdString();
        EXPECT_TRUE(control->hasFocus()) << control->objectName().toStdString();
    }

    // Tab still moves on, and Enter on a button still clicks it.
    fixture.focus(fixture.button(0));
    // Button 0 is followed by button 8 in the Tab order, not by button 1.
    QTest::keyClick(fixture.button(0), Qt::Key_Tab);
    EXPECT_TRUE(fixture.button(8)->hasFocus());
    fixture.player->calls.clear();
    QSignalSpy clicks(fixture.button(8), &QPushButton::clicked);
    QTest::keyClick(fixture.button(8), Qt::Key_Return);
    ASSERT_TRUE(clicks.count() == 1 || clicks.wait(1000));
    EXPECT_EQ(fixture.player->calls, QStringList{"ShowMenu(2)"});
}

// In a disc menu Enter takes its highlighted button, also with the focus on a
// button of the bar (where a click on Play left it); a button reached with Tab
// takes Enter itself until the arrows steer the menu from it.
TEST(Keyboard, InADiscMenuEnterTakesItsHighlightedButtonExceptOnAButtonReachedWithTab)
{
    KeyboardFixture fixture;
    fixture.player->inMenu = true;
    for (QWidget *control : {static_cast<QWidget *>(fixture.control<QFrame>(QStringLiteral("picScreen"))),
                             static_cast<QWidget *>(fixture.button(0)), static_cast<QWidget *>(fixture.button(8))}) {
        fixture.focus(control);
        fixture.player->calls.clear();
        QSignalSpy clicks(fixture.button(0), &QPushButton::clicked);
        QTest::keyClick(control, Qt::Key_Down);
        QTest::keyClick(control, Qt::Key_Return);
        EXPECT_EQ(fixture.player->calls, (QStringList{"navigate(Down)", "navigate(Return)"}))
            << control->objectName().toStdString();
        // A click by key shows the button pressed at once, and clicks it later.
        EXPECT_FALSE(fixture.button(0)->isDown() || fixture.button(8)->isDown()) << control->objectName().toStdString();
        // This count alone would prove little, because a click by key could still be under way;
        // the check of the pressed state above catches that case.
        EXPECT_EQ(clicks.count(), 0);
    }
    // On a button the pointer clicked (Play, to start the disc), Enter takes
    // the menu's button at once.
    fixture.button(0)->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(fixture.button(0)->hasFocus());
    fixture.player->calls.clear();
    // The focus came with the mouse reason, so Enter reaches the disc menu without an arrow before
    // it.
    QTest::keyClick(fixture.button(0), Qt::Key_Return);
    EXPECT_EQ(fixture.player->calls, QStringList{"navigate(Return)"});
    EXPECT_FALSE(fixture.button(0)->isDown());

    // Moved on with Tab, the focus is on a button to click.
    QTest::keyClick(fixture.button(0), Qt::Key_Down);
    // The helper sets the focus with the Tab reason, which ends the steering begun by the arrow
    // just before: Enter now clicks Stop and no longer goes to the disc menu.
    fixture.focus(fixture.button(2));
    fixture.player->calls.clear();
    QSignalSpy clicks(fixture.button(2), &QPushButton::clicked);
    QTest::keyClick(fixture.button(2), Qt::Key_Return);
    ASSERT_TRUE(clicks.count() == 1 || clicks.wait(1000));
    EXPECT_EQ(fixture.player->calls, QStringList{"Stop"});
}

TEST(Keyboard, InATitleArrowsJumpWhereverTheFocusIsAndAHeldOneJumpsOnce)
{
    KeyboardFixture fixture;
    fixture.player->inTitle = true;
    const QList<QWidget *> controls = {fixture.control<QFrame>(QStringLiteral("picScreen")),
                                       fixture.control<QWidget>(QStringLiteral("picPlayer")), fixture.player,
                                       fixture.button(0), fixture.button(8)};
    for (QWidget *control : controls) {
        fixture.focus(control);
        fixture.player->calls.clear();
        for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down})
            QTest::keyClick(control, key);
        // The amounts are in milliseconds: ten seconds for Left and Right, one minute for Up and
        // Down. Up jumps forward and Down back.
        EXPECT_EQ(fixture.player->calls,
                  (QStringList{"JumpBy(-10000)", "JumpBy(10000)", "JumpBy(60000)", "JumpBy(-60000)"}))
            << control->objectName().toStdString();
        EXPECT_TRUE(control->hasFocus()) << control->objectName().toStdString();
        // Held: the repeats do nothing, and the focus stays.
        fixture.player->calls.clear();
        QTest::keyPress(control, Qt::Key_Right);
        // The last argument marks the event as an automatic repeat, as the system sends while a
        // key is held. It is sent between press and release, so a second JumpBy(10000) would mean
        // that repeats count.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(control, &repeat);
        QTest::keyRelease(control, Qt::Key_Right);
        EXPECT_EQ(fixture.player->calls, QStringList{"JumpBy(10000)"}) << control->objectName().toStdString();
        EXPECT_TRUE(control->hasFocus()) << control->objectName().toStdString();
    }
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
}

TEST(Keyboard, WithoutADiscMenuArrowsMoveTheFocusAlongTheBar)
{
    KeyboardFixture fixture;
    // Neither inMenu nor inTitle is set in this test, so the arrow is left to the toolkit, which
    // moves the focus, and no call reaches the player.
    fixture.focus(fixture.button(0));
    QTest::keyClick(fixture.button(0), Qt::Key_Right);
    EXPECT_FALSE(fixture.button(0)->hasFocus());
    EXPECT_TRUE(fixture.player->calls.isEmpty());
}

TEST(Keyboard, EveryControlThatTakesTheFocusShowsIt)
{
    KeyboardFixture fixture;
    // Cuts the control's area out of a picture of the whole window, so a mark that another widget
    // draws over the control counts as well. The position is mapped first because the area is
    // given in the window's coordinates.
    const auto grabOf = [&](const QWidget *control) {
        const QRect area(control->mapTo(fixture.window.get(), QPoint(0, 0)), control->size());
        return fixture.window->grab(area).toImage();
    };
    // Each with the focus first on a control outside its area.
    const struct {
        // The picture lies inside picScreen, so with the focus on the picture the panel's area
        // would carry a mark already. Both of them therefore start from a button of the bar.
        const char *control;
        const char *elsewhere;
    } rows[] = {
        {"picScreen", "cmdPlayer_3"}, {"MSWebDVD1", "cmdPlayer_3"}, {"picPlayer", "picScreen"},
        {"cmdPlayer_0", "picScreen"}, {"cmdPlayer_8", "MSWebDVD1"},
    };
    for (const auto &row : rows) {
        const char *name = row.control;
        auto *control = fixture.control<QWidget>(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr) << name;
        fixture.tabTo(fixture.control<QWidget>(QString::fromLatin1(row.elsewhere)));
        const QImage unfocused = grabOf(control);
        fixture.tabTo(control);
        EXPECT_NE(grabOf(control), unfocused) << name;
    }
    // The panel's mark and the picture's are told apart.
    auto *panel = fixture.control<QFrame>(QStringLiteral("picScreen"));
    fixture.tabTo(panel);
    const QImage panelFocused = grabOf(panel);
    fixture.tabTo(fixture.player);
    // Both images show the same area, so a difference means the two marks do not look alike.
    EXPECT_NE(grabOf(panel), panelFocused);
}

// Notes where the command menu opens and closes it again, so that the test goes on.
struct MenuCatcher {
    QMenu &menu;
    std::optional<QPoint> openedAt;
    QTimer timer;

    // Keeps a reference to the menu, so the window must outlive the catcher; declaring the catcher
    // after the fixture ensures that. The timer as a member also rules out copying, which would
    // leave the lambda's pointer on the wrong object.
    explicit MenuCatcher(QMenu &watched) : menu(watched)
    {
        timer.setInterval(10);
        // A menu run with exec() would hold the key event until it closes. The timer still fires
        // in that inner loop, notes the position and closes the menu. The position is taken before
        // closing, and the first one is kept.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (menu.isVisible() && !openedAt) {
                openedAt = menu.pos();
                menu.close();
            }
        });
        timer.start();
    }
};

TEST(Keyboard, ShiftF10AndTheMenuKeyOpenTheCommandMenuAtTheFocusedControl)
{
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *focused;
    } rows[] = {
        {Qt::Key_F10, Qt::ShiftModifier, "MSWebDVD1"},
        {Qt::Key_Menu, Qt::NoModifier, "MSWebDVD1"},
        {Qt::Key_F10, Qt::ShiftModifier, "cmdPlayer_4"},
        {Qt::Key_Menu, Qt::NoModifier, "picPlayer"},
    };
    for (const auto &row : rows) {
        KeyboardFixture fixture;
        auto *control = fixture.control<QWidget>(QString::fromLatin1(row.focused));
        fixture.focus(control);
        // The catcher has to be running before the key is sent, because the key may not return
        // while the menu is open.
        MenuCatcher catcher(fixture.window->menu());
        QTest::keyClick(control, row.key, row.modifiers);
        ASSERT_TRUE(QTest::qWaitFor([&] { return catcher.openedAt.has_value(); }, 2000)) << row.focused;
        EXPECT_EQ(*catcher.openedAt, control->mapToGlobal(control->rect().center())) << row.focused;
        EXPECT_TRUE(fixture.player->calls.isEmpty()) << row.focused;
    }
}

TEST(Keyboard, EachShortcutRunsItsCommandWhereverTheFocusIs)
{
    const char *const focusOrder[] = {"MSWebDVD1", "picScreen", "picPlayer", "cmdPlayer_3", "cmdPlayer_0", "cmdPlayer_6"};
    struct Row {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QStringList calls;
    };
    // Modifiers decide here: M alone asks for a menu, Ctrl+M mutes. Plus and minus have a second
    // row because the keypad sends them with a modifier of its own.
    const Row rows[] = {
        {Qt::Key_PageDown, Qt::NoModifier, {"PlayNextChapter"}},
        {Qt::Key_N, Qt::NoModifier, {"PlayNextChapter"}},
        {Qt::Key_PageUp, Qt::NoModifier, {"PlayPrevChapter"}},
        {Qt::Key_P, Qt::NoModifier, {"PlayPrevChapter"}},
        {Qt::Key_S, Qt::NoModifier, {"Stop"}},
        {Qt::Key_M, Qt::NoModifier, {"ShowMenu(3)"}},
        {Qt::Key_T, Qt::NoModifier, {"ShowMenu(2)"}},
        {Qt::Key_Left, Qt::ControlModifier, {"PlayBackwards(3,false)"}},
        {Qt::Key_Right, Qt::ControlModifier, {"PlayForwards(3,false)"}},
        {Qt::Key_Up, Qt::ControlModifier, {"ChangeVolume(1)"}},
        {Qt::Key_Plus, Qt::NoModifier, {"ChangeVolume(1)"}},
        {Qt::Key_Plus, Qt::KeypadModifier, {"ChangeVolume(1)"}},
        {Qt::Key_Down, Qt::ControlModifier, {"ChangeVolume(-1)"}},
        {Qt::Key_Minus, Qt::NoModifier, {"ChangeVolume(-1)"}},
        {Qt::Key_Minus, Qt::KeypadModifier, {"ChangeVolume(-1)"}},
        {Qt::Key_M, Qt::ControlModifier, {"Mute=true"}},
        {Qt::Key_F, Qt::NoModifier, {"FullScreenMode", "FullScreenMode=true"}},
        {Qt::Key_F11, Qt::NoModifier, {"FullScreenMode", "FullScreenMode=true"}},
    };
    for (const Row &row : rows) {
      for (const char *focused : focusOrder) {
        const std::string what = QKeySequence(row.modifiers | row.key).toString().toStdString() + " on " + focused;
        // Eighteen rows on six controls make 108 windows. A new one each time matters for the
        // commands that toggle: with mute or full screen left on by an earlier round, the next
        // would not give Mute=true or FullScreenMode=true.
        KeyboardFixture fixture;
        auto *control = fixture.control<QWidget>(QString::fromLatin1(focused));
        fixture.focus(control);
        QSignalSpy clicks(fixture.button(0), &QPushButton::clicked);
        QTest::keyClick(control, row.key, row.modifiers);
        EXPECT_EQ(fixture.player->calls, row.calls) << what;
        EXPECT_TRUE(control->hasFocus()) << what;
        EXPECT_EQ(clicks.count(), 0) << what;
        EXPECT_TRUE(fixture.boxes.boxes.isEmpty()) << what;
        if (row.key == Qt::Key_F || row.key == Qt::Key_F11) {
            EXPECT_TRUE(fixture.item(QStringLiteral("Mnu_File_Fullscreen"))->isChecked()) << what;
        }
      }
    }
}

TEST(Keyboard, SpacePlaysOrPausesEvenOnAFocusedButtonWhichEnterStillClicks)
{
    for (const DvdPlayState state : {DvdPlayState::Stopped, DvdPlayState::Running, DvdPlayState::Paused}) {
        KeyboardFixture fixture;
        fixture.player->playState = state;
        QPushButton *stop = fixture.button(2);
        fixture.focus(stop);
        QSignalSpy clicks(stop, &QPushButton::clicked);
        QTest::keyClick(stop, Qt::Key_Space);
        // Space pauses a running disc and plays a stopped or paused one. The toolkit would
        // normally let Space click the focused button, here Stop, so the list without Stop and the
        // click count of zero show that the key was taken before it got there.
        EXPECT_EQ(fixture.player->calls, QStringList{state == DvdPlayState::Running ? "Pause" : "Play"});
        EXPECT_EQ(clicks.count(), 0);
    }
    KeyboardFixture fixture;
    QPushButton *stop = fixture.button(2);
    fixture.focus(stop);
    QSignalSpy clicks(stop, &QPushButton::clicked);
    QTest::keyClick(stop, Qt::Key_Return);
    ASSERT_TRUE(clicks.count() == 1 || clicks.wait(1000));
    EXPECT_EQ(fixture.player->calls, QStringList{"Stop"});
}

TEST(Keyboard, AShortcutsCommandThatFailsShowsItsBoxAndTheOpenMenuKeepsItsLetters)
{
    KeyboardFixture fixture;
    fixture.player->failures.insert(QStringLiteral("PlayNextChapter"), QStringLiteral("チャプターがありません"));
    QTest::keyClick(fixture.player, Qt::Key_N);
    ASSERT_EQ(fixture.boxes.boxes.size(), 1);
    EXPECT_EQ(fixture.boxes.boxes[0].caption, QStringLiteral("Lumbrel"));
    EXPECT_EQ(fixture.boxes.boxes[0].text, QStringLiteral("チャプターがありません"));

    // S in the open command menu is its 再生(&S), not the stop key.
    fixture.player->calls.clear();
    QMenu &menu = fixture.window->menu();
    QTimer chooser;
    chooser.setInterval(10);
    // exec() does not return until the menu closes, so the letter has to come from a timer started
    // beforehand. The timer stops before it sends the key, so S is pressed once; a second S might
    // reach the window as the stop key.
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        if (menu.isVisible()) {
            chooser.stop();
            QTest::keyClick(&menu, Qt::Key_S);
        }
    });
    chooser.start();
    menu.exec(fixture.window->mapToGlobal(QPoint(10, 10)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fixture.player->calls.isEmpty(); }, 2000));
    EXPECT_EQ(fixture.player->calls, QStringList{"Play"});
    // Closed again, the keys are back.
    fixture.player->calls.clear();
    QTest::keyClick(fixture.player, Qt::Key_S);
    EXPECT_EQ(fixture.player->calls, QStringList{"Stop"});
}

TEST(Keyboard, ADoubleClickOnThePictureIsTheFullScreenCommandAndTheWheelTheVolume)
{
    KeyboardFixture fixture;
    QAction *item = fixture.item(QStringLiteral("Mnu_File_Fullscreen"));
    fixture.player->doubleClick();
    // The mode is read twice: once to see whether the picture is in the window, and once by the
    // command before it sets the opposite. In full screen, the second double click below stops
    // after the first reading.
    EXPECT_EQ(fixture.player->calls, (QStringList{"FullScreenMode", "FullScreenMode", "FullScreenMode=true"}));
    EXPECT_TRUE(item->isChecked());
    // Told again in full screen, it does not run the command once more.
    fixture.player->calls.clear();
    fixture.player->doubleClick();
    EXPECT_EQ(fixture.player->calls, QStringList{"FullScreenMode"});
    EXPECT_TRUE(item->isChecked());

    fixture.player->calls.clear();
    fixture.player->turnWheel(2);
    fixture.player->turnWheel(-1);
    // A turn of two steps gives two calls of one step each, not a single call with 2.
    EXPECT_EQ(fixture.player->calls, (QStringList{"ChangeVolume(1)", "ChangeVolume(1)", "ChangeVolume(-1)"}));
}

} // namespace
