/*
 * Looks at the window through QAccessible, the way a screen reader does. The command menu is
 * followed as it joins and leaves the tree of whichever window is in front, the main one or the
 * full screen frame. The status line is fed with reports from a fake player, and the tests compare
 * what is announced unasked with what can be read on request. WindowFixture supplies the window,
 * its controls and the player that records its calls.
 */
#include "WindowFixture.h"

#include "player/DvdPlayer.h"
#include "player/FullScreenWindow.h"
#include "window/StatusAnnouncer.h"

#include <QAccessible>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

TEST(Accessibility, TheOpenCommandMenuIsTheWindowsLastChildWithItsItemsInPlace)
{
    WindowFixture fixture;
    fixture.window->show();
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(fixture.window.get());
    // Counted before the menu opens. As children are numbered from 0, this count is also the index
    // the menu must get as the last child.
    const int controls = window->childCount();
    QMenu &menu = fixture.window->menu();
    menu.popup(fixture.window->mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));

    ASSERT_EQ(window->childCount(), controls + 1);
    QAccessibleInterface *accessibleMenu = window->child(controls);
    ASSERT_NE(accessibleMenu, nullptr);
    EXPECT_EQ(accessibleMenu->object(), &menu);
    EXPECT_EQ(accessibleMenu->role(), QAccessible::PopupMenu);
    EXPECT_EQ(accessibleMenu->parent()->object(), fixture.window.get());
    // child() and indexOfChild() must agree, or a reader that walks to siblings by index would
    // lose its place.
    EXPECT_EQ(window->indexOfChild(accessibleMenu), controls);

    ASSERT_EQ(accessibleMenu->childCount(), menu.actions().size());
    for (int index = 0; index < accessibleMenu->childCount(); ++index) {
        QAccessibleInterface *item = accessibleMenu->child(index);
        ASSERT_NE(item, nullptr) << index;
        EXPECT_EQ(accessibleMenu->indexOfChild(item), index);
        EXPECT_EQ(item->parent()->object(), &menu);
        // An item of the menu has no widget of its own; the object behind its interface is the
        // QAction.
        auto *action = static_cast<QAction *>(item->object());
        // Separators are asked for first, so a separator gets its own role whatever its checkable
        // flag says.
        const QAccessible::Role expected = action->isSeparator()  ? QAccessible::Separator
                                           : action->isCheckable() ? QAccessible::CheckBox
                                                                   : QAccessible::MenuItem;
        EXPECT_EQ(item->role(), expected) << action->objectName().toStdString();
    }
    // The key comes apart from the name: the name is the bare word, and the letter is read as the
    // accelerator.
    QAccessibleInterface *play = QAccessible::queryAccessibleInterface(fixture.item(QStringLiteral("Mnu_File_Play")));
    EXPECT_EQ(play->text(QAccessible::Name), QStringLiteral("再生"));
    EXPECT_EQ(play->text(QAccessible::Accelerator), QStringLiteral("S"));
    QAccessibleInterface *help = QAccessible::queryAccessibleInterface(fixture.item(QStringLiteral("Mnu_File_Help")));
    EXPECT_EQ(help->text(QAccessible::Name), QStringLiteral("トピックの検索"));
    EXPECT_TRUE(help->state().disabled);

    // Full screen is a check item, and says whether it is on.
    QAction *fullScreen = fixture.item(QStringLiteral("Mnu_File_Fullscreen"));
    QAccessibleInterface *check = QAccessible::queryAccessibleInterface(fullScreen);
    EXPECT_TRUE(check->state().checkable);
    EXPECT_FALSE(check->state().checked);
    // The interface fetched earlier is asked again, so the state has to be read from the action at
    // that moment and not stored. This step must not reach the player either, as the list of calls
    // below holds Play alone.
    fullScreen->setChecked(true);
    EXPECT_TRUE(check->state().checked);

    // Its own action runs it as a click does, and the menu closes.
    play->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(fixture.player->calls, QStringList{"Play"});
    EXPECT_FALSE(menu.isVisible());
    // Closed, the menu is no child any more, and the count is back where it began.
    EXPECT_EQ(window->childCount(), controls);
}

