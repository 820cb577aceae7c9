/*
 * Builds the main window and compares what a user or a screen reader meets in it with fixed
 * expectations: names, captions, menu and Tab order, fonts, icon, size and position. Controls are
 * looked up by object name, so renaming one breaks these tests even if it looks the same. The
 * button tables use the bar's index or the object name to find their control. The tests for the
 * position and for clicks in the menu show the widget first, because they need its real geometry.
 */
#include "WindowFixture.h"

#include "feedback/ScreenMetrics.h"

#include <QAccessible>
#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

TEST(FrmMain, HasItsControlsUnderTheirNames)
{
    WindowFixture fixture;
    FrmMain &window = *fixture.window;
    EXPECT_EQ(window.objectName(), QStringLiteral("FrmMain"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Lumbrel"));
    EXPECT_TRUE(window.windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_TRUE(window.windowFlags() & Qt::WindowCloseButtonHint);

    auto *timer = fixture.control<QTimer>(QStringLiteral("Timer1"));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 100);
    // The timer has to be running already, although this test does not show the window.
    EXPECT_TRUE(timer->isActive());

    auto *screen = fixture.control<QFrame>(QStringLiteral("picScreen"));
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->frameShadow(), QFrame::Sunken);
    EXPECT_GT(screen->frameWidth(), 0);
    EXPECT_EQ(fixture.player->parentWidget(), screen);
    EXPECT_EQ(fixture.player->objectName(), QStringLiteral("MSWebDVD1"));

    auto *bar = fixture.control<QWidget>(QStringLiteral("picPlayer"));
    ASSERT_NE(bar, nullptr);
    for (int index = 0; index < 9; ++index)
        EXPECT_EQ(fixture.button(index)->parentWidget(), bar) << index;

    auto *status = fixture.control<QLabel>(QStringLiteral("Label1"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), QStringLiteral("右クリックでメニューが表示されます。"));
    EXPECT_TRUE(status->wordWrap());
    EXPECT_FALSE(status->autoFillBackground());

    // The menu is never a menu bar.
    EXPECT_EQ(window.findChild<QMenuBar *>(), nullptr);
    EXPECT_EQ(window.menu().title(), QStringLiteral("ファイル(&F)"));
}

TEST(FrmMain, ButtonsCarryTheirCaptionsAndTooltips)
{
    struct Row {
        const char *caption;
        const char *toolTip;
    };
    // Row n belongs to button n, so the rows have to stay in the bar's order. The texts are read
    // as UTF-8 because the Japanese words and the two escaped symbols take several bytes each;
    // Latin-1 would garble them.
    const Row rows[] = {
        {">", "再生"},           {"ll", "一時停止"},       {"\u25A1", "停止"},
        {"l<", "前のチャプター"}, {">l", "次のチャプター"}, {"<<", "巻き戻し"},
        {">>", "早送り"},        {"\u039E", "ルートメニュー"}, {"T", "タイトルメニュー"},
    };
    WindowFixture fixture;
    for (int index = 0; index < 9; ++index) {
        QPushButton *button = fixture.button(index);
        ASSERT_NE(button, nullptr) << index;
        EXPECT_EQ(button->text(), QString::fromUtf8(rows[index].caption)) << index;
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(rows[index].toolTip)) << index;
    }
}

