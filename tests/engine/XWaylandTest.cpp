#include "EngineFixture.h"

#include "feedback/X11Kernel.h"
#include "x11/X11PopupStacking.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <QWindow>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <memory>

// These run in a Wayland session of their own (with-nested-weston.sh): the
// program on XWayland, the keys given on the outer display where weston
// takes them as a user's keys reach it, and the screen read as weston
// composes it there. The mouse is moved within XWayland (weston's X11 back
// end takes the outer pointer's moves as its own, from where its pointer is).
namespace {

struct DisplayCloser {
    void operator()(Display *display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

QString outerDisplay()
{
    return qEnvironmentVariable("LUMBREL_TEST_OUTER_DISPLAY");
}

// xdotool on the outer display: through weston, to whichever window it shows there.
bool throughWeston(const QStringList &arguments)
{
    QProcess xdotool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), outerDisplay());
    xdotool.setProcessEnvironment(environment);
    xdotool.start(QStringLiteral("xdotool"), arguments);
    return xdotool.waitForFinished(10000) && xdotool.exitCode() == 0;
}

// Colours of the screen as weston composes it, sampled every seventh pixel
// of an area.
QList<QColor> screenSamples(const QRect &area)
{
    QList<QColor> samples;
    const DisplayHandle display(XOpenDisplay(outerDisplay().toLocal8Bit().constData()));
    if (!display)
        return samples;
    XImage *image = XGetImage(display.get(), DefaultRootWindow(display.get()), area.x(), area.y(),
                              static_cast<unsigned>(area.width()), static_cast<unsigned>(area.height()), AllPlanes,
                              ZPixmap);
    if (!image)
        return samples;
    for (int y = 2; y < area.height() - 2; y += 7) {
        for (int x = 2; x < area.width() - 2; x += 7) {
            const unsigned long pixel = XGetPixel(image, x, y);
            samples.append(QColor((pixel >> 16) & 0xff, (pixel >> 8) & 0xff, pixel & 0xff));
        }
    }
    XDestroyImage(image);
    return samples;
}

// The share of an area of the screen in the menu's own light colour.
double shareOfMenuColour(const QRect &area)
{
    const QList<QColor> samples = screenSamples(area);
    const auto light = std::count_if(samples.cbegin(), samples.cend(), [](const QColor &c) { return c.lightness() > 180; });
    return samples.isEmpty() ? 0 : static_cast<double>(light) / static_cast<double>(samples.size());
}

// How many pixels of an area of the screen (the whole screen by default) show
// a picture of the disc, as a share of the area.
double shareOfScreenShowing(Picture picture, const QRect &area = QRect())
{
    const QRect screen = area.isNull() ? QGuiApplication::primaryScreen()->geometry() : area;
    const QList<QColor> samples = screenSamples(screen);
    const auto shown = std::count_if(samples.cbegin(), samples.cend(), [&](const QColor &c) { return classify(c) == picture; });
    return samples.isEmpty() ? 0 : static_cast<double>(shown) / static_cast<double>(samples.size());
}

// Watches for the command menu to open; while it is open (the test waits
// inside it), notes where it is and whether weston shows it on the screen,
// then presses keys on it through weston.
struct MenuWatcher {
    QMenu &menu;
    QStringList keys;
    std::optional<QRect> openedAt;
    double shownShare = 0; // of the menu's area, in its light colour on the screen
    QElapsedTimer sinceOpened;
    bool keysSent = false;
    QProcess xdotool;
    QTimer timer;

