#include "EngineFixture.h"

#include "desktop/DesktopSession.h"
#include "desktop/MprisService.h"
#include "player/PicturePanel.h"
#include "player/FullScreenWindow.h"
#include "session/CommandText.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QProcess>

#include <X11/Xlib.h>

#include <functional>

namespace {

bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// The picture on the screen, in the real engine, with the keys, the mouse and
// the desktop's media controls as a user has them.
struct ViewerFixture : EngineFixture {
    // The sound as the engine itself last reported it.
    int engineVolume = -1;
    bool engineMuted = false;
    // Whether the engine has told of trick play since the flags were cleared:
    // it may end by itself (a rewind at the title's start) before it is looked at.
    bool fastForwardTold = false;
    bool rewindTold = false;

    explicit ViewerFixture(const QString &disc = kDiscs + "/folder") : EngineFixture(disc)
    {
        QObject::connect(engine.get(), &EngineHost::stateChanged, [this](const EngineState &state) {
            engineVolume = state.volume;
            engineMuted = state.muted;
            fastForwardTold = fastForwardTold || (state.rate == 3.0 && !state.rewinding);
            rewindTold = rewindTold || (state.rate == -3.0 && state.rewinding);
        });
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    bool key(const QString &keys) { return xdotool({QStringLiteral("key"), keys}); }

    // Where a point of the disc's 720 × 480 picture is on the screen, in the
    // window or in full screen.
    [[nodiscard]] QPoint onScreen(int x, int y) const
    {
        const QWidget *holder = player->FullScreenMode() ? player->fullScreenWindow() : player;
        const QRect picture = VlcDvdPlayer::pictureArea(holder->size(), state().wide);
        return holder->mapToGlobal(picture.topLeft()
                                   + QPoint(picture.width() * x / 720, picture.height() * y / 480));
    }

    bool doubleClickAt(QPoint global)
    {
        return xdotool({QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                        QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                        QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("1")});
    }

    [[nodiscard]] QAction *fullScreenItem() const
    {
        return window->menu().findChild<QAction *>(QStringLiteral("Mnu_File_Fullscreen"));
    }

    // The volume the same everywhere: the session, the engine's own word.
    [[nodiscard]] bool volumeBecomes(int volume, bool muted = false)
    {
        return QTest::qWaitFor(
            [&] {
                return state().volume == volume && state().muted == muted && engineVolume == volume
                       && engineMuted == muted;
            },
            kStepTimeoutMs);
    }
};

// A background point of the title menu, away from its two buttons, and the
// middle of its first button, "Play".
constexpr int kMenuBackgroundX = 60, kMenuBackgroundY = 420;
constexpr int kPlayButtonX = 360, kPlayButtonY = 198;

TEST(ViewerOnX, EachKeyRunsItsCommandWhereverTheFocusIs)
{
    ViewerFixture fixture;
    const auto button = [&](int index) {
        return QStringLiteral("cmdPlayer_%1").arg(index);
    };
    struct Row {
        const char *keys;
        QString focus; // the control with the focus
        std::function<bool()> effect;
    };
    const auto shows = [&](Picture picture) { return [&fixture, picture] { return fixture.picture() == picture; }; };
    const auto status = [&](const char *text) {
        return [&fixture, text] { return fixture.status().contains(QLatin1String(text)); };
    };
    const Row rows[] = {
        // Space on the stop button plays: the button is not clicked.
        {"space", button(2), shows(Picture::TitleMenu)},
        // A refused command says so, as its button does.
        {"n", QStringLiteral("MSWebDVD1"), [&] { return fixture.boxes.boxes.size() == 1; }},
        {"Return", QStringLiteral("MSWebDVD1"), shows(Picture::Chapter1)},
        {"n", button(0), [&] { return fixture.picture() == Picture::Chapter2 && status(" [ Chapter.2 - ")(); }},
        {"Next", QStringLiteral("picScreen"), [&] { return fixture.picture() == Picture::Chapter3 && status("Chapter.3")(); }},
        {"p", QStringLiteral("picPlayer"), shows(Picture::Chapter2)},
        {"Prior", button(4), shows(Picture::Chapter1)},
        // Trick play away from the title's start, where a rewind ends at once.
        {"n", button(2), shows(Picture::Chapter2)},
        {"ctrl+Left", button(6), [&] { return fixture.rewindTold; }},
        {"ctrl+Right", QStringLiteral("MSWebDVD1"), [&] { return fixture.fastForwardTold; }},
        {"space", button(2), [&] { return fixture.state().phase == EngineState::Phase::Paused; }},
        {"space", button(0), [&] { return fixture.state().phase == EngineState::Phase::Playing && !fixture.state().rewinding; }},
        {"m", QStringLiteral("picScreen"), shows(Picture::RootMenu)},
        {"t", button(7), shows(Picture::TitleMenu)},
        {"f", QStringLiteral("MSWebDVD1"), [&] { return fixture.player->FullScreenMode() && fixture.fullScreenItem()->isChecked(); }},
        {"F11", QString(), [&] { return !fixture.player->FullScreenMode() && !fixture.fullScreenItem()->isChecked(); }},
        {"ctrl+Down", button(3), [&] { return fixture.volumeBecomes(95); }},
        {"minus", QStringLiteral("MSWebDVD1"), [&] { return fixture.volumeBecomes(90); }},
        {"KP_Subtract", button(8), [&] { return fixture.volumeBecomes(85); }},
        {"ctrl+Up", QStringLiteral("picPlayer"), [&] { return fixture.volumeBecomes(90); }},
        {"plus", button(1), [&] { return fixture.volumeBecomes(95); }},
        {"KP_Add", QStringLiteral("MSWebDVD1"), [&] { return fixture.volumeBecomes(100); }},
        {"ctrl+m", button(5), [&] { return fixture.volumeBecomes(100, true); }},
        {"ctrl+m", QStringLiteral("MSWebDVD1"), [&] { return fixture.volumeBecomes(100); }},
        {"s", button(0), [&] { return fixture.state().phase == EngineState::Phase::Stopped && fixture.picture() == Picture::Black; }},
    };
    for (const Row &row : rows) {
        if (!row.focus.isEmpty()) {
            auto *control = fixture.window->findChild<QWidget *>(row.focus);
            control->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(QTest::qWaitFor([&] { return control->hasFocus(); }, kStepTimeoutMs)) << row.keys;
        }
        fixture.fastForwardTold = fixture.rewindTold = false;
        ASSERT_TRUE(fixture.key(QLatin1String(row.keys))) << row.keys;
        EXPECT_TRUE(QTest::qWaitFor(row.effect, kOpenTimeoutMs))
            << row.keys << " on " << row.focus.toStdString() << ": the status line shows "
            << fixture.status().toStdString() << ", the picture " << name(fixture.picture()) << ", the disc at rate "
            << fixture.state().rate << (fixture.state().rewinding ? " rewinding" : "") << " in phase "
            << static_cast<int>(fixture.state().phase);
    }
    ASSERT_EQ(fixture.boxes.boxes.size(), 1);
    EXPECT_EQ(fixture.boxes.boxes[0].text, CommandText::chapterInMenu());
}

TEST(ViewerOnX, ADoubleClickOnThePictureEntersFullScreenAndLeavesItButNotOnAMenuButton)
{
    ViewerFixture fixture;
    fixture.click(0);
    ASSERT_TRUE(fixture.waitForPicture(Picture::TitleMenu, kOpenTimeoutMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.state().inMenu(); }, kStepTimeoutMs));

