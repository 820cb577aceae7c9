#include "FakeEngineHost.h"
#include "QtPrinters.h"

#include "desktop/DriveWatch.h"
#include "desktop/IoctlEjector.h"
#include "desktop/MprisService.h"
#include "session/CommandRunner.h"
#include "session/CommandText.h"
#include "session/DiscSession.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// An upper bound for a wait, not a pause: the waits return as soon as their condition holds, so
// only a failing test spends the ten seconds.
constexpr int kWaitMs = 10'000;

// A system bus of the test's own, a dbus-daemon with UDisks2's stand-in on
// it once started.
struct PrivateSystemBus {
    QProcess daemon;
    QProcess standIn;
    QString address;
    // Names a connection that was never opened, so the member stays disconnected if the daemon
    // does not start.
    QDBusConnection bus{QStringLiteral("none")};

    PrivateSystemBus()
    {
        // With --nofork the daemon remains this QProcess's own child, so terminate() in the
        // destructor reaches it. --print-address=1 writes the address to standard output, where
        // the loop below reads it.
        daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                      QStringLiteral("--print-address=1")});
        if (!daemon.waitForStarted(kWaitMs))
            return;
        // Output may arrive in pieces, so this goes on until a whole line is there. It also ends
        // when the daemon exits or stays silent for kWaitMs, and the address is then empty.
        while (!daemon.canReadLine() && daemon.waitForReadyRead(kWaitMs)) {
        }
        address = QString::fromLocal8Bit(daemon.readLine().trimmed());
        // Qt keeps connection names for the whole process. The destructor has to give this one up
        // before the next test connects to a different daemon under the same name.
        bus = QDBusConnection::connectToBus(address, QStringLiteral("system under test"));
    }

    ~PrivateSystemBus()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("system under test"));
        for (QProcess *process : {&standIn, &daemon}) {
            process->terminate();
            process->waitForFinished(kWaitMs);
        }
    }

    // True only if the first line the script prints is "ready". A script that fails to start,
    // exits early or times out leaves an empty line and so gives false.
    [[nodiscard]] bool startUDisks()
    {
        standIn.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(LUMBREL_UDISKS_STAND_IN), address});
        while (!standIn.canReadLine() && standIn.waitForReadyRead(kWaitMs)) {
        }
        return standIn.readLine().trimmed() == "ready";
    }

    // A call on the stand-in's own interface: its drives and discs as a test sets them.
    QDBusMessage control(const QString &method, const QVariantList &arguments = {})
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.lumbrel.StandIn"), QStringLiteral("/org/lumbrel/StandIn"),
                                                           QStringLiteral("org.lumbrel.StandIn"), method);
        call.setArguments(arguments);
        // QDBus::Block waits without running the event loop, so the signals a change sets off are
        // not handled here. That is why tests wait with drivesBecome() after a control call.
        const QDBusMessage reply = bus.call(call, QDBus::Block, kWaitMs);
        // A refused call is recorded as a failure that does not stop the test, and the error reply
        // is still returned.
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << method.toStdString() << ": " << reply.errorMessage().toStdString();
        return reply;
    }
    [[nodiscard]] QStringList calls() { return control(QStringLiteral("Calls")).arguments().value(0).toStringList(); }
};

// MprisService needs a runner to be created, but these tests only read its properties, so commands
// are dropped.
struct NoCommands final : CommandRunner {
    void run(CommandTable::Id) override {}
};

// The window's process with its drives watched over the private system bus
// and its media controls on the test's session bus.
struct WatchedDrives {
    QTemporaryDir dir;
    PrivateSystemBus system;
    FakeEngineHost host;
    std::unique_ptr<DiscSession> session;
    NoCommands commands;
    QWidget window;
    std::unique_ptr<MprisService> mpris;
    // Declared last so that it is destroyed first, before the session it refers to and the bus it
    // listens on. It stays null until a test starts watching.
    std::unique_ptr<DriveWatch> watch;