    MenuWatcher(QMenu &watched, QStringList keysInMenu) : menu(watched), keys(std::move(keysInMenu))
    {
        timer.setInterval(50);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (keysSent || QApplication::activePopupWidget() != &menu || !menu.isVisible())
                return;
            if (!openedAt) {
                openedAt = menu.geometry();
                sinceOpened.start();
            }
            shownShare = shareOfMenuColour(*openedAt);
            if (shownShare > 0.6 || sinceOpened.elapsed() > kStepTimeoutMs) {
                keysSent = true;
                QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
                environment.insert(QStringLiteral("DISPLAY"), outerDisplay());
                xdotool.setProcessEnvironment(environment);
                xdotool.start(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys);
            }
        });
        timer.start();
    }

    ~MenuWatcher() { xdotool.waitForFinished(10000); }

    // The keys are pressed and let go again: the next key typed is one of its own.
    [[nodiscard]] bool keysDone() const { return keysSent && xdotool.state() == QProcess::NotRunning; }
};

// The window that has the X input focus on XWayland, or None.
Window xInputFocus()
{
    const DisplayHandle display(XOpenDisplay(nullptr));
    if (!display)
        return None;
    Window focus = None;
    int revertTo = 0;
    XGetInputFocus(display.get(), &focus, &revertTo);
    return focus;
}

// Where a window's top left corner lies on XWayland's screen.
QPoint onScreen(WId window)
{
    const DisplayHandle display(XOpenDisplay(nullptr));
    int x = -1;
    int y = -1;
    Window child = None;
    if (display)
        XTranslateCoordinates(display.get(), static_cast<Window>(window), DefaultRootWindow(display.get()), 0, 0, &x,
                              &y, &child);
    return {x, y};
}

struct XWaylandFixture : EngineFixture {
    XWaylandFixture() : EngineFixture(kDiscs + "/folder", std::make_unique<X11Kernel>()) {}

    // Whether the picture shows on the screen in the window: the disc's
    // picture covers most of the window's picture area there.
    bool showsInTheWindow(Picture picture, int timeout = kStepTimeoutMs)
    {
        const QSize area = player->size();
        const double share = static_cast<double>(area.width() * area.height())
                             / static_cast<double>(QGuiApplication::primaryScreen()->geometry().width()
                                                   * QGuiApplication::primaryScreen()->geometry().height());
        const bool shown = QTest::qWaitFor([&] { return shareOfScreenShowing(picture) > share * 0.6; }, timeout);
        if (!shown)
            ADD_FAILURE() << "expected " << name(picture) << " on " << share * 100 << "% of the screen, shown on "
                          << shareOfScreenShowing(picture) * 100 << "%";
        return shown;
    }

    QWidget *enterFullScreen()
    {
        click(0);
        if (!showsInTheWindow(Picture::TitleMenu, kOpenTimeoutMs))
            return nullptr;
        window->menu().findChild<QAction *>(QStringLiteral("Mnu_File_Fullscreen"))->trigger();
        QWidget *fullScreen = player->fullScreenWindow();
        if (!fullScreen || !QTest::qWaitForWindowActive(fullScreen))
            return nullptr;
        // weston shows it over the whole output, and the picture fills its
        // height: most of the picture's area shows the disc's menu there.
        const QSize screen = fullScreen->screen()->geometry().size();
        const QSize picture = VlcDvdPlayer::pictureArea(screen, state().wide).size();
        const double share = static_cast<double>(picture.width() * picture.height())
                             / static_cast<double>(screen.width() * screen.height());
        const bool covers = QTest::qWaitFor([&] { return shareOfScreenShowing(Picture::TitleMenu) > share * 0.6; },
                                            kStepTimeoutMs);
        if (!covers) {
            ADD_FAILURE() << "the picture covers " << shareOfScreenShowing(Picture::TitleMenu) * 100 << "% of the screen";
            return nullptr;
        }
        // The whole output, without a frame, and the picture whole in it: its
        // corners show on the screen where they belong, the right and bottom too.
        const QRect output = fullScreen->screen()->geometry();
        if (!QTest::qWaitFor([&] { return fullScreen->geometry() == output; }, kStepTimeoutMs)) {
            ADD_FAILURE() << "the full-screen window lies at " << fullScreen->geometry().x() << ","
                          << fullScreen->geometry().y() << " " << fullScreen->width() << "x" << fullScreen->height();
            return nullptr;
        }
        const QRect placed = VlcDvdPlayer::pictureArea(output.size(), state().wide).translated(output.topLeft());
        constexpr int kCorner = 60;
        for (const QPoint corner : {placed.topLeft() + QPoint(8, 8),
                                    placed.bottomRight() - QPoint(kCorner + 8, kCorner + 8)}) {
            const QRect area(corner, QSize(kCorner, kCorner));
            if (!QTest::qWaitFor([&] { return shareOfScreenShowing(Picture::TitleMenu, area) > 0.9; }, kStepTimeoutMs)) {
                ADD_FAILURE() << "the picture's corner at " << corner.x() << "," << corner.y() << " shows "
                              << shareOfScreenShowing(Picture::TitleMenu, area) * 100 << "% of it";
                return nullptr;
            }
        }
        return fullScreen;
    }
};