    // On the menu beside its buttons: full screen, with the check mark.
    ASSERT_TRUE(fixture.doubleClickAt(fixture.onScreen(kMenuBackgroundX, kMenuBackgroundY)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.player->FullScreenMode(); }, kStepTimeoutMs));
    EXPECT_TRUE(fixture.fullScreenItem()->isChecked());
    QWidget *fullScreen = fixture.player->fullScreenWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fullScreen));
    // A double click there leaves it by the same command, as Esc does: the check mark goes.
    ASSERT_TRUE(fixture.doubleClickAt(fixture.onScreen(kMenuBackgroundX, kMenuBackgroundY)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fixture.player->FullScreenMode(); }, kStepTimeoutMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fullScreen->isVisible(); }, kStepTimeoutMs));
    EXPECT_FALSE(fixture.fullScreenItem()->isChecked());
    EXPECT_TRUE(fixture.waitForPicture(Picture::TitleMenu));
    EXPECT_TRUE(fixture.state().inMenu());

    // On the menu's Play button the first click chose it: the title plays, in the window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(fixture.window.get()));
    ASSERT_TRUE(fixture.doubleClickAt(fixture.onScreen(kPlayButtonX, kPlayButtonY)));
    ASSERT_TRUE(fixture.waitForPicture(Picture::Chapter1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.seconds() >= 1; }, kStepTimeoutMs));
    EXPECT_FALSE(fixture.player->FullScreenMode());

    // On a title's picture: full screen at once, and back, the check mark with it.
    ASSERT_TRUE(fixture.doubleClickAt(fixture.onScreen(360, 240)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.player->FullScreenMode(); }, kStepTimeoutMs));
    EXPECT_TRUE(fixture.fullScreenItem()->isChecked());
    ASSERT_TRUE(QTest::qWaitForWindowActive(fullScreen));
    ASSERT_TRUE(fixture.doubleClickAt(fixture.onScreen(360, 240)));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fixture.player->FullScreenMode(); }, kStepTimeoutMs));
    EXPECT_FALSE(fixture.fullScreenItem()->isChecked());

    // On the black beside the picture, the full-screen window's own: one
    // double click is one request to leave.
    ASSERT_TRUE(QTest::qWaitForWindowActive(fixture.window.get()));
    ASSERT_TRUE(fixture.doubleClickAt(fixture.onScreen(360, 240)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.player->FullScreenMode(); }, kStepTimeoutMs));
    ASSERT_TRUE(QTest::qWaitForWindowActive(fullScreen));
    ASSERT_GT(fixture.onScreen(0, 240).x(), fullScreen->mapToGlobal(QPoint(0, 0)).x() + 8) << "no black beside";
    QSignalSpy leaves(fixture.player, &DvdPlayer::LeaveFullScreenAsked);
    ASSERT_TRUE(fixture.doubleClickAt(fullScreen->mapToGlobal(QPoint(8, fullScreen->height() / 2))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fixture.player->FullScreenMode(); }, kStepTimeoutMs));
    EXPECT_FALSE(fixture.fullScreenItem()->isChecked());
    // A second request would come with the same clicks, at once.
    EXPECT_FALSE(QTest::qWaitFor([&] { return leaves.count() > 1; }, 1000)) << leaves.count() << " requests";
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
}