    explicit WatchedDrives(bool udisks = true)
    {
        // Nothing of this machine's drives and mounts counts.
        DiscLocator::Sources sources;
        sources.cdromInfoPath = dir.filePath(QStringLiteral("none"));
        sources.mountsPath = dir.filePath(QStringLiteral("none"));
        // With a watch, knowledge of discs has to come from UDisks. A direct question to a drive
        // fails the test and names the device.
        sources.driveHoldsDisc = [](const QString &device) {
            ADD_FAILURE() << "asked the drive " << device.toStdString();
            return false;
        };
        session = std::make_unique<DiscSession>(host, QString(), DiscLocator(sources));
        mpris = MprisService::create(QDBusConnection::sessionBus(), *session, commands, window);
        if (udisks) {
            // EXPECT rather than ASSERT, because ASSERT returns from the function and cannot be
            // used in a constructor.
            EXPECT_TRUE(system.startUDisks());
            // "sr0" is the handle for later Insert, Mount and TakeOut calls, and "/media/drive0"
            // is the device path the session lists.
            system.control(QStringLiteral("AddDrive"), {QStringLiteral("sr0"), QStringLiteral("/media/drive0")});
        }
    }

    void startWatching()
    {
        watch = std::make_unique<DriveWatch>(system.bus, *session);
        // Callers read the session's drives straight after this, so watching() may turn true only
        // once the first list has reached the session. A failed ASSERT leaves this method alone,
        // and the test goes on.
        ASSERT_TRUE(QTest::qWaitFor([&] { return watch->watching(); }, kWaitMs));
    }

    // Compares the complete list, so an extra drive, another order or an outdated name keeps it
    // waiting until it gives up with false.
    [[nodiscard]] bool drivesBecome(const DiscDrives &drives)
    {
        return QTest::qWaitFor([&] { return session->drives() == drives; }, kWaitMs);
    }
    [[nodiscard]] QString title() const { return mpris->metadata().value(QStringLiteral("xesam:title")).toString(); }
    [[nodiscard]] QString track() const
    {
        return mpris->metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path();
    }
};

// With the defaults it describes an empty drive, so a test spells out only what a disc adds. The
// paths are where the disc is mounted.
DiscDrive drive(const char *device, bool disc = false, bool video = false, const char *name = "", const QStringList &paths = {})
{
    return {.device = QString::fromLatin1(device),
            .holdsDisc = disc,
            .holdsVideo = video,
            .discName = QString::fromLatin1(name),
            .paths = paths};
}

