/*
 * Tests the media controls offered on the session bus, from the engine's state out to the
 * properties and from calls back to the engine. A test reports a state through the fake host, the
 * session takes it in, and MprisService answers from the session. Calls such as Next queue a
 * command of the window, which runs once events are processed and ends as an entry in the host's
 * command list. So a test sets the state, clears the list, makes its call, settles, and only then
 * compares. The controls hold a name on the bus, so one set of them lives at a time.
 */
#include "FakeEngineHost.h"
#include "FakeKernel.h"
#include "QtPrinters.h"
#include "RecordingMessageBoxes.h"

#include "desktop/DesktopSession.h"
#include "desktop/MprisService.h"
#include "player/VlcDvdPlayer.h"
#include "session/CommandText.h"
#include "session/DiscSession.h"
#include "window/FrmMain.h"

#include <QPushButton>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <utility>

namespace {

using Kind = EngineHost::Command::Kind;
using Phase = EngineState::Phase;
using ::testing::PrintToString;

// One title of 30,000 ms, which the controls give as 30,000,000 microseconds. Its chapters count
// from 0 in the engine's state, so the last of the three is 2. The name and both menus are there
// for the tests of titles and menu states.
std::shared_ptr<const DiscInfo> discOfThreeChapters()
{
    DiscInfo disc;
    disc.titles = {{.chapters = 3, .titleSet = 1, .lengthMs = 30'000}};
    disc.titleSets = {{.hasRootMenu = true}};
    disc.hasTitleMenu = true;
    disc.volumeName = QStringLiteral("FILM");
    return std::make_shared<const DiscInfo>(disc);
}

// An interface's members in introspection data, one line each:
// "method Seek(x)", "signal Seeked(x)", "property Rate d readwrite".
QStringList interfaceMembers(const QString &xml, const QString &interface)
{
    QStringList members;
    QXmlStreamReader reader(xml);
    // True only between the start and end of the wanted interface, so members of the other
    // interfaces in the same description are skipped.
    bool inside = false;
    QString member;
    QString arguments;
    // atEnd() is also true after a parse error, so broken or empty XML ends the loop with the
    // members found so far.
    while (!reader.atEnd()) {
        reader.readNext();
        const QXmlStreamAttributes attributes = reader.attributes();
        const auto name = reader.name();
        // A method or signal is begun at its opening tag, gathers the types of its arguments, and
        // is added at its closing tag. Two arguments of types o and x thus give "method
        // SetPosition(ox)". Taking the gathered types also empties them, or they would run into
        // the next member. A property is complete at its opening tag and is added there.
        if (reader.isStartElement() && name == QLatin1String("interface"))
            inside = attributes.value(QLatin1String("name")) == interface;
        else if (inside && reader.isStartElement() && (name == QLatin1String("method") || name == QLatin1String("signal")))
            member = name.toString() + QLatin1Char(' ') + attributes.value(QLatin1String("name")).toString();
        else if (inside && reader.isStartElement() && name == QLatin1String("arg"))
            arguments += attributes.value(QLatin1String("type")).toString();
        else if (inside && reader.isEndElement() && (name == QLatin1String("method") || name == QLatin1String("signal")))
            members.append(member + QLatin1Char('(') + std::exchange(arguments, QString()) + QLatin1Char(')'));
        else if (inside && reader.isStartElement() && name == QLatin1String("property"))
            members.append(QStringLiteral("property %1 %2 %3")
                               .arg(attributes.value(QLatin1String("name")), attributes.value(QLatin1String("type")),
                                    attributes.value(QLatin1String("access"))));
        else if (reader.isEndElement() && name == QLatin1String("interface"))
            inside = false;
    }
    return members;
}

// A machine of one drive, with a disc in it while driveHoldsDisc says so.
struct OneDrive {
    QTemporaryDir dir;
    // Read anew each time the locator asks, so a test can insert or remove the disc while the
    // session is running.
    bool driveHoldsDisc = true;

    [[nodiscard]] DiscLocator locator()
    {
        // The text is written out at the latest when this object closes on return.
        QFile info(dir.filePath(QStringLiteral("cdrom-info")));
        if (info.open(QIODevice::WriteOnly))
            info.write("drive name:\t\tsr0\n");
        DiscLocator::Sources sources;
        sources.cdromInfoPath = info.fileName();
        sources.mountsPath = dir.filePath(QStringLiteral("no mounts"));
        // Holds a pointer to this object, which must therefore stay in place and outlive the
        // locator. The answer is the same whatever device is asked about.
        sources.driveHoldsDisc = [this](const QString &) { return driveHoldsDisc; };
        return DiscLocator(sources);
    }
};

// The window's process as the program puts it together, over an engine
// that a test speaks for, with the media controls on the test's session bus.
struct MediaControls {
    // The session takes the host and a locator from the drive, so both are declared before it:
    // members are built in the order of declaration, not in the order written here.
    explicit MediaControls(const QString &discPath = QString()) : session(host, discPath, drive.locator()) {}

    OneDrive drive;
    FakeEngineHost host;
    DiscSession session;
    RecordingMessageBoxes boxes;
    FakeKernel kernel;
    std::unique_ptr<FrmMain> window =
        std::make_unique<FrmMain>(std::make_unique<VlcDvdPlayer>(session), session, boxes, kernel);
    // Declared last because it uses the window, its commands and the session, and so is destroyed
    // before them. Its second connection was never opened, which keeps the drives of the machine
    // running the tests out of reach.
    std::unique_ptr<DesktopSession> desktop =
        std::make_unique<DesktopSession>(QDBusConnection::sessionBus(), QDBusConnection(QStringLiteral("none")), session,
                                         window->commands(), *window);

    // Follows the pointer without a check. It is null where there is no session bus, so tests
    // assert it first.
    [[nodiscard]] MprisService &mpris() const { return *desktop->mpris(); }

    void at(Phase phase, int title, int chapter, double rate = 1.0)
    {
        // A session that is still idle is told to play before the engine reports anything else, as
        // in the program. What that asked of the engine is cleared, so a test sees only the
        // commands of its own calls.
        if (session.state().phase == Phase::Idle && phase != Phase::Idle) {
            session.play();
            host.commands.clear();
        }
        // Built afresh on each call, so fields not set below return to their defaults and nothing
        // carries over from the state before.
        EngineState state;
        state.phase = phase;
        state.title = title;
        state.chapter = chapter;
        state.titleSet = 1;
        state.rate = rate;
        // Follows from the sign of the rate: -3.0 is a rewind, 3.0 a fast forward.
        state.rewinding = rate < 0;
        state.disc = discOfThreeChapters();
        host.report(state);
    }

    // The commands the controls have queued, run.
    void settle() { QCoreApplication::processEvents(); }
};

TEST(MprisService, TellsWhatThePlayerCanDoInEachState)
{
    struct Row {
        const char *what;
        Phase phase;
        int title;
        int chapter;
        const char *status;
        bool canGoNext;
        bool canGoPrevious;
        bool canPause;
        const char *track;
        bool canSeek;
    };
    // Title 0 with chapter -1 is the disc's menu, which can be paused but has no chapters to step
    // through and no position to seek. Chapter 2 is the last of three, so Next is off there, while
    // Previous stays on even in chapter 0. Stopped names no track although the state still carries
    // title 1.
    const Row rows[] = {
        {"nothing played", Phase::Idle, -1, -1, "Stopped", false, false, false, "/org/mpris/MediaPlayer2/TrackList/NoTrack", false},
        {"the disc's menu", Phase::Playing, 0, -1, "Playing", false, false, true, "/org/lumbrel/Lumbrel/Menu", false},
        {"first chapter", Phase::Playing, 1, 0, "Playing", true, true, true, "/org/lumbrel/Lumbrel/Title1", true},
        {"last chapter", Phase::Playing, 1, 2, "Playing", false, true, true, "/org/lumbrel/Lumbrel/Title1", true},
        {"paused", Phase::Paused, 1, 1, "Paused", true, true, true, "/org/lumbrel/Lumbrel/Title1", true},
        {"stopped", Phase::Stopped, 1, 1, "Stopped", false, false, false, "/org/mpris/MediaPlayer2/TrackList/NoTrack", false},
    };
    for (const Row &row : rows) {
        // Made anew for each row, so that no row depends on the one before, and gone at the end of
        // the pass, which frees the bus name.
        MediaControls controls;
        ASSERT_NE(controls.desktop->mpris(), nullptr) << "no session bus";
        controls.at(row.phase, row.title, row.chapter);
        MprisService &mpris = controls.mpris();
        EXPECT_EQ(mpris.playbackStatus(), QLatin1String(row.status)) << row.what;
        EXPECT_EQ(mpris.canGoNext(), row.canGoNext) << row.what;
        EXPECT_EQ(mpris.canGoPrevious(), row.canGoPrevious) << row.what;
        EXPECT_EQ(mpris.canPause(), row.canPause) << row.what;
        EXPECT_EQ(mpris.canSeek(), row.canSeek) << row.what;
        EXPECT_EQ(mpris.metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
                  QLatin1String(row.track))
            << row.what;
    }
}

TEST(MprisService, ControlsRunTheWindowsCommandsThroughTheSession)
{
    MediaControls controls;
    ASSERT_NE(controls.desktop->mpris(), nullptr) << "no session bus";
    // With nothing played yet, PlayPause acts as Play and the engine is asked to open the disc.
    controls.mpris().PlayPause();
    // The call has only queued its command. Without this the host's list would still be empty.
    controls.settle();
    EXPECT_EQ(controls.host.kinds(), (QList<Kind>{Kind::Open}));

    controls.host.commands.clear();
    controls.at(Phase::Playing, 1, 0);
    // Two calls before one settle() check that the commands also run in the order they were made.
    controls.mpris().Next();
    controls.mpris().PlayPause();
    controls.settle();
    ASSERT_EQ(controls.host.kinds(), (QList<Kind>{Kind::PlayChapter, Kind::Pause}));
    // Counted from 0: Next in chapter 0 asks for chapter 1.
    EXPECT_EQ(controls.host.commands[0].chapter, 1);

    controls.host.commands.clear();
    // The same PlayPause that paused above now has to resume, since the reported phase decides
    // which it is.
    controls.at(Phase::Paused, 1, 1);
    controls.mpris().PlayPause();
    controls.mpris().Previous();
    controls.mpris().Stop();
    controls.settle();
    ASSERT_EQ(controls.host.kinds(), (QList<Kind>{Kind::Resume, Kind::PlayChapter, Kind::Stop}));
    // Previous from chapter 1 goes to chapter 0.
    EXPECT_EQ(controls.host.commands[1].chapter, 0);
    EXPECT_TRUE(controls.boxes.boxes.isEmpty());
}

TEST(MprisService, SeekAndSetPositionJumpAsTheKeysDoAndRateWritesSetTheSpeed)
{
    // The track id the controls give to title 1. SetPosition has to name the current track, or it
    // is ignored.
    const QDBusObjectPath title(QStringLiteral("/org/lumbrel/Lumbrel/Title1"));
    struct Row {
        const char *what;
        Phase phase;
        int title;
        double rate; // of the state
        std::function<void(MprisService &)> call;
        // An empty list means that the call must ask nothing of the engine.
        QList<Kind> asked;
        qint64 timeMs = 0;  // of a Seek asked
        // The size of the speed without its sign, since the kind of command tells the direction.
        // 0.0 leaves it unchecked.
        double speed = 0.0; // of trick play asked
    };
    // The calls take microseconds, the engine milliseconds, and every row starts at 5,000 ms. Seek
    // by 10,000,000 gives 5,000 + 10,000 = 15,000; back by 60 seconds would be -55,000 and is held
    // at 0. SetPosition is absolute and is not held to the range: -1 and 30,000,001, one
    // microsecond past the end, are ignored. Rates out of range are ignored too, 0 pauses, and 1
    // resumes only from a pause or from trick play.
    const Row rows[] = {
        {"Seek on", Phase::Playing, 1, 1.0, [](MprisService &m) { m.Seek(10'000'000); }, {Kind::Seek}, 15'000},
        {"Seek back past the start", Phase::Paused, 1, 1.0, [](MprisService &m) { m.Seek(-60'000'000); }, {Kind::Seek}, 0},
        {"Seek in fast forward", Phase::Playing, 1, 3.0, [](MprisService &m) { m.Seek(1'000'000); }, {}},
        {"Seek in a rewind", Phase::Playing, 1, -3.0, [](MprisService &m) { m.Seek(1'000'000); }, {}},
        {"SetPosition", Phase::Playing, 1, 1.0, [&](MprisService &m) { m.SetPosition(title, 25'000'000); }, {Kind::Seek}, 25'000},
        {"Seek in the menu", Phase::Playing, 0, 1.0, [](MprisService &m) { m.Seek(10'000'000); }, {}},
        {"Seek stopped", Phase::Stopped, 1, 1.0, [](MprisService &m) { m.Seek(10'000'000); }, {}},
        {"SetPosition of another track", Phase::Playing, 1, 1.0,
         [](MprisService &m) { m.SetPosition(QDBusObjectPath(QStringLiteral("/org/lumbrel/Lumbrel/Title2")), 1'000'000); }, {}},
        {"SetPosition before the start", Phase::Playing, 1, 1.0, [&](MprisService &m) { m.SetPosition(title, -1); }, {}},
        {"SetPosition past the end", Phase::Playing, 1, 1.0, [&](MprisService &m) { m.SetPosition(title, 30'000'001); }, {}},
        {"Rate 3", Phase::Playing, 1, 1.0, [](MprisService &m) { m.setRate(3.0); }, {Kind::PlayForwards}, 0, 3.0},
        {"Rate -3", Phase::Playing, 1, 1.0, [](MprisService &m) { m.setRate(-3.0); }, {Kind::PlayBackwards}, 0, 3.0},
        {"Rate 1 in fast forward", Phase::Playing, 1, 3.0, [](MprisService &m) { m.setRate(1.0); }, {Kind::Resume}},
        {"Rate 1 paused", Phase::Paused, 1, 1.0, [](MprisService &m) { m.setRate(1.0); }, {Kind::Resume}},
        {"Rate 1 playing", Phase::Playing, 1, 1.0, [](MprisService &m) { m.setRate(1.0); }, {}},
        {"Rate 1 stopped", Phase::Stopped, 1, 1.0, [](MprisService &m) { m.setRate(1.0); }, {}},
        {"Rate 0", Phase::Playing, 1, 1.0, [](MprisService &m) { m.setRate(0.0); }, {Kind::Pause}},
        {"Rate beyond the maximum", Phase::Playing, 1, 1.0, [](MprisService &m) { m.setRate(4.0); }, {}},
        {"Rate below the minimum", Phase::Playing, 1, 1.0, [](MprisService &m) { m.setRate(-8.0); }, {}},
        {"Rate 3 in the menu", Phase::Playing, 0, 1.0, [](MprisService &m) { m.setRate(3.0); }, {}},
    };
    for (const Row &row : rows) {
        MediaControls controls;
        ASSERT_NE(controls.desktop->mpris(), nullptr) << "no session bus";
        controls.at(row.phase, row.title, 0, row.rate);
        // Comes after the state, so that the position runs on from 5,000 ms at the rate just set.
        controls.host.reportTime(0, 1, 0, 5'000);
        // Whatever setting the state has asked of the engine must not count as the row's answer.
        controls.host.commands.clear();
        row.call(controls.mpris());
        controls.settle();
        EXPECT_EQ(controls.host.kinds(), row.asked) << row.what;
        if (row.asked == QList<Kind>{Kind::Seek}) {
            // From the picture's moment, which runs on while playing.
            EXPECT_GE(controls.host.commands[0].timeMs, row.timeMs) << row.what;
            // While playing, real time passes between the report and the call, so the target may
            // lie up to 100 ms later: 15,000 to 15,100 for the first row.
            EXPECT_LE(controls.host.commands[0].timeMs, row.timeMs + 100) << row.what;
        }
        // The list is empty if the expected command did not come. That has been reported above,
        // and indexing it here would end the run.
        if (row.speed != 0.0 && !controls.host.commands.isEmpty()) {
            EXPECT_EQ(controls.host.commands[0].speed, row.speed) << row.what;
        }
        // A request from the bus that cannot be met stays silent; message boxes are for the
        // window's own buttons.
        EXPECT_TRUE(controls.boxes.boxes.isEmpty()) << row.what;
    }
}

TEST(MprisService, CallsThePlayerCannotTakeNowHaveNoEffectAndShowNoBox)
{
    struct Row {
        const char *what;
        Phase phase;
        int title;
        int chapter;
        // A pointer to a member function without arguments, so one loop can make any of the calls.
        void (MprisService::*call)();
    };
    // Each row is a call that the controls' own can-properties rule out in that state. Previous in
    // the first chapter is missing because it is allowed there.
    const Row rows[] = {
        {"Next before any disc", Phase::Idle, -1, -1, &MprisService::Next},
        {"Previous before any disc", Phase::Idle, -1, -1, &MprisService::Previous},
        {"Pause before any disc", Phase::Idle, -1, -1, &MprisService::Pause},
        {"Next in the disc's menu", Phase::Playing, 0, -1, &MprisService::Next},
        {"Previous in the disc's menu", Phase::Playing, 0, -1, &MprisService::Previous},
        {"Next in the last chapter", Phase::Playing, 1, 2, &MprisService::Next},
        {"Pause when stopped", Phase::Stopped, 1, 1, &MprisService::Pause},
        {"Next when stopped", Phase::Stopped, 1, 1, &MprisService::Next},
    };
    for (const Row &row : rows) {
        MediaControls controls;
        ASSERT_NE(controls.desktop->mpris(), nullptr) << "no session bus";
        controls.at(row.phase, row.title, row.chapter);
        controls.host.commands.clear();
        (controls.mpris().*row.call)();
        controls.settle();
        EXPECT_TRUE(controls.host.commands.isEmpty()) << row.what;
        EXPECT_TRUE(controls.boxes.boxes.isEmpty()) << row.what;
    }

    // The window's own button, asked the same, still says why not.
    MediaControls controls;
    controls.at(Phase::Playing, 0, -1);
    // The button is found by its object name, so renaming it in the window breaks this test. The
    // click runs its handler at once, so no settle() is needed.
    controls.window->findChild<QPushButton *>(QStringLiteral("cmdPlayer_4"))->click();
    // Must hold before the box is read by index below.
    ASSERT_EQ(controls.boxes.boxes.size(), 1);
    EXPECT_EQ(controls.boxes.boxes[0].text, CommandText::chapterInMenu());
}

TEST(MprisService, ThePositionIsThePicturesTimeRunOnAtTheRate)
{
    MediaControls controls;
    ASSERT_NE(controls.desktop->mpris(), nullptr) << "no session bus";
    MprisService &mpris = controls.mpris();
    controls.at(Phase::Playing, 1, 0);
    // Playing, but no time has been reported yet, so there is nothing to run on from.
    EXPECT_EQ(mpris.positionMicroseconds(), 0);

    // To the microsecond, from the millisecond the picture was at.
    QElapsedTimer since;
    // Started before the report, so it has run at least as long as the position and can serve as
    // its upper bound.
    since.start();
    controls.host.reportTime(0x00030000, 1, 0, 3537);
    const qint64 playing = mpris.positionMicroseconds();
    EXPECT_GE(playing, 3'537'000);
    // elapsed() cuts off parts of a millisecond, hence one more. With 2 ms elapsed the bound is
    // 3,537,000 + 3,000.
    EXPECT_LE(playing, 3'537'000 + (since.elapsed() + 1) * 1000);
    EXPECT_EQ(controls.mpris().metadata().value(QStringLiteral("mpris:length")).toLongLong(), 30'000'000);

    // Paused, it holds.
    controls.at(Phase::Paused, 1, 0);
    // No new time comes with the pause. The position stays where running on had brought it, at or
    // after the last report.
    const qint64 paused = mpris.positionMicroseconds();
    EXPECT_GE(paused, 3'537'000);
    QElapsedTimer held;
    held.start();
    // Lets real time pass with events running; a position still tied to the clock would have moved
    // by 30 ms or more.
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.elapsed() >= 30; }));
    EXPECT_EQ(mpris.positionMicroseconds(), paused);

    // Three times as fast forwards, three times as fast back.
    for (const double rate : {3.0, -3.0}) {
        controls.at(Phase::Playing, 1, 1, rate);
        EXPECT_EQ(mpris.rate(), rate);
        // Each second is reported as the picture reaches it: its start
        // forwards, its end backwards.
        const qint64 reported = rate > 0 ? 15'000 : 15'999;
        controls.host.reportTime(0x000f0000, 1, 1, reported);
        QElapsedTimer running;
        // Started after the report, so the position has been running at least this long and the
        // lower bound below holds.
        running.start();
        ASSERT_TRUE(QTest::qWaitFor([&] { return running.elapsed() >= 40; }));
        // In microseconds, and negative in a rewind.
        const qint64 moved = mpris.positionMicroseconds() - reported * 1000;
        // Dividing by the rate turns it back into real time, positive both ways: 40 ms at -3 moves
        // the position by -120,000, and -120,000 / -3 is 40,000.
        EXPECT_GE(moved / rate, 40'000) << rate;
        EXPECT_LE(moved / rate, (running.elapsed() + 1) * 1000) << rate;
    }
    // The limits have to take in the speeds the player itself uses, or it would announce a rate
    // outside its own range.
    EXPECT_LE(mpris.minimumRate(), -3.0);
    EXPECT_GE(mpris.maximumRate(), 3.0);

    // The menus have no position, and their rate is the normal one.
    controls.at(Phase::Playing, 0, -1);
    // The title's last position must not linger once the menu is shown.
    EXPECT_EQ(mpris.positionMicroseconds(), 0);
    EXPECT_EQ(mpris.rate(), 1.0);
}

TEST(MprisService, JumpsOfThePositionAreSeekedAndThePaceIsAnnounced)
{
    MediaControls controls;
    ASSERT_NE(controls.desktop->mpris(), nullptr) << "no session bus";
    // Set up before the first state, so that the signal for the title's first time is caught too.
    QSignalSpy seeked(&controls.mpris(), &MprisService::Seeked);
    controls.at(Phase::Playing, 1, 0);
    // The last argument marks a time that does not follow on from the one before. The two reports
    // without it are ordinary progress and must send no signal, which leaves two out of four.
    controls.host.reportTime(0x00000000, 1, 0, 0, true); // the title's first time
    controls.host.reportTime(0x00010000, 1, 0, 1000);
    controls.host.reportTime(0x00020000, 1, 0, 2000);
    controls.host.reportTime(0x000a0000, 1, 1, 10'004, true); // the next chapter
    ASSERT_EQ(seeked.count(), 2);
    // The signal carries the position when it is sent, which may have run on a little from the
    // reported time, hence a margin of under 100 ms here and for the next jump.
    EXPECT_LT(seeked[0][0].toLongLong(), 100'000);
    EXPECT_GE(seeked[1][0].toLongLong(), 10'004'000);
    EXPECT_LT(seeked[1][0].toLongLong(), 10'100'000);

    // A rewind steps back three times a second, each step a jump: told as it
    // starts and where it ends, twice for each rewind.
    for (int rewind = 0; rewind < 2; ++rewind) {
        seeked.clear();
        controls.at(Phase::Playing, 1, 1, -3.0);
        // Reports 9000, 8000 and 7000 ms, each marked as a jump. Only the first may send a signal,
        // or players would be flooded during a rewind.
        for (qint64 ms = 9000; ms > 6000; ms -= 1000)
            controls.host.reportTime(0, 1, 0, ms, true);
        ASSERT_EQ(seeked.count(), 1) << rewind;
        EXPECT_EQ(seeked[0][0].toLongLong(), 9'000'000);
        controls.at(Phase::Playing, 1, 0, 1.0);
        // The first time after the rewind tells players where it ended. The ordinary 7500 after it
        // adds nothing, so the count stops at two.
        controls.host.reportTime(0, 1, 0, 6500, true);
        controls.host.reportTime(0, 1, 0, 7500);
        // The second pass repeats this to show that the end of a rewind resets what held its
        // signals back.
        ASSERT_EQ(seeked.count(), 2) << rewind;
        EXPECT_GE(seeked[1][0].toLongLong(), 6'500'000);
        EXPECT_LT(seeked[1][0].toLongLong(), 6'600'000);
    }

    // The bus's own description of the interface has the signal, and the rate
    // as a property that changes are told of.
    const QDBusMessage introspection = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        controls.mpris().busName(), QLatin1String(MprisService::kPath),
        QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect")));
    ASSERT_EQ(introspection.type(), QDBusMessage::ReplyMessage) << introspection.errorMessage().toStdString();
    // A reply without arguments gives an empty text and so no members, which fails the checks
    // below with an empty list printed.
    const QStringList members = interfaceMembers(introspection.arguments().value(0).toString(),
                                                 QLatin1String(MprisService::kPlayerInterface));
    // The letters are D-Bus types: x is a 64-bit integer, d a double.
    EXPECT_TRUE(members.contains(QStringLiteral("signal Seeked(x)"))) << PrintToString(members);
    EXPECT_TRUE(members.contains(QStringLiteral("property Rate d readwrite"))) << PrintToString(members);
    // Read only as a property: a player changes the position by calling Seek or SetPosition.
    EXPECT_TRUE(members.contains(QStringLiteral("property Position x read"))) << PrintToString(members);
    EXPECT_TRUE(members.contains(QStringLiteral("method Next()"))) << PrintToString(members);
}

TEST(MprisService, TheTitleIsTheDiscsNameAndWhereItIs)
{
    MediaControls controls;
    ASSERT_NE(controls.desktop->mpris(), nullptr) << "no session bus";
    // Fetches the metadata on each call, so it shows the state last reported.
    const auto title = [&controls] {
        return controls.mpris().metadata().value(QStringLiteral("xesam:title")).toString();
    };
    // Before anything is played the key itself is absent, not present with an empty text.
    EXPECT_FALSE(controls.mpris().metadata().contains(QStringLiteral("xesam:title")));
    controls.at(Phase::Playing, 0, -1);
    EXPECT_EQ(title(), QStringLiteral("FILM — メニュー"));
    // Shown counting from 1 where the state counts from 0, so chapter 2 reads as 3.
    controls.at(Phase::Playing, 1, 2);
    EXPECT_EQ(title(), QStringLiteral("FILM — タイトル 1 チャプター 3"));
    controls.at(Phase::Paused, 1, 0);
    EXPECT_EQ(title(), QStringLiteral("FILM — タイトル 1 チャプター 1"));

    // A disc without a name: where it is, alone.
    DiscInfo nameless = *discOfThreeChapters();
    // The shared disc is const, so the name is cleared in a copy.
    nameless.volumeName.clear();
    // Starts from the current state, so that only the disc differs: still paused in title 1,
    // chapter 0.
    EngineState state = controls.session.state();
    state.disc = std::make_shared<const DiscInfo>(nameless);
    controls.host.report(state);
    // The dash that joined the name to the place has to go with the name.
    EXPECT_EQ(title(), QStringLiteral("タイトル 1 チャプター 1"));
}

TEST(MprisService, WhereThereIsNoDiscPlayCannotBeTakenAndDoesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Row {
        const char *what;
        QString disc; // named on the command line
        bool driveHoldsDisc;
        bool canPlay;
    };
    // A path named at the start decides by itself: a missing one cannot be played even with a disc
    // in the drive, and an existing folder can with the drive empty. The drive counts only when no
    // path is given.
    const Row rows[] = {
        {"an empty drive", QString(), false, false},
        {"a disc in the drive", QString(), true, true},
        {"a path that does not exist", dir.filePath(QStringLiteral("gone.iso")), true, false},
        {"a folder that exists", dir.path(), false, true},
    };
    for (const Row &row : rows) {
        // Each call gets a fresh, idle session, in which PlayPause has to behave as Play does.
        for (void (MprisService::*call)() : {&MprisService::Play, &MprisService::PlayPause}) {
            MediaControls controls(row.disc);
            ASSERT_NE(controls.desktop->mpris(), nullptr) << "no session bus";
            // Set after the controls are built, which works because the locator asks for it each
            // time.
            controls.drive.driveHoldsDisc = row.driveHoldsDisc;
            EXPECT_EQ(controls.mpris().canPlay(), row.canPlay) << row.what;
            (controls.mpris().*call)();
            controls.settle();
            // Exactly one Open where Play is offered and none where it is not, so what canPlay()
            // says and what the call does cannot drift apart.
            EXPECT_EQ(controls.host.kinds().count(Kind::Open), row.canPlay ? 1 : 0) << row.what;
            EXPECT_TRUE(controls.boxes.boxes.isEmpty()) << row.what;
        }
    }

    // A disc put in the drive: Play is offered again.
    auto controls = std::make_unique<MediaControls>();
    ASSERT_NE(controls->desktop->mpris(), nullptr) << "no session bus";
    controls->drive.driveHoldsDisc = false;
    // canPlay() looks at the drive on each read, so no report from the engine is needed for the
    // change to show.
    EXPECT_FALSE(controls->mpris().canPlay());
    controls->drive.driveHoldsDisc = true;
    EXPECT_TRUE(controls->mpris().canPlay());
    // While a disc plays, Play has one.
    controls->drive.driveHoldsDisc = false;
    // The drive answers no, but a disc that is playing is enough for Play to be offered.
    controls->at(Phase::Playing, 0, -1);
    EXPECT_TRUE(controls->mpris().canPlay());
    // Once stopped, the answer depends on the drive again.
    controls->at(Phase::Stopped, 0, -1);
    EXPECT_FALSE(controls->mpris().canPlay());
    controls.reset(); // one player on the bus at a time

    // The window's own button still says that there is no disc.
    MediaControls window;
    window.drive.driveHoldsDisc = false;
    window.window->findChild<QPushButton *>(QStringLiteral("cmdPlayer_0"))->click();
    // The button asks the engine to open without first looking for a disc, unlike Play from the
    // bus, which asks nothing when there is none.
    EXPECT_EQ(window.host.kinds(), (QList<Kind>{Kind::Open}));
}

TEST(MprisService, TheVolumeIsTheSessionsAsHeardAndSettingItIsBounded)
{
    MediaControls controls;
    ASSERT_NE(controls.desktop->mpris(), nullptr) << "no session bus";
    MprisService &mpris = controls.mpris();
    EXPECT_DOUBLE_EQ(mpris.volume(), 1.0);
    struct Row {
        double asked;
        int volume; // of the session, and the engine asked for it
        double heard;
    };
    // The session keeps whole percents, so 0.333 becomes 33 and is heard as 0.33. Values outside 0
    // to 1 are held to the nearest end: 1.7 gives 100 and -0.25 gives 0.
    const Row rows[] = {
        {0.5, 50, 0.5}, {0.333, 33, 0.33}, {1.7, 100, 1.0}, {-0.25, 0, 0.0}, {0.0, 0, 0.0}, {0.8, 80, 0.8},
    };
    for (const Row &row : rows) {
        mpris.setVolume(row.asked);
        EXPECT_EQ(controls.session.state().volume, row.volume) << row.asked;
        EXPECT_DOUBLE_EQ(mpris.volume(), row.heard) << row.asked;
        // Read without settle(): setting the volume reaches the engine within the call, not by way
        // of a queued command.
        EXPECT_EQ(controls.host.commands.last().kind, Kind::SetVolume) << row.asked;
        EXPECT_EQ(controls.host.commands.last().volume, row.volume) << row.asked;
    }
    // Not a number: nothing changes.
    const qsizetype asked = controls.host.commands.size();
    // NaN compares false with everything, so limiting to a range would not catch it and it has to
    // be turned away on its own.
    mpris.setVolume(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(controls.host.commands.size(), asked);
    // Still the value set by the last row.
    EXPECT_DOUBLE_EQ(mpris.volume(), 0.8);

    // Muted from the window: silence, and a volume set ends the mute.
    controls.session.setMuted(true);
    // The property tells what is heard, so a mute reads as 0 whatever volume was set before.
    EXPECT_DOUBLE_EQ(mpris.volume(), 0.0);
    mpris.setVolume(0.6);
    EXPECT_FALSE(controls.session.state().muted);
    EXPECT_DOUBLE_EQ(mpris.volume(), 0.6);
    EXPECT_TRUE(controls.boxes.boxes.isEmpty());
}

} // namespace