// The desktop's media controls, from another connection, without blocking:
// the player answers on this same thread.
struct MediaControlsPeer {
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("viewer peer"));
    ~MediaControlsPeer() { QDBusConnection::disconnectFromBus(QStringLiteral("viewer peer")); }

    QDBusMessage call(const QString &method, const QVariantList &arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QLatin1String(MprisService::kBusName), QLatin1String(MprisService::kPath),
            QStringLiteral("org.freedesktop.DBus.Properties"), method);
        message.setArguments(arguments);
        QDBusPendingCallWatcher watcher(bus.asyncCall(message));
        if (!QTest::qWaitFor([&] { return watcher.isFinished(); }, kStepTimeoutMs))
            return {};
        return watcher.reply();
    }
    double volume()
    {
        const QDBusMessage reply = call(QStringLiteral("Get"), {QLatin1String(MprisService::kPlayerInterface),
                                                               QStringLiteral("Volume")});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return -1.0;
        return reply.arguments().first().value<QDBusVariant>().variant().toDouble();
    }
    bool setVolume(double volume)
    {
        return call(QStringLiteral("Set"), {QLatin1String(MprisService::kPlayerInterface), QStringLiteral("Volume"),
                                            QVariant::fromValue(QDBusVariant(volume))})
                   .type()
               == QDBusMessage::ReplyMessage;
    }
};