TEST(DriveWatch, TheSessionAndTheMediaControlsFollowTheDiscsThatComeAndGo)
{
    WatchedDrives machine;
    ASSERT_NE(machine.mpris, nullptr) << "no session bus";
    machine.startWatching();
    EXPECT_EQ(machine.session->drives(), DiscDrives{drive("/media/drive0")});
    EXPECT_FALSE(machine.mpris->canPlay());

    // The arguments are drive, disc name, medium and file system. A DVD with udf is expected to
    // count as video, the CD without a file system further down is not.
    machine.system.control(QStringLiteral("Insert"), {QStringLiteral("sr0"), QStringLiteral("LUMBREL_DEMO"),
                                                       QStringLiteral("optical_dvd"), QStringLiteral("udf")});
    ASSERT_TRUE(machine.drivesBecome({drive("/media/drive0", true, true, "LUMBREL_DEMO")}));
    EXPECT_EQ(machine.session->waitingDiscName(), QStringLiteral("LUMBREL_DEMO"));
    EXPECT_EQ(machine.title(), QStringLiteral("LUMBREL_DEMO"));
    EXPECT_EQ(machine.track(), QStringLiteral("/org/lumbrel/Lumbrel/Disc"));
    EXPECT_TRUE(machine.mpris->canPlay());
    // The waiting disc is offered as a track that can be played, while the status remains Stopped.
    EXPECT_EQ(machine.mpris->playbackStatus(), QStringLiteral("Stopped"));
    EXPECT_TRUE(machine.host.commands.isEmpty()) << "an inserted disc started by itself";

    // A drive that comes later, with a disc that is no video DVD: seen, not taken.
    machine.system.control(QStringLiteral("AddDrive"), {QStringLiteral("sr1"), QStringLiteral("/media/drive1")});
    machine.system.control(QStringLiteral("Insert"), {QStringLiteral("sr1"), QStringLiteral("AUDIO"),
                                                       QStringLiteral("optical_cd"), QString()});
    ASSERT_TRUE(machine.drivesBecome({drive("/media/drive0", true, true, "LUMBREL_DEMO"), drive("/media/drive1", true, false, "AUDIO")}));
    EXPECT_EQ(machine.session->waitingDiscName(), QStringLiteral("LUMBREL_DEMO"));

    // The CD in the second drive does not move up: it holds no video, so no disc waits and Play is
    // withdrawn.
    machine.system.control(QStringLiteral("TakeOut"), {QStringLiteral("sr0")});
    ASSERT_TRUE(machine.drivesBecome({drive("/media/drive0"), drive("/media/drive1", true, false, "AUDIO")}));
    EXPECT_TRUE(machine.session->waitingDiscName().isEmpty());
    EXPECT_EQ(machine.track(), QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    EXPECT_FALSE(machine.mpris->canPlay());

    // Removing a drive that still holds a disc drops its entry altogether, where TakeOut leaves an
    // empty drive in the list.
    machine.system.control(QStringLiteral("RemoveDrive"), {QStringLiteral("sr1")});
    EXPECT_TRUE(machine.drivesBecome({drive("/media/drive0")}));
}

TEST(DriveWatch, EjectsThroughUDisksUnmountingAMountedDiscFirstAndTellsARefusalInPlainWords)
{
    WatchedDrives machine;
    machine.startWatching();
    const QVariantList demo = {QStringLiteral("sr0"), QStringLiteral("LUMBREL_DEMO"), QStringLiteral("optical_dvd"),
                               QStringLiteral("udf")};
    machine.system.control(QStringLiteral("Insert"), demo);
    machine.system.control(QStringLiteral("Mount"), {QStringLiteral("sr0"), QStringLiteral("/media/user/LUMBREL_DEMO")});
    ASSERT_TRUE(machine.drivesBecome({drive("/media/drive0", true, true, "LUMBREL_DEMO", {"/media/user/LUMBREL_DEMO"})}));

    // The spies start after the first insertion, so what was announced for it is not among the
    // words compared at the end.
    QSignalSpy noticed(machine.session.get(), &DiscSession::noticed);
    QSignalSpy failures(machine.session.get(), &DiscSession::failed);
    machine.session->eject();
    // wait() counts only signals sent after it begins, so the outcome of eject() has to arrive
    // through the event loop and not from within the call.
    ASSERT_TRUE(noticed.wait(kWaitMs));
    EXPECT_EQ(noticed.value(0).value(0).toString(), CommandText::discEjected());
    // The exact list is compared: an Eject before the Unmount, or one call more, would fail.
    EXPECT_EQ(machine.system.calls(), (QStringList{QStringLiteral("Unmount sr0"), QStringLiteral("Eject sr0")}));
    EXPECT_TRUE(machine.drivesBecome({drive("/media/drive0")}));

    struct Row {
        const char *error;
        QString text;
    };
    // The error's name chooses the text. All three refusals carry the same message, but only the
    // general Failed passes it on to the user.
    const Row rows[] = {
        {"org.freedesktop.UDisks2.Error.DeviceBusy", CommandText::discInUse()},
        {"org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain", CommandText::ejectNotAllowed()},
        {"org.freedesktop.UDisks2.Error.Failed", CommandText::ejectFailed(QStringLiteral("the drive said no"))},
    };
    machine.system.control(QStringLiteral("Insert"), demo);
    // This time the disc is not mounted, so its list of paths is empty.
    ASSERT_TRUE(machine.drivesBecome({drive("/media/drive0", true, true, "LUMBREL_DEMO")}));
    for (const Row &row : rows) {
        machine.system.control(QStringLiteral("RefuseEjects"), {QString::fromLatin1(row.error), QStringLiteral("the drive said no")});
        // Emptied so that value(0) below is this row's failure and not the one before.
        failures.clear();
        machine.session->eject();
        ASSERT_TRUE(failures.wait(kWaitMs)) << row.error;
        EXPECT_EQ(failures.value(0).value(0).toString(), row.text) << row.error;
        // A refused eject must leave the drive listed with its disc and name as they were.
        EXPECT_EQ(machine.session->drives(), DiscDrives{drive("/media/drive0", true, true, "LUMBREL_DEMO")}) << row.error;
    }
    // The disc inserted again was taken again, and no refused eject was told as done.
    QStringList words;
    for (const QList<QVariant> &signal : noticed)
        words.append(signal.value(0).toString());
    EXPECT_EQ(words, (QStringList{CommandText::discEjected(), CommandText::discInserted(QStringLiteral("LUMBREL_DEMO"))}));
}

TEST(DriveWatch, WithoutUDisksNothingIsWatchedUntilItComes)
{
    WatchedDrives machine(false);
    // Made directly, because startWatching() would wait for watching(), which cannot come true
    // without UDisks.
    machine.watch = std::make_unique<DriveWatch>(machine.system.bus, *machine.session);
    QSignalSpy told(machine.watch.get(), &DriveWatch::drivesTold);
    // The watcher reports even when it finds no service, which tells "looked and found none" apart
    // from "not looked yet".
    ASSERT_TRUE(told.wait(kWaitMs));
    EXPECT_FALSE(machine.watch->watching());
    EXPECT_TRUE(machine.session->drives().isEmpty());

    ASSERT_TRUE(machine.system.startUDisks());
    // The drive is added after the service has appeared, so the watcher may take it from its first
    // look or from a later signal. The waits below accept either.
    machine.system.control(QStringLiteral("AddDrive"), {QStringLiteral("sr0"), QStringLiteral("/media/drive0")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return machine.watch->watching(); }, kWaitMs));
    EXPECT_TRUE(machine.drivesBecome({drive("/media/drive0")}));
}

