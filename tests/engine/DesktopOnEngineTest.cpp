#include "EngineFixture.h"

#include "desktop/DesktopSession.h"
#include "desktop/MprisService.h"
#include "desktop/ScreenSaverInhibitor.h"
#include "desktop/X11ScreenSaverSuspender.h"
#include "session/CommandText.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryFile>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <memory>
#include <utility>

namespace {

constexpr char kPlayer[] = "org.mpris.MediaPlayer2.Player";

// Someone else on the session bus: the desktop's media controls, and the
// desktop's screensaver. Calls are made without blocking, so that the player
// on this same thread answers them.
class BusPeer : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    struct Inhibition {
        QString application;
        QString reason;
        uint cookie;
    };

    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("peer"));
    QList<Inhibition> inhibitions;
    QList<uint> released;
    QStringList statusAnnounced; // PlaybackStatus, as PropertiesChanged told it
    QVariantMap lastMetadataAnnounced;
    QList<double> ratesAnnounced;
    QList<qlonglong> seeked; // the positions Seeked told

    BusPeer()
    {
        bus.connect(QLatin1String(MprisService::kBusName), QLatin1String(MprisService::kPath),
                    QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"), this,
                    SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
        bus.connect(QLatin1String(MprisService::kBusName), QLatin1String(MprisService::kPath), QLatin1String(kPlayer),
                    QStringLiteral("Seeked"), this, SLOT(onSeeked(qlonglong)));
    }
    ~BusPeer() override { QDBusConnection::disconnectFromBus(QStringLiteral("peer")); }

    // Stands in for the desktop's screensaver, at its path and at the older
    // one that KDE still serves and libVLC calls.
    bool serveScreenSaver()
    {
        return bus.registerObject(QLatin1String(ScreenSaverInhibitor::kPath), this, QDBusConnection::ExportAllSlots)
               && bus.registerObject(QStringLiteral("/ScreenSaver"), this, QDBusConnection::ExportAllSlots)
               && bus.registerService(QLatin1String(ScreenSaverInhibitor::kService));
    }

    QDBusMessage call(const QString &interface, const QString &method, const QVariantList &arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(QLatin1String(MprisService::kBusName),
                                                              QLatin1String(MprisService::kPath), interface, method);
        message.setArguments(arguments);
        QDBusPendingCallWatcher watcher(bus.asyncCall(message));
        if (!QTest::qWaitFor([&] { return watcher.isFinished(); }, kStepTimeoutMs))
            return {};
        return watcher.reply();
    }

    bool command(const char *method) { return call(QLatin1String(kPlayer), QLatin1String(method)).type() == QDBusMessage::ReplyMessage; }

    QVariant property(const char *name, const char *interface = kPlayer)
    {
        const QDBusMessage reply = call(QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                        {QLatin1String(interface), QLatin1String(name)});
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().first().value<QDBusVariant>().variant();
    }

    QVariantMap metadata()
    {
        const QVariant value = property("Metadata");
        QVariantMap map;
        value.value<QDBusArgument>() >> map;
        return map;
    }

public slots:
    uint Inhibit(const QString &application, const QString &reason)
    {
        const uint cookie = 1000 + static_cast<uint>(inhibitions.size());
        inhibitions.append({application, reason, cookie});
        return cookie;
    }
    void UnInhibit(uint cookie) { released.append(cookie); }

private slots:
    void onPropertiesChanged(const QString &interface, const QVariantMap &changed, const QStringList &)
    {
        if (interface != QLatin1String(kPlayer))
            return;
        if (changed.contains(QStringLiteral("PlaybackStatus")))
            statusAnnounced.append(changed.value(QStringLiteral("PlaybackStatus")).toString());
        if (changed.contains(QStringLiteral("Metadata")))
            changed.value(QStringLiteral("Metadata")).value<QDBusArgument>() >> lastMetadataAnnounced;
        if (changed.contains(QStringLiteral("Rate")))
            ratesAnnounced.append(changed.value(QStringLiteral("Rate")).toDouble());
    }
    void onSeeked(qlonglong position) { seeked.append(position); }
};

