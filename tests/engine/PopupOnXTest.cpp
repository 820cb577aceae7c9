#include "EngineFixture.h"

#include "feedback/X11Kernel.h"

#include <QApplication>
#include <QProcess>

namespace {

// Watches for the command menu to open; when it does, notes where, and
// closes it again so that the test goes on.
struct MenuWatcher {
    QMenu &menu;
    std::optional<QPoint> openedAt;
    QTimer timer;

    explicit MenuWatcher(QMenu &watched) : menu(watched)
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QApplication::activePopupWidget() == &menu && menu.isVisible()) {
                openedAt = menu.pos();
                menu.hide();
            }
        });
        timer.start();
    }
};

bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

bool rightClickAt(QPoint global)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                    QStringLiteral("click"), QStringLiteral("3")});
}

struct PopupFixture : EngineFixture {
    PopupFixture() : EngineFixture(kDiscs + "/folder", std::make_unique<X11Kernel>()) {}
};

TEST(PopupOnX, RightClickOverThePlayingPictureOpensTheMenuAtTheCursor)
{
    PopupFixture fixture;
    ASSERT_NE(dynamic_cast<X11Kernel *>(fixture.kernel.get()), nullptr);
    fixture.playIntoTitle();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fixture.window.get()));
    MenuWatcher watcher(fixture.window->menu());

    const QPoint middle = fixture.player->mapToGlobal(fixture.player->rect().center());
    ASSERT_TRUE(rightClickAt(middle));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.openedAt.has_value(); }, 3000));
    EXPECT_LE((*watcher.openedAt - middle).manhattanLength(), 2)
        << watcher.openedAt->x() << "," << watcher.openedAt->y() << " for " << middle.x() << "," << middle.y();
}

TEST(PopupOnX, RightClickOnTheStatusLineDoesNotOpenTheMenu)
{
    PopupFixture fixture;
    fixture.click(0);
    ASSERT_TRUE(fixture.waitForPicture(Picture::TitleMenu, kOpenTimeoutMs));
    ASSERT_TRUE(QTest::qWaitForWindowActive(fixture.window.get()));
    MenuWatcher watcher(fixture.window->menu());

    // The status line lies in the strip at the bottom that the test rectangle leaves out.
    const auto *status = fixture.window->findChild<QLabel *>(QStringLiteral("Label1"));
    const QPoint onStatus = status->mapToGlobal(QPoint(40, fixture.window->height() - status->y() - 5));
    ASSERT_TRUE(fixture.window->frameGeometry().top() + fixture.window->height() < onStatus.y());
    ASSERT_TRUE(rightClickAt(onStatus));
    waitForTicks(*fixture.window, 5);
    EXPECT_FALSE(watcher.openedAt.has_value());

    // The same click higher up, on the bar, does open it.
    const QPoint onBar = fixture.window->findChild<QWidget *>(QStringLiteral("picPlayer"))->mapToGlobal(QPoint(280, 5));
    ASSERT_TRUE(rightClickAt(onBar));
    EXPECT_TRUE(QTest::qWaitFor([&] { return watcher.openedAt.has_value(); }, 3000));
}

TEST(PopupOnX, RightClickOnTheFullScreenPictureOpensTheMenu)
{
    PopupFixture fixture;
    fixture.click(0);
    ASSERT_TRUE(fixture.waitForPicture(Picture::TitleMenu, kOpenTimeoutMs));
    fixture.window->menu().findChild<QAction *>(QStringLiteral("Mnu_File_Fullscreen"))->trigger();
    QWidget *fullScreen = fixture.player->fullScreenWindow();
    ASSERT_NE(fullScreen, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(fullScreen));
    MenuWatcher watcher(fixture.window->menu());
    // The poll has looked with the full-screen window in front: the X
    // server's presses are heard from its first look on, and the title menu
    // waited for above may still be the last window's picture on the screen.
    waitForTicks(*fixture.window, 2);

    // Up and left, so that the menu fits below and right of the cursor.
    const QPoint somewhere = fullScreen->geometry().center() - QPoint(200, 150);
    ASSERT_TRUE(rightClickAt(somewhere));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.openedAt.has_value(); }, 3000));
    EXPECT_LE((*watcher.openedAt - somewhere).manhattanLength(), 2);
}

