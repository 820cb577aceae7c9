#include "EngineFixture.h"

#include "player/FullScreenWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

// Xlib's name for the event type hides Qt's.
#undef KeyPress

namespace {

bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

bool pressKeys(const QStringList &keys)
{
    return xdotool(QStringList{QStringLiteral("key")} + keys);
}

// Watches for the command menu to open; when it does, notes where and then
// presses the keys given (Esc by default) on the open menu, from outside.
struct MenuWatcher {
    QMenu &menu;
    QStringList keysInMenu;
    std::optional<QPoint> openedAt;
    QTimer timer;

    explicit MenuWatcher(QMenu &watched, QStringList keys = {QStringLiteral("Escape")})
        : menu(watched), keysInMenu(std::move(keys))
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (!openedAt && QApplication::activePopupWidget() == &menu && menu.isVisible()) {
                openedAt = menu.pos();
                // The test's own code waits inside the menu's event loop now.
                QProcess::startDetached(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keysInMenu);
            }
        });
        timer.start();
    }
};

// Whether the X server shows no pointer: the cursor image it draws is empty.
bool pointerInvisible(Display *display)
{
    XFixesCursorImage *image = XFixesGetCursorImage(display);
    if (!image)
        return false;
    bool invisible = true;
    for (unsigned long index = 0; index < static_cast<unsigned long>(image->width) * image->height; ++index)
        invisible = invisible && (image->pixels[index] >> 24) == 0;
    XFree(image);
    return invisible;
}

// Notes that a key press has reached a control.
struct KeySeen : QObject {
    int key;
    bool seen = false;

    KeySeen(QWidget &control, int watchedKey) : key(watchedKey) { control.installEventFilter(this); }

    bool eventFilter(QObject * /*watched*/, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == key)
            seen = true;
        return false;
    }
};

struct KeyboardFixture : EngineFixture {
    KeyboardFixture()
    {
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    QWidget *enterFullScreen()
    {
        window->menu().findChild<QAction *>(QStringLiteral("Mnu_File_Fullscreen"))->trigger();
        QWidget *fullScreen = player->fullScreenWindow();
        if (!fullScreen || !QTest::qWaitForWindowActive(fullScreen))
            return nullptr;
        return fullScreen;
    }
};

TEST(KeyboardOnX, ShiftF10OpensTheMenuAtThePictureAndItsItemsWorkFromTheKeyboard)
{
    KeyboardFixture fixture;
    ASSERT_TRUE(fixture.player->hasFocus());
    // Down to the first item, 再生, and Enter: the disc starts.
    MenuWatcher watcher(fixture.window->menu(), {QStringLiteral("Down"), QStringLiteral("Return")});
    ASSERT_TRUE(pressKeys({QStringLiteral("shift+F10")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.openedAt.has_value(); }, 3000));
    const QPoint middle = fixture.player->mapToGlobal(fixture.player->rect().center());
    EXPECT_LE((*watcher.openedAt - middle).manhattanLength(), 2);
    EXPECT_TRUE(fixture.waitForPicture(Picture::TitleMenu, kOpenTimeoutMs));
}

TEST(KeyboardOnX, MenuKeyOpensTheMenuAtAFocusedButtonAndEscClosesIt)
{
    KeyboardFixture fixture;
    QPushButton *button = fixture.window->findChild<QPushButton *>(QStringLiteral("cmdPlayer_4"));
    button->setFocus(Qt::TabFocusReason);
    MenuWatcher watcher(fixture.window->menu());
    ASSERT_TRUE(pressKeys({QStringLiteral("Menu")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.openedAt.has_value(); }, 3000));
    // At the button's middle; near the screen's bottom edge Qt lifts the menu
    // to keep it on the screen.
    const QPoint anchor = button->mapToGlobal(button->rect().center());
    EXPECT_LE(std::abs(watcher.openedAt->x() - anchor.x()), 2);
    EXPECT_LE(watcher.openedAt->y(), anchor.y());
    EXPECT_GE(watcher.openedAt->y() + fixture.window->menu().height(), anchor.y());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fixture.window->menu().isVisible(); }, 3000));
    EXPECT_TRUE(button->hasFocus());
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
}

TEST(KeyboardOnX, MenuKeyOpensTheMenuInFullScreen)
{
    KeyboardFixture fixture;
    fixture.click(0);
    ASSERT_TRUE(fixture.waitForPicture(Picture::TitleMenu, kOpenTimeoutMs));
    QWidget *fullScreen = fixture.enterFullScreen();
    ASSERT_NE(fullScreen, nullptr);
    MenuWatcher watcher(fixture.window->menu());
    ASSERT_TRUE(pressKeys({QStringLiteral("Menu")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.openedAt.has_value(); }, 3000));
    EXPECT_LE((*watcher.openedAt - fullScreen->geometry().center()).manhattanLength(), 2);
    EXPECT_TRUE(fixture.player->FullScreenMode());
}

TEST(KeyboardOnX, EnterClicksTheFocusedButtonAndArrowsFromThereSteerTheDiscMenu)
{
    KeyboardFixture fixture;
    QPushButton *play = fixture.window->findChild<QPushButton *>(QStringLiteral("cmdPlayer_0"));
    play->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(pressKeys({QStringLiteral("Return")}));
    ASSERT_TRUE(fixture.waitForPicture(Picture::TitleMenu, kOpenTimeoutMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.state().inMenu(); }, kStepTimeoutMs));

    // Down on the button moves the disc's highlight, not the focus.
    KeySeen downSeen(*play, Qt::Key_Down);
    ASSERT_TRUE(pressKeys({QStringLiteral("Down")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return downSeen.seen; }, kStepTimeoutMs));
    EXPECT_TRUE(play->hasFocus());
    // Enter on the picture takes the highlighted button: the title menu's
    // second one leads to the root menu.
    fixture.player->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(pressKeys({QStringLiteral("Return")}));
    EXPECT_TRUE(fixture.waitForPicture(Picture::RootMenu));
}

TEST(KeyboardOnX, FullScreenPointerHidesWhenTheMouseRestsAndShowsWhenItMoves)
{
    KeyboardFixture fixture;
    fixture.click(0);
    ASSERT_TRUE(fixture.waitForPicture(Picture::TitleMenu, kOpenTimeoutMs));
    QWidget *fullScreen = fixture.enterFullScreen();
    ASSERT_NE(fullScreen, nullptr);
    Display *display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);

    const QPoint below = fullScreen->geometry().center() + QPoint(0, fullScreen->height() * 2 / 5);
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(below.x()), QString::number(below.y())}));
    EXPECT_FALSE(pointerInvisible(display));
    EXPECT_TRUE(QTest::qWaitFor([&] { return pointerInvisible(display); }, 4000));
    EXPECT_TRUE(static_cast<FullScreenWindow *>(fullScreen)->pointerHidden());

    ASSERT_TRUE(xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("--"), QStringLiteral("15"),
                         QStringLiteral("-10")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pointerInvisible(display); }, 1000));

    // Back in the window the pointer shows whatever the mouse does.
    ASSERT_TRUE(pressKeys({QStringLiteral("Escape")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fixture.player->FullScreenMode(); }, kStepTimeoutMs));
    EXPECT_FALSE(pointerInvisible(display));
    XCloseDisplay(display);
}

} // namespace