struct DisplayCloser {
    void operator()(Display *display) const { XCloseDisplay(display); }
};

// How long the test display has seen no input, as a desktop screensaver asks it.
qint64 displayIdleMs(Display *display)
{
    XScreenSaverInfo info{};
    if (!XScreenSaverQueryInfo(display, DefaultRootWindow(display), &info))
        return -1;
    return static_cast<qint64>(info.idle);
}

struct DesktopFixture {
    BusPeer peer;
    EngineFixture engine;
    std::unique_ptr<DesktopSession> desktop;

    explicit DesktopFixture(const QString &disc = kDiscs + "/folder", bool screenSaver = false)
        : engine(disc)
    {
        if (screenSaver) {
            EXPECT_TRUE(peer.serveScreenSaver());
        }
        // No system bus: the drives of the machine the tests run on are none of theirs.
        desktop = std::make_unique<DesktopSession>(QDBusConnection::sessionBus(), QDBusConnection(QStringLiteral("none")),
                                                   *engine.session, engine.window->commands(), *engine.window);
    }

    bool phaseBecomes(EngineState::Phase phase)
    {
        return QTest::qWaitFor([&] { return engine.state().phase == phase; }, kStepTimeoutMs);
    }
    bool statusBecomes(const char *status)
    {
        return QTest::qWaitFor([&] { return peer.property("PlaybackStatus").toString() == QLatin1String(status); },
                               kStepTimeoutMs);
    }
};

TEST(Mpris, TheMediaControlsRunTheWindowsCommandsOnTheRealEngine)
{
    DesktopFixture fixture(kDiscs + "/lumbrel-demo.iso");
    ASSERT_TRUE(fixture.desktop->mpris());
    EngineFixture &engine = fixture.engine;
    BusPeer &peer = fixture.peer;
    EXPECT_EQ(peer.property("Identity", "org.mpris.MediaPlayer2").toString(), QStringLiteral("Lumbrel"));
    EXPECT_EQ(peer.property("PlaybackStatus").toString(), QStringLiteral("Stopped"));
    EXPECT_EQ(peer.metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
              QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));

    // No address to open: refused, and the player stays.
    EXPECT_EQ(peer.call(QLatin1String(kPlayer), QStringLiteral("OpenUri"), {QStringLiteral("file:///film.iso")}).errorName(),
              QStringLiteral("org.freedesktop.DBus.Error.NotSupported"));

    // A call the player has said it cannot take has no effect: no box, where
    // the button would show one. By the answer to the next call it has run.
    EXPECT_FALSE(peer.property("CanGoNext").toBool());
    ASSERT_TRUE(peer.command("Next"));
    EXPECT_EQ(peer.property("PlaybackStatus").toString(), QStringLiteral("Stopped"));
    EXPECT_TRUE(engine.boxes.boxes.isEmpty());

    ASSERT_TRUE(peer.command("PlayPause"));
    ASSERT_TRUE(engine.waitForPicture(Picture::TitleMenu, kOpenTimeoutMs));
    EXPECT_TRUE(fixture.statusBecomes("Playing"));
    engine.player->setFocus();
    QTest::keyClick(engine.player, Qt::Key_Return);
    ASSERT_TRUE(engine.waitForPicture(Picture::Chapter1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.state().inTitle(); }, kStepTimeoutMs));

    const QVariantMap metadata = peer.metadata();
    EXPECT_EQ(metadata.value(QStringLiteral("xesam:title")).toString(),
              QStringLiteral("LUMBREL_DEMO — タイトル 1 チャプター 1"));
    EXPECT_NEAR(metadata.value(QStringLiteral("mpris:length")).toLongLong(), 40'000'000, 200'000);
    EXPECT_EQ(metadata.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
              QStringLiteral("/org/lumbrel/Lumbrel/Title1"));
    EXPECT_TRUE(peer.property("CanGoNext").toBool());
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.seconds() >= 1; }, kStepTimeoutMs));
    EXPECT_GE(peer.property("Position").toLongLong(), 1'000'000);

    ASSERT_TRUE(peer.command("Next"));
    EXPECT_TRUE(engine.waitForPicture(Picture::Chapter2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return engine.player->CurrentChapter() == 2; }, kStepTimeoutMs));

    ASSERT_TRUE(peer.command("PlayPause"));
    EXPECT_TRUE(fixture.phaseBecomes(EngineState::Phase::Paused));
    EXPECT_TRUE(fixture.statusBecomes("Paused"));
    ASSERT_TRUE(peer.command("PlayPause"));
    EXPECT_TRUE(fixture.phaseBecomes(EngineState::Phase::Playing));
    EXPECT_TRUE(fixture.statusBecomes("Playing"));

    ASSERT_TRUE(peer.command("Stop"));
    EXPECT_TRUE(fixture.phaseBecomes(EngineState::Phase::Stopped));
    EXPECT_TRUE(fixture.statusBecomes("Stopped"));

    // The desktop was told each change as it came, without asking.
    EXPECT_TRUE(QTest::qWaitFor([&] { return peer.statusAnnounced.endsWith(QStringLiteral("Stopped")); }, kStepTimeoutMs));
    EXPECT_EQ(peer.statusAnnounced, (QStringList{"Playing", "Paused", "Playing", "Stopped"}));
    EXPECT_EQ(peer.lastMetadataAnnounced.value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
              QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    EXPECT_TRUE(engine.boxes.boxes.isEmpty());
}