TEST(FrmMain, MenuItemsStandInOrderWithTheirStates)
{
    struct Row {
        const char *name;
        const char *caption; // nullptr: a separator
    };
    // In the menu, next stands above previous and forward above backward, the reverse of the bar,
    // where buttons 3 to 6 are previous, next, back and forward.
    const Row rows[] = {
        {"Mnu_File_Play", "再生(&S)"},
        {"Mnu_File_Pause", "一時停止(&K)"},
        {"Mnu_File_Stop", "停止(&E)"},
        {"Mnu_File_Eject", "イジェクト(&J)"},
        {"sep01", nullptr},
        {"Mnu_File_Next_Chapter", "次のチャプター(&>)"},
        {"Mnu_File_Prev_Chapter", "前のチャプター(&<)"},
        {"Mnu_File_Skip", "早送り(&N)"},
        {"Mnu_File_Back", "巻き戻し(&B)"},
        {"sep02", nullptr},
        {"Mnu_File_Root_Menu", "ルートメニュー(&R)"},
        {"Mnu_File_Menu", "タイトルメニュー(&T)"},
        {"sep03", nullptr},
        {"Mnu_File_Fullscreen", "フルスクリーン表示(&F)"},
        {"sep04", nullptr},
        {"Mnu_File_Help", "トピックの検索(&H) ..."},
        {"Mnu_File_About", "バージョン情報(&A)"},
        {"sep05", nullptr},
        {"Mnu_File_Exit", "Lumbrel の終了(&X)"},
    };
    WindowFixture fixture;
    const QList<QAction *> actions = fixture.window->menu().actions();
    // Asserted, since the loop uses the same index for the actions and the rows and would read
    // past the table if the menu had grown.
    ASSERT_EQ(actions.size(), static_cast<qsizetype>(std::size(rows)));
    for (qsizetype index = 0; index < actions.size(); ++index) {
        const Row &row = rows[index];
        QAction *action = actions[index];
        EXPECT_EQ(action->objectName(), QString::fromLatin1(row.name));
        EXPECT_EQ(action->isSeparator(), row.caption == nullptr) << row.name;
        if (row.caption) {
            EXPECT_EQ(action->text(), QString::fromUtf8(row.caption)) << row.name;
        }
        // Two items differ from the rest: full screen is the one with a check mark, and help is
        // the one that is disabled.
        const bool fullScreen = action->objectName() == QLatin1String("Mnu_File_Fullscreen");
        EXPECT_EQ(action->isCheckable(), fullScreen) << row.name;
        EXPECT_FALSE(action->isChecked()) << row.name;
        EXPECT_EQ(action->isEnabled(), action->objectName() != QLatin1String("Mnu_File_Help")) << row.name;
    }
}

TEST(FrmMain, TabMovesThroughPanelPictureBarAndButtonsInOrder)
{
    WindowFixture fixture;
    const QStringList expected = {"picScreen",   "MSWebDVD1",   "picPlayer",   "cmdPlayer_7", "cmdPlayer_6",
                                  "cmdPlayer_5", "cmdPlayer_4", "cmdPlayer_3", "cmdPlayer_2", "cmdPlayer_1",
                                  "cmdPlayer_0", "cmdPlayer_8"};
    QStringList order;
    QWidget *widget = fixture.control<QLabel>(QStringLiteral("Label1"));
    for (int step = 0; step < expected.size(); ++step) {
        // The focus chain is a ring that also holds widgets Tab does not stop at, and these are
        // skipped. Starting from the label makes the panel the first stop found. The buttons then
        // come from 7 down to 0, with 8 last.
        widget = widget->nextInFocusChain();
        while (widget->focusPolicy() == Qt::NoFocus)
            widget = widget->nextInFocusChain();
        order.append(widget->objectName());
    }
    EXPECT_EQ(order, expected);
}