TEST(ViewerOnX, TheWheelTheKeysAndTheMediaControlsShowOneVolumeKeptAcrossStopAndPlay)
{
    MediaControlsPeer peer;
    ViewerFixture fixture;
    const DesktopSession desktop(QDBusConnection::sessionBus(), QDBusConnection(QStringLiteral("none")), *fixture.session,
                                 fixture.window->commands(),
                                 *fixture.window);
    ASSERT_TRUE(desktop.mpris());
    EXPECT_DOUBLE_EQ(peer.volume(), 1.0);
    fixture.playIntoTitle();

    // The wheel over the picture, towards the user and away.
    const QPoint middle = fixture.onScreen(360, 240);
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(middle.x()), QString::number(middle.y()),
                         QStringLiteral("click"), QStringLiteral("5"), QStringLiteral("click"), QStringLiteral("5")}));
    ASSERT_TRUE(fixture.volumeBecomes(90));
    EXPECT_DOUBLE_EQ(peer.volume(), 0.9);
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("4")}));
    ASSERT_TRUE(fixture.volumeBecomes(95));
    EXPECT_DOUBLE_EQ(peer.volume(), 0.95);

    // Set by the desktop, stepped by a key; beyond the disc's level, and below nothing.
    ASSERT_TRUE(peer.setVolume(0.5));
    ASSERT_TRUE(fixture.volumeBecomes(50));
    ASSERT_TRUE(fixture.key(QStringLiteral("plus")));
    ASSERT_TRUE(fixture.volumeBecomes(55));
    EXPECT_DOUBLE_EQ(peer.volume(), 0.55);
    ASSERT_TRUE(peer.setVolume(1.7));
    ASSERT_TRUE(fixture.volumeBecomes(100));
    ASSERT_TRUE(peer.setVolume(-0.3));
    ASSERT_TRUE(fixture.volumeBecomes(0));
    EXPECT_DOUBLE_EQ(peer.volume(), 0.0);

    // Muted, the desktop hears nothing; unmuted, the volume is back.
    ASSERT_TRUE(peer.setVolume(0.4));
    ASSERT_TRUE(fixture.volumeBecomes(40));
    ASSERT_TRUE(fixture.key(QStringLiteral("ctrl+m")));
    ASSERT_TRUE(fixture.volumeBecomes(40, true));
    EXPECT_DOUBLE_EQ(peer.volume(), 0.0);
    ASSERT_TRUE(fixture.key(QStringLiteral("ctrl+m")));
    ASSERT_TRUE(fixture.volumeBecomes(40));

    // Stop and Play: the engine opens the disc again with the same volume.
    fixture.click(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.state().phase == EngineState::Phase::Stopped; }, kStepTimeoutMs));
    fixture.engineVolume = -1;
    fixture.click(0);
    ASSERT_TRUE(fixture.waitForPicture(Picture::TitleMenu, kOpenTimeoutMs));
    EXPECT_EQ(fixture.engineVolume, 40);
    EXPECT_DOUBLE_EQ(peer.volume(), 0.4);
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
}

// The desktop sets half the volume, then the wheel turns up and down as fast
// as X sends the notches: every notch goes on from the one before, in the
// order turned, and the sound ends at nothing, in the window and the engine.
TEST(ViewerOnX, AFastWheelUpAndDownEndsWhereItsLastNotchAsked)
{
    MediaControlsPeer peer;
    ViewerFixture fixture;
    const DesktopSession desktop(QDBusConnection::sessionBus(), QDBusConnection(QStringLiteral("none")), *fixture.session,
                                 fixture.window->commands(),
                                 *fixture.window);
    ASSERT_TRUE(desktop.mpris());
    fixture.playIntoTitle();
    int notchesTold = 0;
    QObject::connect(fixture.player, &DvdPlayer::WheelTurned, [&](int notches) { notchesTold += std::abs(notches); });
    const QPoint middle = fixture.onScreen(360, 240);
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(middle.x()), QString::number(middle.y())}));

    for (const int notches : {50, 20}) {
        ASSERT_TRUE(peer.setVolume(0.5));
        ASSERT_TRUE(fixture.volumeBecomes(50));
        notchesTold = 0;
        const QString count = QString::number(notches);
        ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), count, QStringLiteral("--delay"),
                             QStringLiteral("0"), QStringLiteral("4"), QStringLiteral("click"), QStringLiteral("--repeat"),
                             count, QStringLiteral("--delay"), QStringLiteral("0"), QStringLiteral("5")}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return notchesTold == 2 * notches; }, kStepTimeoutMs))
            << notchesTold << " of " << 2 * notches;
        EXPECT_TRUE(fixture.volumeBecomes(0))
            << notches << " up and down: the window has " << fixture.state().volume << ", the engine " << fixture.engineVolume;
        EXPECT_DOUBLE_EQ(peer.volume(), 0.0) << notches;
    }
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
}