TEST(Mpris, PositionSeekedAndRateFollowThePictureOnTheScreen)
{
    DesktopFixture fixture;
    ASSERT_TRUE(fixture.desktop->mpris());
    EngineFixture &engine = fixture.engine;
    BusPeer &peer = fixture.peer;
    engine.playIntoTitle();
    // The title's start is told as a jump from the menu.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !peer.seeked.isEmpty(); }, kStepTimeoutMs));
    EXPECT_LT(peer.seeked.first(), 1'000'000);

    // To the microsecond, between the second the status line shows and the next.
    bool betweenSeconds = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const qlonglong position = peer.property("Position").toLongLong();
            const int second = engine.seconds();
            EXPECT_GE(position, second * 1'000'000LL - 100'000) << second;
            EXPECT_LT(position, (second + 1) * 1'000'000LL) << second;
            betweenSeconds = betweenSeconds || (position % 1'000'000 >= 200'000 && position % 1'000'000 <= 800'000);
            return betweenSeconds && second >= 2;
        },
        kStepTimeoutMs));

    // A chapter skip is a jump: Seeked, with the next chapter's start.
    constexpr qint64 secondChapterMs = 10'000; // the authored disc's chapters are ten seconds long
    const qsizetype seekedBefore = peer.seeked.size();
    ASSERT_TRUE(peer.command("Next"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.seeked.size() > seekedBefore; }, kStepTimeoutMs));
    EXPECT_GE(peer.seeked.last(), (secondChapterMs - 200) * 1000);
    EXPECT_LT(peer.seeked.last(), (secondChapterMs + 1500) * 1000);
    EXPECT_TRUE(engine.waitForPicture(Picture::Chapter2));

    // Fast forward at the real rate, and back at normal speed with a jump to
    // where the picture is.
    engine.click(6);
    EXPECT_TRUE(QTest::qWaitFor([&] { return peer.property("Rate").toDouble() == 3.0; }, kStepTimeoutMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return peer.ratesAnnounced.contains(3.0); }, kStepTimeoutMs));
    const int fastFrom = engine.seconds();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.seconds() >= fastFrom + 3; }, kStepTimeoutMs));
    const qsizetype seekedInFastForward = peer.seeked.size();
    engine.click(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return peer.property("Rate").toDouble() == 1.0; }, kStepTimeoutMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.seeked.size() > seekedInFastForward; }, kStepTimeoutMs));
    EXPECT_NEAR(peer.seeked.last(), peer.property("Position").toLongLong(), 1'500'000);

    // Running back: the rate below 0 that the interface allows.
    engine.click(5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return peer.property("Rate").toDouble() == -3.0; }, kStepTimeoutMs));
    EXPECT_LE(peer.property("MinimumRate").toDouble(), -3.0);
    EXPECT_TRUE(engine.boxes.boxes.isEmpty());
}