// Every way in and out of full screen that the program offers moves the check
// mark with the picture: the right click opens the menu over the full-screen
// picture each time, and no more once the picture is back in the window.
TEST(PopupOnX, FullScreenByKeysAndDoubleClicksKeepsTheMenuOnTheRightClick)
{
    PopupFixture fixture;
    fixture.click(0);
    ASSERT_TRUE(fixture.waitForPicture(Picture::TitleMenu, kOpenTimeoutMs));
    QAction *item = fixture.window->menu().findChild<QAction *>(QStringLiteral("Mnu_File_Fullscreen"));
    ASSERT_TRUE(QTest::qWaitForWindowActive(fixture.window.get()));
    MenuWatcher watcher(fixture.window->menu());

    const auto inFullScreen = [&](bool on) {
        return QTest::qWaitFor(
            [&] {
                const QWidget *fullScreen = fixture.player->fullScreenWindow();
                return fixture.player->FullScreenMode() == on && item->isChecked() == on && fullScreen
                       && fullScreen->isVisible() == on && (on ? fullScreen->isActiveWindow() : fixture.window->isActiveWindow());
            },
            kStepTimeoutMs);
    };
    const auto key = [](const char *name) { return xdotool({QStringLiteral("key"), QLatin1String(name)}); };
    // On the full-screen picture, below the menu's buttons, where a click does nothing on the disc.
    const auto belowTheButtons = [&] {
        const QWidget *fullScreen = fixture.player->fullScreenWindow();
        return fullScreen->geometry().center() + QPoint(0, fullScreen->height() * 2 / 5);
    };
    const auto doubleClickAt = [](QPoint global) {
        return xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                        QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                        QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
    };
    const auto menuOnRightClick = [&] {
        watcher.openedAt.reset();
        // Up and left, so that the menu fits below and right of the cursor.
        const QPoint somewhere = fixture.player->fullScreenWindow()->geometry().center() - QPoint(200, 150);
        return rightClickAt(somewhere) && QTest::qWaitFor([&] { return watcher.openedAt.has_value(); }, 3000);
    };

    // F, Esc, F, right click; twice.
    ASSERT_TRUE(key("f"));
    ASSERT_TRUE(inFullScreen(true));
    for (int round = 1; round <= 2; ++round) {
        ASSERT_TRUE(key("Escape"));
        ASSERT_TRUE(inFullScreen(false)) << round;
        ASSERT_TRUE(key("f"));
        ASSERT_TRUE(inFullScreen(true)) << round;
        EXPECT_TRUE(menuOnRightClick()) << round;
    }

    // Out by a double click, in by one on the picture in the window, out again.
    ASSERT_TRUE(doubleClickAt(belowTheButtons()));
    ASSERT_TRUE(inFullScreen(false));
    const QPoint inWindow = fixture.player->mapToGlobal(QPoint(fixture.player->width() / 2, fixture.player->height() * 19 / 20));
    ASSERT_TRUE(doubleClickAt(inWindow));
    ASSERT_TRUE(inFullScreen(true));
    EXPECT_TRUE(menuOnRightClick());
    ASSERT_TRUE(doubleClickAt(belowTheButtons()));
    ASSERT_TRUE(inFullScreen(false));

    // Back in the window, a right click over another window opens nothing.
    QWidget other;
    other.setGeometry(fixture.window->frameGeometry().right() + 20, 40, 200, 200);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    watcher.openedAt.reset();
    ASSERT_TRUE(rightClickAt(other.mapToGlobal(other.rect().center())));
    waitForTicks(*fixture.window, 5);
    EXPECT_FALSE(watcher.openedAt.has_value());
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
}

TEST(PopupOnX, ClickOnThePictureGivesItTheFocus)
{
    PopupFixture fixture;
    fixture.click(0);
    ASSERT_TRUE(fixture.waitForPicture(Picture::TitleMenu, kOpenTimeoutMs));
    ASSERT_TRUE(QTest::qWaitForWindowActive(fixture.window.get()));
    fixture.window->findChild<QPushButton *>(QStringLiteral("cmdPlayer_0"))->setFocus();
    ASSERT_FALSE(fixture.player->hasFocus());
    const QPoint corner = fixture.player->mapToGlobal(QPoint(5, 5));
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(corner.x()), QString::number(corner.y()),
                         QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.player->hasFocus(); }, 3000));
}

// The poll's view of the right button, as the X server tells it: held down it
// counts at every look, its press only at the first; once released, not at all.
TEST(PopupOnX, HeldRightButtonCountsAtEveryLookUntilReleased)
{
    // Over a window of the program's own, where a press opens no other menu.
    QWidget target;
    target.resize(200, 200);
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    const QPoint middle = target.mapToGlobal(target.rect().center());
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(middle.x()), QString::number(middle.y())}));

    X11Kernel kernel;
    const auto look = [&] { return static_cast<quint16>(kernel.GetAsyncKeyState(Kernel::VK_RBUTTON)); };
    EXPECT_EQ(look(), 0);
    ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("3")}));
    quint16 first = 0;
    const bool down = QTest::qWaitFor([&] { return ((first = look()) & 0x8000) != 0; }, kStepTimeoutMs);
    const quint16 second = look();
    QTest::qWait(300);
    const quint16 later = look();
    ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("3")}));
    ASSERT_TRUE(down);
    EXPECT_EQ(first, 0x8001);
    EXPECT_EQ(second, 0x8000);
    EXPECT_EQ(later, 0x8000);
    EXPECT_TRUE(QTest::qWaitFor([&] { return look() == 0; }, kStepTimeoutMs));
    EXPECT_EQ(look(), 0);
}

} // namespace