TEST(OnXWayland, TheWindowShowsThePictureInsideIt)
{
    XWaylandFixture fixture;
    ASSERT_TRUE(X11PopupStacking::onXWayland()) << "not on XWayland: " << QGuiApplication::primaryScreen()->name().toStdString();
    fixture.click(0);
    ASSERT_TRUE(fixture.showsInTheWindow(Picture::TitleMenu, kOpenTimeoutMs));
    fixture.player->setFocus();
    QTest::keyClick(fixture.player, Qt::Key_Return);
    EXPECT_TRUE(fixture.showsInTheWindow(Picture::Chapter1));
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
}

TEST(OnXWayland, RightClickInFullScreenOpensTheMenuAboveThePicture)
{
    XWaylandFixture fixture;
    QWidget *fullScreen = fixture.enterFullScreen();
    ASSERT_NE(fullScreen, nullptr);
    MenuWatcher watcher(fixture.window->menu(), {QStringLiteral("Escape")});

    const QPoint somewhere = fullScreen->geometry().center() - QPoint(200, 150);
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(somewhere.x()),
                                                            QString::number(somewhere.y()), QStringLiteral("click"),
                                                            QStringLiteral("3")}),
              0);
    // Esc, through weston, closes it again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.keysSent && !fixture.window->menu().isVisible(); },
                                kStepTimeoutMs + 3000));
    ASSERT_TRUE(watcher.openedAt.has_value());
    EXPECT_LE((watcher.openedAt->topLeft() - somewhere).manhattanLength(), 2)
        << watcher.openedAt->x() << "," << watcher.openedAt->y() << " for " << somewhere.x() << "," << somewhere.y();
    // It showed on the screen as weston composes it, over the picture.
    EXPECT_GT(watcher.shownShare, 0.6);
    EXPECT_TRUE(fixture.player->FullScreenMode());
}

TEST(OnXWayland, ShiftF10OpensTheMenuAtThePictureAndInFullScreenAboveItWhereTheKeysGoToIt)
{
    XWaylandFixture fixture;
    // In the window, at the picture, which has the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(fixture.window.get()));
    ASSERT_TRUE(fixture.player->hasFocus());
    MenuWatcher inWindow(fixture.window->menu(), {QStringLiteral("Escape")});
    ASSERT_TRUE(throughWeston({QStringLiteral("key"), QStringLiteral("shift+F10")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return inWindow.keysSent && !fixture.window->menu().isVisible(); },
                                kStepTimeoutMs + 3000));
    const QPoint middle = fixture.player->mapToGlobal(fixture.player->rect().center());
    EXPECT_LE((inWindow.openedAt->topLeft() - middle).manhattanLength(), 2);
    EXPECT_GT(inWindow.shownShare, 0.6);

    // In full screen, above the picture; its mnemonic, typed through weston
    // as a user types it, ends full screen.
    QWidget *fullScreen = fixture.enterFullScreen();
    ASSERT_NE(fullScreen, nullptr);
    MenuWatcher watcher(fixture.window->menu(), {QStringLiteral("f")});
    ASSERT_TRUE(throughWeston({QStringLiteral("key"), QStringLiteral("shift+F10")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.keysSent && !fixture.player->FullScreenMode(); },
                                kStepTimeoutMs + 3000));
    ASSERT_TRUE(watcher.openedAt.has_value());
    EXPECT_LE((watcher.openedAt->topLeft() - fullScreen->geometry().center()).manhattanLength(), 2);
    EXPECT_GT(watcher.shownShare, 0.6);
    EXPECT_FALSE(fixture.window->menu().isVisible());
}