// The picture starts with the focus; its mark, along its edges, stays above
// it when the picture's own X window is made after the window's first frame.
TEST(ViewerOnX, ThePicturesFocusMarkShowsAboveThePicturesOwnWindow)
{
    ViewerFixture fixture;
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.player->videoWindow() != 0; }, kStepTimeoutMs));
    ASSERT_TRUE(fixture.player->hasFocus());
    const QColor mark = fixture.player->palette().color(QPalette::Active, QPalette::Highlight);
    // Along all four edges: the picture's own window reaches two of them.
    const auto markShows = [&] {
        const int w = fixture.player->width();
        const int h = fixture.player->height();
        for (const QPoint inside : {QPoint(w / 2, 1), QPoint(w / 2, h - 2), QPoint(1, h / 2), QPoint(w - 2, h / 2)}) {
            const QPoint edge = fixture.player->mapToGlobal(inside);
            const QImage image = QGuiApplication::primaryScreen()->grabWindow(0, edge.x(), edge.y(), 1, 1).toImage();
            if (image.isNull() || image.pixelColor(0, 0) != mark)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(QTest::qWaitFor(markShows, kStepTimeoutMs));
    // Over the disc's picture too.
    fixture.window->findChild<QPushButton *>(QStringLiteral("cmdPlayer_0"))->click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return fixture.picture() != Picture::Black && fixture.picture() != Picture::Unknown; }, kStepTimeoutMs));
    fixture.player->setFocus(Qt::OtherFocusReason);
    EXPECT_TRUE(QTest::qWaitFor(markShows, kStepTimeoutMs));
}

// The screen's pixels over a rectangle of it.
QImage screenAt(QRect area)
{
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

// Where a widget lies on the screen.
QRect screenRect(const QWidget &widget)
{
    return {widget.mapToGlobal(QPoint(0, 0)), widget.size()};
}

// The overlay's ground is a dark grey, told apart from the black of a
// picture not yet drawn and from the pictures' colours.
bool isOverlayGround(QColor colour)
{
    const auto near = [](int channel) { return std::abs(channel - 16) <= 6; };
    return near(colour.red()) && near(colour.green()) && near(colour.blue());
}

// Whether the screen shows the overlay's ground in the middle of where it lies.
bool overlayOnScreen(const PicturePanel &overlay)
{
    const QPoint middle = overlay.mapToGlobal(overlay.rect().center());
    const QImage image = screenAt(QRect(middle - QPoint(2, 2), QSize(5, 5)));
    return !image.isNull() && isOverlayGround(image.pixelColor(0, 0));
}

// Whether the overlay is on the screen as it draws itself: its ground with
// its text on it, not a bare box.
bool overlayShowsItsText(const PicturePanel &overlay)
{
    const QImage image = screenAt(screenRect(overlay));
    if (image.isNull())
        return false;
    int ground = 0;
    int text = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            ground += isOverlayGround(colour) ? 1 : 0;
            text += std::min({colour.red(), colour.green(), colour.blue()}) >= 200 ? 1 : 0;
        }
    }
    const int pixels = image.width() * image.height();
    return ground * 2 > pixels && text * 50 > pixels;
}

// How many pixels of the overlay's ground the screen shows in an area.
int overlayGroundIn(QRect area)
{
    const QImage image = screenAt(area);
    int ground = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ground += isOverlayGround(image.pixelColor(x, y)) ? 1 : 0;
    }
    return image.isNull() ? -1 : ground;
}

// The ground of the full-screen window, beside the picture.
bool allBlack(QRect area)
{
    const QImage image = screenAt(area);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (std::max({colour.red(), colour.green(), colour.blue()}) > 4)
                return false;
        }
    }
    return !image.isNull();
}