TEST(FrmMain, ScreenReadersHearWhatEachControlIs)
{
    // The visible caption of a button is a sign such as >>, which says little when read aloud, so
    // the name expected here is the word from its tooltip.
    struct Row {
        const char *objectName;
        QAccessible::Role role;
        const char *name;
    };
    const Row rows[] = {
        {"FrmMain", QAccessible::Window, "Lumbrel"},
        {"picScreen", QAccessible::Border, "映像パネル"},
        {"MSWebDVD1", QAccessible::Client, "映像"},
        {"picPlayer", QAccessible::Client, "ボタンバー"},
        {"cmdPlayer_0", QAccessible::Button, "再生"},
        {"cmdPlayer_1", QAccessible::Button, "一時停止"},
        {"cmdPlayer_2", QAccessible::Button, "停止"},
        {"cmdPlayer_3", QAccessible::Button, "前のチャプター"},
        {"cmdPlayer_4", QAccessible::Button, "次のチャプター"},
        {"cmdPlayer_5", QAccessible::Button, "巻き戻し"},
        {"cmdPlayer_6", QAccessible::Button, "早送り"},
        {"cmdPlayer_7", QAccessible::Button, "ルートメニュー"},
        {"cmdPlayer_8", QAccessible::Button, "タイトルメニュー"},
        {"Label1", QAccessible::StatusBar, "右クリックでメニューが表示されます。"},
        {"Mnu_File", QAccessible::PopupMenu, "ファイル"},
    };
    WindowFixture fixture;
    fixture.window->show();
    for (const Row &row : rows) {
        // findChild() searches below the window and would not find the window itself. The
        // string_view makes this a comparison of the characters; two plain pointers would compare
        // addresses.
        QObject *control = row.objectName == std::string_view("FrmMain")
                               ? fixture.window.get()
                               : fixture.window->findChild<QObject *>(QString::fromLatin1(row.objectName));
        ASSERT_NE(control, nullptr) << row.objectName;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(accessible, nullptr) << row.objectName;
        EXPECT_EQ(accessible->role(), row.role) << row.objectName;
        EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromUtf8(row.name)) << row.objectName;
    }
    // The picture's focus mark is no part of the tree: the panel holds the picture alone.
    fixture.player->setFocus();
    QAccessibleInterface *panel = QAccessible::queryAccessibleInterface(fixture.control<QFrame>("picScreen"));
    ASSERT_EQ(panel->childCount(), 1);
    EXPECT_EQ(panel->child(0)->object(), fixture.player);

    // Every stop of the Tab key has a name.
    QWidget *widget = fixture.window.get();
    // Walks the ring once, from the window back to the window; the condition is tested last
    // because start and end are the same widget. Widgets that belong to another top-level window
    // are passed over.
    do {
        widget = widget->nextInFocusChain();
        if (widget->focusPolicy() != Qt::NoFocus && widget->window() == fixture.window.get()) {
            EXPECT_FALSE(QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name).isEmpty())
                << widget->objectName().toStdString();
        }
    } while (widget != fixture.window.get());
}

TEST(FrmMain, JapaneseFontsAskForPGothicFirst)
{
    WindowFixture fixture;
    // Gives the face that was asked for, not the one found on the machine: the first of the list
    // of families if there is one, else the single family name.
    const auto firstFamily = [](const QWidget *widget) {
        const QStringList families = widget->font().families();
        return families.isEmpty() ? widget->font().family() : families.first();
    };
    EXPECT_EQ(firstFamily(fixture.control<QLabel>(QStringLiteral("Label1"))), QStringLiteral("ＭＳ Ｐゴシック"));
    for (int index = 0; index < 7; ++index)
        EXPECT_EQ(firstFamily(fixture.button(index)), QStringLiteral("ＭＳ Ｐゴシック")) << index;
    // Buttons 7 and 8 keep the toolkit's own face.
    for (int index = 7; index < 9; ++index)
        EXPECT_EQ(fixture.button(index)->font().family(), QApplication::font().family()) << index;
    // The font that is really used can draw the Japanese texts.
    const QFontInfo used(fixture.control<QLabel>(QStringLiteral("Label1"))->font());
    EXPECT_FALSE(used.family().isEmpty());
}