TEST(Mpris, AFailureInAnOpenBoxIsNotShownAgainOverIt)
{
    // A file that is there but no disc: Play is offered, and fails.
    QTemporaryFile notADisc(QDir::tempPath() + QStringLiteral("/not-a-disc-XXXXXX.iso"));
    ASSERT_TRUE(notADisc.open());
    DesktopFixture fixture(notADisc.fileName());
    ASSERT_TRUE(fixture.desktop->mpris());
    EngineFixture &engine = fixture.engine;
    BusPeer &peer = fixture.peer;
    // As the engine tells them, before the window shows them.
    QSignalSpy failures(engine.engine.get(), &EngineHost::failed);
    QSignalSpy told(engine.session.get(), &DiscSession::failed);
    // While the first box waits for its OK, Play comes twice more, and fails
    // twice more: the engine's reports reach the window meanwhile.
    bool first = true;
    engine.boxes.whileOpen = [&] {
        if (!std::exchange(first, false))
            return;
        for (int more = 2; more <= 3; ++more) {
            EXPECT_TRUE(peer.command("Play"));
            EXPECT_TRUE(QTest::qWaitFor([&] { return failures.count() == more; }, kOpenTimeoutMs)) << more;
        }
        // Both brought to the window's boxes while this one is open (the first
        // is counted once its box has gone).
        EXPECT_TRUE(QTest::qWaitFor([&] { return told.count() == 2; }, kStepTimeoutMs));
    };
    ASSERT_TRUE(peer.command("Play"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return told.count() == 3; }, 3 * kOpenTimeoutMs));
    ASSERT_EQ(engine.boxes.boxes.size(), 1);
    EXPECT_EQ(engine.boxes.boxes[0].text, failures.first().first().toString());
}

TEST(Mpris, QuitClosesTheWindowAndASecondPlayerTakesANameOfItsOwn)
{
    DesktopFixture fixture;
    ASSERT_TRUE(fixture.desktop->mpris());
    EXPECT_EQ(fixture.desktop->mpris()->busName(), QLatin1String(MprisService::kBusName));
    {
        EngineFixture second;
        const DesktopSession other(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("second")),
                                   QDBusConnection(QStringLiteral("none")), *second.session, second.window->commands(), *second.window);
        ASSERT_TRUE(other.mpris());
        EXPECT_TRUE(other.mpris()->busName().startsWith(QLatin1String(MprisService::kBusName) + QStringLiteral(".instance")));
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("second"));

    ASSERT_TRUE(fixture.peer.call(QStringLiteral("org.mpris.MediaPlayer2"), QStringLiteral("Quit")).type()
                == QDBusMessage::ReplyMessage);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fixture.engine.window->isVisible(); }, kStepTimeoutMs));
}

TEST(Mpris, WithoutASessionBusThePlayerPlaysAsBefore)
{
    EngineFixture engine;
    const DesktopSession desktop(QDBusConnection(QStringLiteral("no bus")), QDBusConnection(QStringLiteral("no bus")),
                                 *engine.session, engine.window->commands(),
                                 *engine.window);
    EXPECT_FALSE(desktop.mpris());
    engine.click(0);
    EXPECT_TRUE(engine.waitForPicture(Picture::TitleMenu, kOpenTimeoutMs));
}