TEST(Accessibility, InFullScreenTheMenuIsTheFullScreenFramesAndThePictureIsThere)
{
    WindowFixture fixture;
    fixture.window->show();
    FullScreenWindow fullScreen;
    fullScreen.setWindowTitle(fixture.window->windowTitle());
    fullScreen.setGeometry(100, 50, 640, 360);
    fullScreen.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fullScreen));
    QAccessibleInterface *frame = QAccessible::queryAccessibleInterface(&fullScreen);
    EXPECT_EQ(frame->role(), QAccessible::Window);
    EXPECT_EQ(frame->text(QAccessible::Name), QStringLiteral("Lumbrel"));
    QAccessibleInterface *picture = QAccessible::queryAccessibleInterface(fixture.player);
    // The player widget still sits in the main window, yet its interface reports the area of the
    // full screen frame, in screen coordinates.
    EXPECT_EQ(picture->rect(), QRect(fullScreen.mapToGlobal(QPoint(0, 0)), fullScreen.size()));

    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(fixture.window.get());
    // Both counts are taken before the menu opens, to show that it joins the frame and not the
    // window, rather than being listed in both.
    const int windowControls = window->childCount();
    const int frameControls = frame->childCount();
    QMenu &menu = fixture.window->menu();
    menu.popup(fullScreen.mapToGlobal(QPoint(20, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    QAccessibleInterface *accessibleMenu = QAccessible::queryAccessibleInterface(&menu);
    // Interfaces can be compared by pointer because Qt caches one for each object.
    EXPECT_EQ(accessibleMenu->parent(), frame);
    ASSERT_EQ(frame->childCount(), frameControls + 1);
    EXPECT_EQ(frame->child(frameControls), accessibleMenu);
    EXPECT_EQ(frame->indexOfChild(accessibleMenu), frameControls);
    EXPECT_EQ(window->childCount(), windowControls);
    menu.close();

    // Back in the window: the picture is where it shows there.
    fullScreen.hide();
    // The same interface as before, so the rectangle must be worked out anew at each question.
    EXPECT_EQ(picture->rect(), QRect(fixture.player->mapToGlobal(QPoint(0, 0)), fixture.player->size()));
}

TEST(Accessibility, TheStatusLineTellsWhatChangesNotEverySecond)
{
    WindowFixture fixture;
    auto *line = fixture.control<QLabel>(QStringLiteral("Label1"));
    const auto *announcer = line->findChild<StatusAnnouncer *>();
    ASSERT_NE(announcer, nullptr);
    QAccessibleInterface *status = QAccessible::queryAccessibleInterface(line);
    // What a screen reader is told, as it is told it.
    QStringList namesTold;
    // Its one child is the notification a screen reader speaks as it shows.
    ASSERT_EQ(status->childCount(), 1);
    QAccessibleInterface *notification = status->child(0);
    ASSERT_NE(notification, nullptr);
    EXPECT_EQ(notification->role(), QAccessible::Notification);
    EXPECT_EQ(notification->parent(), status);
    EXPECT_EQ(status->indexOfChild(notification), 0);
    QStringList notified;
    // What the engine reports, as the component tells it.
    const auto report = [&](const std::function<void()> &reported) {
        const int before = announcer->told();
        reported();
        if (announcer->told() > before) {
            namesTold.append(status->text(QAccessible::Name));
            notified.append(notification->text(QAccessible::Name));
        }
    };
    ASSERT_EQ(status->role(), QAccessible::StatusBar);
    // Its text, for a screen reader's own keys, is the line as it shows.
    QAccessibleTextInterface *text = status->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(0, text->characterCount()), line->text());

    report([&] { fixture.reportDomain(DvdDomain::Menu); });
    report([&] { fixture.reportDomain(DvdDomain::Title); });
    // The seconds sit above the low 16 bits: 3 << 16 shows as 00:00:03. Of these four reports only
    // the first, at second 0, is announced.
    for (int second = 0; second < 4; ++second)
        report([&] { fixture.reportTime(1, second << 16); });
    // Read on request, it is the line as it shows, seconds and all.
    EXPECT_EQ(status->text(QAccessible::Name), QStringLiteral(" [ Chapter.1 - 00:00:03 ]"));
    report([&] { fixture.reportTime(2, 10 << 16); });
    report([&] { fixture.reportTime(2, 11 << 16); });
    report([&] { fixture.reportDomain(DvdDomain::Stopped); });

    // Nine reports, four announcements: the menu, chapter 1 at its first time, chapter 2 at its
    // first time, and the stop. Entering the title domain says nothing by itself, and neither do
    // the seconds that follow within a chapter.
    EXPECT_EQ(namesTold, (QStringList{StatusAnnouncer::menuText(), " [ Chapter.1 - 00:00:00 ]",
                                      " [ Chapter.2 - 00:00:10 ]", StatusAnnouncer::stoppedText()}));
    EXPECT_EQ(notified, namesTold);
    // The line itself kept the last second, also after the stop.
    EXPECT_EQ(text->text(0, text->characterCount()), QStringLiteral(" [ Chapter.2 - 00:00:11 ]"));
    // The end offset is exclusive: after the three characters " [ " the word fills positions 3 to
    // 9.
    EXPECT_EQ(text->text(3, 10), QStringLiteral("Chapter"));
    // Here name and text part: after the stop the name tells of it, while the text is still the
    // line on show.
    EXPECT_EQ(status->text(QAccessible::Name), StatusAnnouncer::stoppedText());
}

// The panel over the picture tells what was just done (the volume, a pause,
// a stream chosen) by the same notification; the status bar goes on reading
// as the line.
TEST(Accessibility, ThePanelsWordsAreToldByTheStatusBarsNotification)
{
    WindowFixture fixture;
    auto *line = fixture.control<QLabel>(QStringLiteral("Label1"));
    const auto *announcer = line->findChild<StatusAnnouncer *>();
    ASSERT_NE(announcer, nullptr);
    QAccessibleInterface *status = QAccessible::queryAccessibleInterface(line);
    QAccessibleInterface *notification = status->child(0);
    ASSERT_NE(notification, nullptr);
    // Taken before the panel speaks, to compare with after each message.
    const QString lineName = status->text(QAccessible::Name);

    for (const QString &words : {QStringLiteral("音量 95%"), QStringLiteral("一時停止")}) {
        const int before = announcer->told();
        // The signal is emitted by hand in the player's place. The checks follow at once with no
        // event loop between, so the announcer has to act within the emit.
        emit fixture.player->PanelTold(words);
        // Exactly one more, so the words are neither lost nor spoken twice.
        EXPECT_EQ(announcer->told(), before + 1);
        EXPECT_EQ(notification->text(QAccessible::Name), words);
        EXPECT_EQ(status->text(QAccessible::Name), lineName);
    }
}

} // namespace