TEST(FrmMain, EveryTextOfTheProgramUsesTheWindowsJapaneseFace)
{
    WindowFixture fixture;
    // Resolved faces are compared here, not requested ones. Button 8 asks for the toolkit's face
    // and the label for another, yet both must end up drawn with the same one. This also holds on
    // a machine without the requested face, as long as the replacement is the same.
    const QString face = QFontInfo(fixture.control<QLabel>(QStringLiteral("Label1"))->font()).family();
    ASSERT_FALSE(face.isEmpty());

    QMessageBox box(QMessageBox::Warning, QStringLiteral("Lumbrel"), QStringLiteral("ディスクがありません。"),
                    QMessageBox::Ok, fixture.window.get());
    // The message box offers no access to its text label, so it is found by the object name the
    // toolkit gives it.
    const auto *boxText = box.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(boxText, nullptr);
    const auto *okButton = box.button(QMessageBox::Ok);
    ASSERT_NE(okButton, nullptr);
    const struct {
        const char *what;
        QFont font;
    } texts[] = {
        {"menu", fixture.window->menu().font()},
        {"box text", boxText->font()},
        {"box button", okButton->font()},
        {"tooltip", QToolTip::font()},
        {"title-menu button", fixture.button(8)->font()},
    };
    for (const auto &text : texts)
        EXPECT_EQ(QFontInfo(text.font).family(), face) << text.what;
    // The box keeps the desktop's size; the window's rule sizes only its controls.
    EXPECT_EQ(boxText->font().pointSizeF(), QApplication::font().pointSizeF());
}

TEST(FrmMain, CarriesTheIconAtSixteenAndThirtyTwoPixels)
{
    WindowFixture fixture;
    const QList<QSize> sizes = fixture.window->windowIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
    const QImage large = fixture.window->windowIcon().pixmap(32, 32).toImage();
    EXPECT_FALSE(large.isNull());
}

TEST(FrmMain, InitialClientAreaIsTheTwipsSizeInPixels)
{
    WindowFixture fixture;
    const double twips = ScreenMetrics::twipsPerPixelX(fixture.window.get());
    EXPECT_EQ(fixture.window->width(), qRound(4668.0 / twips));
    EXPECT_EQ(fixture.window->height(), qRound(3876.0 / ScreenMetrics::twipsPerPixelY(fixture.window.get())));
    // The exact size is checked at 15 twips per pixel, which is 96 dots per inch: 4668 / 15 =
    // 311.2 gives 311, and 3876 / 15 = 258.4 gives 258. At other densities the two comparisons
    // above, which use the measured ratio, are the whole check.
    if (twips == 15.0) {
        EXPECT_EQ(fixture.window->size(), QSize(311, 258));
    }
}

TEST(FrmMain, StartsInTheCentreOfTheScreen)
{
    WindowFixture fixture;
    fixture.window->centreOnScreen();
    fixture.window->show();
    const QRect available = fixture.window->screen()->availableGeometry();
    // The frame counts, title bar included, and it is measured against the part of the screen that
    // panels and docks leave free. Halving an odd width or height rounds, hence the tolerance of
    // one pixel.
    const QPoint offset = fixture.window->frameGeometry().center() - available.center();
    EXPECT_LE(std::abs(offset.x()), 1);
    EXPECT_LE(std::abs(offset.y()), 1);
}

} // namespace

namespace {

TEST(FrmMain, MenuItemsAreChosenWithTheLeftButtonOnly)
{
    WindowFixture fixture;
    fixture.window->show();
    QMenu &menu = fixture.window->menu();
    // popup() returns at once, where exec() would hold the test until the menu closes.
    menu.popup(QPoint(50, 50));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    QAction *play = fixture.item(QStringLiteral("Mnu_File_Play"));
    const QPoint onPlay = menu.actionGeometry(play).center();

    // The right button goes first because the menu must stay open after it. The left click then
    // hits the same spot, and a single Play on the list shows that the position was right and the
    // first click added nothing.
    QTest::mouseClick(&menu, Qt::RightButton, {}, onPlay);
    EXPECT_TRUE(fixture.player->calls.isEmpty());
    EXPECT_TRUE(menu.isVisible());

    QTest::mouseClick(&menu, Qt::LeftButton, {}, onPlay);
    EXPECT_EQ(fixture.player->calls, QStringList{"Play"});
}

} // namespace
