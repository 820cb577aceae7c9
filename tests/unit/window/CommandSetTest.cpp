/*
 * Works the window's commands through buttons, menu items and events raised by the player, then
 * compares two records the fixture keeps: the calls that reached the player, in order and with
 * their arguments, and the message boxes shown. Each test builds a new window, so neither record
 * carries over. Within one test the call list keeps growing, which is why later phases clear it
 * before comparing. Failures are planted under a call's name before the command, or raised
 * afterwards with failLater().
 */
#include "WindowFixture.h"

#include "window/CommandSet.h"
#include "window/AppInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

// Ties a button of the bar to the menu item that has to do the same. The call includes its
// arguments, so a different speed or menu number fails like a different method.
struct CommandRow {
    int index;
    const char *item;
    const char *call;
};

class PlaybackCommand : public ::testing::TestWithParam<CommandRow>
{
};

TEST_P(PlaybackCommand, ButtonAndMenuItemMakeTheSameSingleCall)
{
    const CommandRow row = GetParam();
    WindowFixture fixture;

    fixture.button(row.index)->click();
    EXPECT_EQ(fixture.player->calls, QStringList{QString::fromLatin1(row.call)});

    // The list still holds the button's call; left in place, it would read Play, Play after the
    // menu item of row 0 and the comparison would fail.
    fixture.player->calls.clear();
    fixture.item(QString::fromLatin1(row.item))->trigger();
    EXPECT_EQ(fixture.player->calls, QStringList{QString::fromLatin1(row.call)});
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(AllNine, PlaybackCommand,
                         ::testing::Values(CommandRow{0, "Mnu_File_Play", "Play"},
                                           CommandRow{1, "Mnu_File_Pause", "Pause"},
                                           CommandRow{2, "Mnu_File_Stop", "Stop"},
                                           CommandRow{3, "Mnu_File_Prev_Chapter", "PlayPrevChapter"},
                                           CommandRow{4, "Mnu_File_Next_Chapter", "PlayNextChapter"},
                                           CommandRow{5, "Mnu_File_Back", "PlayBackwards(3,false)"},
                                           CommandRow{6, "Mnu_File_Skip", "PlayForwards(3,false)"},
                                           CommandRow{7, "Mnu_File_Root_Menu", "ShowMenu(3)"},
                                           CommandRow{8, "Mnu_File_Menu", "ShowMenu(2)"}));

TEST(CommandSet, IndexOutsideTheBarDoesNothing)
{
    WindowFixture fixture;
    // The bar has buttons 0 to 8, so -1 and 9 are the nearest values outside it, and 32767 is the
    // largest a qint16 holds.
    for (const qint16 index : {qint16(-1), qint16(9), qint16(32767)})
        fixture.window->commands().cmdPlayer_Click(index);
    EXPECT_TRUE(fixture.player->calls.isEmpty());
}

// A repeated click does not step the speed up: two clicks on one button give two equal calls with
// 3.
TEST(CommandSet, SpeedCommandsAskForThreeEveryTime)
{
    WindowFixture fixture;
    fixture.button(6)->click();
    fixture.button(6)->click();
    fixture.button(5)->click();
    fixture.button(5)->click();
    EXPECT_EQ(fixture.player->calls, (QStringList{"PlayForwards(3,false)", "PlayForwards(3,false)",
                                                  "PlayBackwards(3,false)", "PlayBackwards(3,false)"}));
}

TEST(CommandSet, FailureShowsOneWarningWithTheComponentsTextAndTheNextCommandRuns)
{
    WindowFixture fixture;
    fixture.player->failures.insert(QStringLiteral("PlayNextChapter"), QStringLiteral("最後のチャプターです。"));

    fixture.item(QStringLiteral("Mnu_File_Next_Chapter"))->trigger();
    ASSERT_EQ(fixture.boxes.boxes.size(), 1);
    EXPECT_EQ(fixture.boxes.boxes[0].kind, QStringLiteral("warning"));
    EXPECT_EQ(fixture.boxes.boxes[0].caption, QStringLiteral("Lumbrel"));
    EXPECT_EQ(fixture.boxes.boxes[0].text, QStringLiteral("最後のチャプターです。"));

    fixture.button(1)->click();
    EXPECT_EQ(fixture.player->calls, (QStringList{"PlayNextChapter", "Pause"}));
    EXPECT_EQ(fixture.boxes.boxes.size(), 1);
}

TEST(CommandSet, FailureTheComponentFindsLaterIsShownTheSameWay)
{
    WindowFixture fixture;
    fixture.button(0)->click();
    // The Play call has returned by now, so this failure has no caller to go back to, yet it must
    // give the same kind of box.
    fixture.player->failLater(QStringLiteral("ディスクを読み取れません。"));
    ASSERT_EQ(fixture.boxes.boxes.size(), 1);
    EXPECT_EQ(fixture.boxes.boxes[0].kind, QStringLiteral("warning"));
    EXPECT_EQ(fixture.boxes.boxes[0].caption, AppInfo::title());
    EXPECT_EQ(fixture.boxes.boxes[0].text, QStringLiteral("ディスクを読み取れません。"));
}

TEST(CommandSet, AFailureAlreadyInAnOpenBoxIsNotShownAgainOverIt)
{
    WindowFixture fixture;
    const QString missing = QStringLiteral("ディスクが見つかりません。");
    const QString other = QStringLiteral("ディスクを読み取れません。");
    bool first = true;
    fixture.boxes.whileOpen = [&] {
        // exchange() returns the old value and stores false, so the failures below are raised from
        // the first box alone. Otherwise the second box could raise them again from inside itself,
        // without end.
        if (!std::exchange(first, false))
            return;
        // While the first box waits: the same failure again, then another.
        fixture.player->failLater(missing);
        fixture.player->failLater(other);
    };
    fixture.player->failLater(missing);
    // Three failures, two boxes: one for the first, none for its repeat, one for the other text.
    ASSERT_EQ(fixture.boxes.boxes.size(), 2);
    EXPECT_EQ(fixture.boxes.boxes[0].text, missing);
    EXPECT_EQ(fixture.boxes.boxes[1].text, other);

    // Once its box has gone, the same failure has a box again.
    fixture.player->failLater(missing);
    ASSERT_EQ(fixture.boxes.boxes.size(), 3);
    EXPECT_EQ(fixture.boxes.boxes[2].text, missing);
}

TEST(FullScreenCommand, SuccessSwitchesTheCheckMarkWithoutAMessage)
{
    WindowFixture fixture;
    QAction *item = fixture.item(QStringLiteral("Mnu_File_Fullscreen"));
    ASSERT_TRUE(item->isCheckable());
    ASSERT_FALSE(item->isChecked());

    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(fixture.player->fullScreen);
    // The command first reads the mode and then sets the opposite, which makes two entries.
    EXPECT_EQ(fixture.player->calls, (QStringList{"FullScreenMode", "FullScreenMode=true"}));

    item->trigger();
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(fixture.player->fullScreen);
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
}

TEST(FullScreenCommand, RefusalShowsTheWarningAndRestoresTheCheckMark)
{
    // The first name makes reading the mode fail, the second makes setting it fail. Either way
    // trigger() has already flipped the checkable item's mark, so the command has to put it back.
    // A new window per name keeps the planted failures apart.
    for (const QString &refused : {QStringLiteral("FullScreenMode"), QStringLiteral("setFullScreenMode")}) {
        WindowFixture fixture;
        QAction *item = fixture.item(QStringLiteral("Mnu_File_Fullscreen"));
        fixture.player->failures.insert(refused, QStringLiteral("フルスクリーン表示にできません。"));

        item->trigger();
        EXPECT_FALSE(item->isChecked()) << refused.toStdString();
        EXPECT_FALSE(fixture.player->fullScreen);
        ASSERT_EQ(fixture.boxes.boxes.size(), 1);
        EXPECT_EQ(fixture.boxes.boxes[0].text, QStringLiteral("フルスクリーン表示にできません。"));
    }
}

// Mark and mode are switched separately: a command flips the mark, but sets the mode to the
// opposite of what the player reports. With the mark on and the mode off, the next command gives
// mark off and mode on, so the two stay crossed.
TEST(FullScreenCommand, CheckMarkFollowsTheCommandNotTheComponent)
{
    WindowFixture fixture;
    QAction *item = fixture.item(QStringLiteral("Mnu_File_Fullscreen"));
    item->trigger();
    ASSERT_TRUE(item->isChecked());

    // The component leaves full screen by itself (the window manager took
    // it away): the mark stays on.
    fixture.player->fullScreen = false;
    EXPECT_TRUE(item->isChecked());

    // The next command turns the mark off and the mode to the opposite of
    // what the component reports, which is on again.
    fixture.player->calls.clear();
    item->trigger();
    EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(fixture.player->calls, (QStringList{"FullScreenMode", "FullScreenMode=true"}));
    EXPECT_TRUE(fixture.player->fullScreen);
}

// Esc and a double click on the full-screen picture leave by the full-screen
// command: the mark follows every way in and out the program offers, so the
// popup poll, which reads it, knows the picture is full screen each time.
TEST(FullScreenCommand, EscAndTheDoubleClickLeaveByTheCommandSoTheMarkFollowsTheWaysInAndOut)
{
    WindowFixture fixture;
    QAction *item = fixture.item(QStringLiteral("Mnu_File_Fullscreen"));
    struct Way {
        const char *what;
        std::function<void()> take;
        bool fullScreenAfter;
    };
    const Way ways[] = {
        {"F", [&] { item->trigger(); }, true},
        {"Esc", [&] { fixture.player->askToLeaveFullScreen(); }, false},
        {"F", [&] { item->trigger(); }, true},
        {"double click in full screen", [&] { fixture.player->askToLeaveFullScreen(); }, false},
        {"double click in the window", [&] { fixture.player->doubleClick(); }, true},
        {"Esc", [&] { fixture.player->askToLeaveFullScreen(); }, false},
    };
    // The steps share one window and each starts where the one before ended, so their order
    // matters. The last returns to the window, and the second round starts from the same state as
    // the first.
    for (int round = 1; round <= 2; ++round) {
        for (const Way &way : ways) {
            way.take();
            EXPECT_EQ(fixture.player->fullScreen, way.fullScreenAfter) << way.what << ", round " << round;
            EXPECT_EQ(item->isChecked(), way.fullScreenAfter) << way.what << ", round " << round;
        }
    }
    // Asked while the picture is in the window already: nothing.
    fixture.player->calls.clear();
    fixture.player->askToLeaveFullScreen();
    // The mode is read and no FullScreenMode=false follows, so the command itself was not run.
    EXPECT_EQ(fixture.player->calls, QStringList{"FullScreenMode"});
    EXPECT_FALSE(item->isChecked());

    // Taken away without the program (the window manager): the mark stays on.
    item->trigger();
    fixture.player->fullScreen = false;
    fixture.player->askToLeaveFullScreen();
    EXPECT_TRUE(item->isChecked());
    EXPECT_FALSE(fixture.player->fullScreen);
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
}

TEST(AboutCommand, ShowsSevenLinesInAnInformationBox)
{
    WindowFixture fixture;
    fixture.item(QStringLiteral("Mnu_File_About"))->trigger();
    ASSERT_EQ(fixture.boxes.boxes.size(), 1);
    const auto &box = fixture.boxes.boxes[0];
    EXPECT_EQ(box.kind, QStringLiteral("information"));
    EXPECT_EQ(box.caption, QStringLiteral("バージョン情報"));
    // Six separators make seven lines; a trailing one would split off an eighth, empty line.
    EXPECT_FALSE(box.text.endsWith(QStringLiteral("\r\n")));
    const QStringList lines = box.text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral("Lumbrel 0.0"));
    EXPECT_FALSE(lines[1].isEmpty());
    EXPECT_FALSE(lines[2].isEmpty());
    EXPECT_TRUE(lines[3].isEmpty());
    EXPECT_EQ(lines[4], QStringLiteral("Email: ") + AppInfo::contactAddress());
    // With an empty address, both sides of the comparison above would be the bare label and still
    // match.
    EXPECT_FALSE(AppInfo::contactAddress().isEmpty());
    EXPECT_TRUE(lines[5].isEmpty());
    EXPECT_TRUE(fixture.player->calls.isEmpty());
}

TEST(HelpItem, IsDisabledAndDoesNothing)
{
    WindowFixture fixture;
    QAction *help = fixture.item(QStringLiteral("Mnu_File_Help"));
    ASSERT_NE(help, nullptr);
    EXPECT_FALSE(help->isEnabled());
    help->trigger();
    EXPECT_TRUE(fixture.player->calls.isEmpty());
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
}

TEST(ExitCommand, ClosesTheWindow)
{
    WindowFixture fixture;
    // A window that was not shown is invisible anyway, and the last check would pass without the
    // command.
    fixture.window->show();
    ASSERT_TRUE(fixture.window->isVisible());
    fixture.item(QStringLiteral("Mnu_File_Exit"))->trigger();
    EXPECT_FALSE(fixture.window->isVisible());
}

} // namespace