TEST(ViewerOnX, TheOverlayLeavesNothingBehindWhereThePictureNarrows)
{
    // A 16:9 title, then the disc's 4:3 title menu: on this screen the menu's
    // picture has black bars left and right, where the overlay lay over the title.
    ViewerFixture fixture(kDiscs + "/shapes/warning");
    fixture.click(0);
    ASSERT_TRUE(fixture.waitForPicture(Picture::TitleMenu, kOpenTimeoutMs)); // after the warning
    fixture.player->setFocus();
    QTest::keyClick(fixture.player, Qt::Key_Return); // its first button, into the wide title
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.state().inTitle() && fixture.state().wide; }, kOpenTimeoutMs));
    ASSERT_TRUE(fixture.key(QStringLiteral("f")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.player->FullScreenMode(); }, kStepTimeoutMs));
    QWidget *fullScreen = fixture.player->fullScreenWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fullScreen));
    PicturePanel *overlay = &fixture.player->panel();
    ASSERT_NE(overlay, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->isVisible() && overlayShowsItsText(*overlay); }, kStepTimeoutMs));
    const QRect overTitle = screenRect(*overlay);

    ASSERT_TRUE(fixture.key(QStringLiteral("t")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.state().inMenu() && !fixture.state().wide; }, kStepTimeoutMs));
    const QRect screen = screenRect(*fullScreen);
    const QRect picture = VlcDvdPlayer::pictureArea(screen.size(), false).translated(screen.topLeft());
    const QRect inBar = overTitle.intersected(QRect(screen.topLeft(), QPoint(picture.left() - 1, screen.bottom())));
    ASSERT_FALSE(inBar.isEmpty()) << "no bar beside the menu's picture where the overlay was";
    // Shown for the command, with the menu's line, in the picture; the bar
    // where it was before is black again.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return overlay->isVisible() && overlay->lines() == QStringList{QStringLiteral("ディスクのメニュー")}
                   && picture.contains(screenRect(*overlay)) && overlayShowsItsText(*overlay);
        },
        kStepTimeoutMs));
    const QRect overMenu = screenRect(*overlay);
    EXPECT_TRUE(QTest::qWaitFor([&] { return allBlack(inBar); }, kStepTimeoutMs)) << "the overlay over the title stays in the bar";

    // After its moment nothing of it is left, where it was over either picture.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay->isVisible(); }, PicturePanel::kShownMs + kStepTimeoutMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return overlayGroundIn(overMenu) == 0 && overlayGroundIn(overTitle) == 0; },
                                kStepTimeoutMs))
        << overlayGroundIn(overMenu) << " and " << overlayGroundIn(overTitle) << " pixels of the overlay stay";
    EXPECT_TRUE(allBlack(inBar));
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
}

TEST(ViewerOnX, InFullScreenTheOverlayTellsChapterAndTimeForAMomentAndLetsClicksThrough)
{
    ViewerFixture fixture;
    fixture.playIntoTitle();
    ASSERT_TRUE(fixture.key(QStringLiteral("f")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.player->FullScreenMode(); }, kStepTimeoutMs));
    auto *fullScreen = static_cast<FullScreenWindow *>(fixture.player->fullScreenWindow());
    ASSERT_TRUE(QTest::qWaitForWindowActive(fullScreen));
    PicturePanel *overlay = &fixture.player->panel();
    ASSERT_NE(overlay, nullptr);

    // The command shows it: the chapter of four, the time the status line
    // has, the title's length by the disc; above the picture, on the screen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->isVisible(); }, kStepTimeoutMs));
    QStringList lines = overlay->lines();
    ASSERT_EQ(lines.size(), 2) << lines.join('|').toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("チャプター 1 / 4"));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" / 00:00:40"))) << lines[1].toStdString();
    EXPECT_TRUE(fixture.status().contains(lines[1].left(8))) << fixture.status().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return overlayShowsItsText(*overlay); }, kStepTimeoutMs));
    EXPECT_TRUE(fullScreen->rect().contains(overlay->geometry()));

    // Clicks pass through it to the picture, which libVLC takes.
    Display *display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const QPoint onOverlay = overlay->mapToGlobal(overlay->rect().center());
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(onOverlay.x()), QString::number(onOverlay.y())}));
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    ASSERT_TRUE(XQueryPointer(display, static_cast<Window>(fullScreen->winId()), &root, &child, &rootX, &rootY, &x, &y, &mask));
    EXPECT_EQ(child, static_cast<Window>(fixture.player->videoWindow()));
    XCloseDisplay(display);

    // It goes after its moment, and the picture is seen there again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay->isVisible(); }, PicturePanel::kShownMs + kStepTimeoutMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !overlayOnScreen(*overlay); }, kStepTimeoutMs));

    // The next chapter, by its key: back, with the new chapter; the volume when it changed.
    ASSERT_TRUE(fixture.key(QStringLiteral("n")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->isVisible() && overlay->lines().value(0) == QStringLiteral("チャプター 2 / 4"); },
                                kStepTimeoutMs));
    ASSERT_TRUE(fixture.key(QStringLiteral("minus")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return overlay->lines().value(2) == QStringLiteral("音量 95%"); }, kStepTimeoutMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay->isVisible(); }, PicturePanel::kShownMs + kStepTimeoutMs));

    // The pointer moved brings it over a title; over a disc's menu it does not.
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("--"), QStringLiteral("20"), QStringLiteral("-20")}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return overlay->isVisible(); }, kStepTimeoutMs));
    EXPECT_EQ(overlay->lines().size(), 2);
    ASSERT_TRUE(fixture.key(QStringLiteral("t")));
    ASSERT_TRUE(fixture.waitForPicture(Picture::TitleMenu));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay->isVisible() && fullScreen->pointerHidden(); },
                                PicturePanel::kShownMs + kStepTimeoutMs));
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("--"), QStringLiteral("-20"), QStringLiteral("20")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fullScreen->pointerHidden(); }, kStepTimeoutMs));
    EXPECT_FALSE(overlay->isVisible());

    // Leaving full screen takes it away at once.
    ASSERT_TRUE(fixture.key(QStringLiteral("m")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return overlay->isVisible() && overlayShowsItsText(*overlay); }, kStepTimeoutMs));
    ASSERT_TRUE(fixture.key(QStringLiteral("Escape")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !fixture.player->FullScreenMode(); }, kStepTimeoutMs));
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
}