TEST(IoctlEjector, TellsWhyADriveCannotBeOpenedOrIsNone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An empty ordinary file named like a drive: it can be opened, but it is no optical drive.
    QFile plain(dir.filePath(QStringLiteral("sr9")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    QFile table(dir.filePath(QStringLiteral("cdrom-info")));
    ASSERT_TRUE(table.open(QIODevice::WriteOnly));
    // The line has the form of the kernel's cdrom info table, and closing the file writes it out
    // before an ejector reads it.
    table.write("drive name:\t\tsr9\n");
    table.close();

    struct Row {
        const char *what;
        QString cdromInfo;
        QString device;
        QString refusal;
    };
    // An empty device means the first drive in the table: in the last row the table says sr9,
    // which joined to the directory is the plain file. In the second row sr1 is asked for by path,
    // so sr9 being in the table does not help.
    const Row rows[] = {
        {"no drive in the kernel's table", dir.filePath(QStringLiteral("none")), QString(), CommandText::noDrive()},
        {"a drive named that is not there", table.fileName(), dir.filePath(QStringLiteral("sr1")), CommandText::noDrive()},
        {"a file that is no drive", table.fileName(), plain.fileName(), CommandText::notADrive(plain.fileName())},
        {"the kernel's first drive", table.fileName(), QString(), CommandText::notADrive(plain.fileName())},
    };
    for (const Row &row : rows) {
        IoctlEjector ejector(row.cdromInfo, dir.path());
        // The outer optional tells whether the callback has run, the inner one holds the refusal.
        // A success would arrive as an empty inner value and still end the wait, then differ from
        // the expected text.
        std::optional<std::optional<QString>> outcome;
        ejector.eject(row.device, [&](const std::optional<QString> &refusal) { outcome = refusal; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, kWaitMs)) << row.what;
        EXPECT_EQ(*outcome, row.refusal) << row.what;
    }
}

} // namespace