// F and Esc, typed through weston as a viewer types them, enter and leave
// full screen each time, however often and however soon after each other; in
// full screen the right click opens the command menu over the picture each
// time, and back in the window the keys go to the picture again.
TEST(OnXWayland, FAndEscEnterAndLeaveFullScreenEveryTime)
{
    XWaylandFixture fixture;
    fixture.click(0);
    ASSERT_TRUE(fixture.showsInTheWindow(Picture::TitleMenu, kOpenTimeoutMs));
    ASSERT_TRUE(QTest::qWaitForWindowActive(fixture.window.get()));
    fixture.player->setFocus();
    const QPoint placed = onScreen(fixture.window->winId());
    for (int round = 1; round <= 4; ++round) {
        SCOPED_TRACE(round);
        // Typed as soon as the last Esc has left full screen, before any
        // window has had time to take the keys by itself.
        ASSERT_TRUE(throughWeston({QStringLiteral("key"), QStringLiteral("f")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.player->FullScreenMode(); }, kStepTimeoutMs))
            << "F did not enter full screen; the X focus is on " << xInputFocus();
        QWidget *fullScreen = fixture.player->fullScreenWindow();
        ASSERT_TRUE(QTest::qWaitFor([&] { return fullScreen->isActiveWindow() && xInputFocus() == fullScreen->winId(); },
                                    kStepTimeoutMs))
            << "the X focus is on " << xInputFocus() << ", not on the full-screen window " << fullScreen->winId();

        // The poll has looked with the full-screen window in front.
        waitForTicks(*fixture.window, 2);
        MenuWatcher watcher(fixture.window->menu(), {QStringLiteral("Escape")});
        const QPoint somewhere = fullScreen->geometry().center() - QPoint(200, 150);
        ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"),
                                    {QStringLiteral("mousemove"), QString::number(somewhere.x()),
                                     QString::number(somewhere.y()), QStringLiteral("click"), QStringLiteral("3")}),
                  0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return watcher.keysDone() && !fixture.window->menu().isVisible(); },
                                    kStepTimeoutMs + 3000))
            << "the right click opened no menu";
        EXPECT_GT(watcher.shownShare, 0.6);
        ASSERT_TRUE(fixture.player->FullScreenMode());

        ASSERT_TRUE(throughWeston({QStringLiteral("key"), QStringLiteral("Escape")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !fixture.player->FullScreenMode(); }, kStepTimeoutMs))
            << "Esc did not leave full screen";
    }
    // Back in the window, where it was, with the keys on the picture.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return fixture.window->isActiveWindow() && fixture.player->hasFocus()
                   && xInputFocus() == fixture.window->winId() && !fixture.player->fullScreenWindow()->isVisible();
        },
        kStepTimeoutMs))
        << "the X focus is on " << xInputFocus() << ", the window is " << fixture.window->winId();
    const QPoint back = onScreen(fixture.window->winId());
    EXPECT_EQ(back, placed) << "at " << back.x() << "," << back.y() << ", was at " << placed.x() << "," << placed.y();
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
    // The pointer off any picture, where the next window's disc menu would
    // take it for a choice.
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")});
}

} // namespace