// In the window the panel tells over the picture what a key did, the ‖ stays
// while the title is paused, words of the session's show as a line of it,
// and a click on it reaches the disc menu's button beneath.
TEST(ViewerOnX, InTheWindowThePanelTellsWhatAKeyDidAndLetsClicksThrough)
{
    ViewerFixture fixture;
    fixture.playIntoTitle();
    PicturePanel *panel = &fixture.player->panel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isVisible(); }, PicturePanel::kShownMs + kStepTimeoutMs));
    const QRect picture = screenRect(*fixture.player);

    ASSERT_TRUE(fixture.key(QStringLiteral("space")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return panel->isVisible() && panel->lines().value(0) == QStringLiteral("チャプター 1 / 4　‖ 一時停止")
                   && overlayShowsItsText(*panel);
        },
        kStepTimeoutMs))
        << panel->lines().join('|').toStdString();
    EXPECT_TRUE(picture.contains(screenRect(*panel)));
    // After its moment the ‖ alone, on the screen, until the title plays on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->lines() == QStringList{QStringLiteral("‖")}; },
                                PicturePanel::kShownMs + kStepTimeoutMs));
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return overlayOnScreen(*panel); }, kStepTimeoutMs));
    ASSERT_TRUE(fixture.key(QStringLiteral("space")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->lines().value(0) == QStringLiteral("チャプター 1 / 4"); }, kStepTimeoutMs));
    ASSERT_TRUE(fixture.key(QStringLiteral("minus")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->lines().value(2) == QStringLiteral("音量 95%"); }, kStepTimeoutMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->isVisible(); }, PicturePanel::kShownMs + kStepTimeoutMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !overlayOnScreen(*panel); }, kStepTimeoutMs));

    // Over the disc's menu, the session's words: shown, and lying over the
    // menu's Play button, the click there is the button's.
    ASSERT_TRUE(fixture.key(QStringLiteral("t")));
    ASSERT_TRUE(fixture.waitForPicture(Picture::TitleMenu));
    const QString words = QStringLiteral("英語 AC-3 5.1（音声 2/3）");
    emit fixture.session->noticed(words);
    ASSERT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->lines().value(1), words);
    EXPECT_TRUE(QTest::qWaitFor([&] { return overlayShowsItsText(*panel); }, kStepTimeoutMs));
    const QPoint button = fixture.player->mapFromGlobal(fixture.onScreen(kPlayButtonX, kPlayButtonY));
    panel->placeIn(QRect(QPoint(button.x() - 40, 0), QPoint(fixture.player->width() - 1, button.y() + 40)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return screenRect(*panel).contains(fixture.onScreen(kPlayButtonX, kPlayButtonY)); },
                                kStepTimeoutMs));
    const QPoint onButton = fixture.onScreen(kPlayButtonX, kPlayButtonY);
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(onButton.x()), QString::number(onButton.y()),
                         QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(fixture.waitForPicture(Picture::Chapter1));
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
}

} // namespace