TEST(ScreenSaver, AnInhibitionGivenUpBeforeItsAnswerCameIsReleasedAsTheAnswerComes)
{
    BusPeer peer;
    ASSERT_TRUE(peer.serveScreenSaver());
    ScreenSaverInhibitor inhibitor(QDBusConnection::sessionBus());
    // Play, then pause at once: the cookie is not there yet when the pause comes.
    inhibitor.setInhibited(true);
    inhibitor.setInhibited(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.released.size() == 1; }, kStepTimeoutMs));
    ASSERT_EQ(peer.inhibitions.size(), 1);
    EXPECT_EQ(peer.released[0], peer.inhibitions[0].cookie);

    // Pause, then play again before the answer: one inhibition, kept.
    inhibitor.setInhibited(true);
    inhibitor.setInhibited(false);
    inhibitor.setInhibited(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.inhibitions.size() == 2; }, kStepTimeoutMs));
    inhibitor.setInhibited(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.released.size() == 2; }, kStepTimeoutMs));
    EXPECT_EQ(peer.released[1], peer.inhibitions[1].cookie);
    EXPECT_EQ(peer.inhibitions.size(), 2);
}

TEST(ScreenSaver, StaysOffInLumbrelsNameWhileATitlePlaysAndComesBackOnPauseStopAndExit)
{
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    ASSERT_TRUE(display);
    DesktopFixture fixture(kDiscs + "/folder", true);
    EngineFixture &engine = fixture.engine;
    BusPeer &peer = fixture.peer;

    // A menu waits for the user: the screensaver may come.
    engine.click(0);
    ASSERT_TRUE(engine.waitForPicture(Picture::TitleMenu, kOpenTimeoutMs));
    engine.player->setFocus();
    QTest::keyClick(engine.player, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.inhibitions.size() == 1; }, kStepTimeoutMs));
    EXPECT_EQ(peer.inhibitions[0].application, QStringLiteral("Lumbrel"));
    EXPECT_FALSE(peer.inhibitions[0].reason.isEmpty());
    EXPECT_TRUE(engine.state().inTitle());

    // No input reaches the display while the title plays; its idle time stays
    // below the interval the player resets it in.
    const int resets = 2;
    const int playedSeconds = resets * X11ScreenSaverSuspender::kResetIntervalMs / 1000 + 1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.seconds() >= playedSeconds; }, playedSeconds * 1000 + kStepTimeoutMs));
    const qint64 idle = displayIdleMs(display.get());
    EXPECT_GE(idle, 0);
    EXPECT_LT(idle, X11ScreenSaverSuspender::kResetIntervalMs + 1000);

    engine.click(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.released.size() == 1; }, kStepTimeoutMs));
    EXPECT_EQ(peer.released[0], peer.inhibitions[0].cookie);
    engine.click(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.inhibitions.size() == 2; }, kStepTimeoutMs));
    engine.click(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.released.size() == 2; }, kStepTimeoutMs));
    EXPECT_EQ(peer.released[1], peer.inhibitions[1].cookie);

    // Leaving the program while a title plays gives the screensaver back.
    engine.playIntoTitle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.inhibitions.size() == 3; }, kStepTimeoutMs));
    fixture.desktop.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return peer.released.size() == 3; }, kStepTimeoutMs));
    EXPECT_EQ(peer.released[2], peer.inhibitions[2].cookie);

    // Every inhibition was the program's: libVLC's own ("vlc") is off.
    for (const BusPeer::Inhibition &inhibition : std::as_const(peer.inhibitions))
        EXPECT_EQ(inhibition.application, QStringLiteral("Lumbrel"));
    EXPECT_TRUE(engine.boxes.boxes.isEmpty());
}

} // namespace

#include "DesktopOnEngineTest.moc"
