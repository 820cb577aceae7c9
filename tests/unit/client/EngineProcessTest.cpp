/*
 * Runs EngineProcess against small helper scripts written to a temporary directory, and watches
 * what it reports through its failed and stateChanged signals. The scripts speak the real framing:
 * a four-byte big-endian length, then a body whose first byte is the kind. Starts, replies and
 * endings arrive through the event loop, so the tests wait on signal spies or poll a file that the
 * script writes. ProcessProgress and the failure texts, on which the reports rest, are tested
 * directly as well.
 */
#include "QtPrinters.h"

#include "protocol/EngineProtocol.h"
#include "client/HelperFailureText.h"
#include "client/EngineProcess.h"
#include "client/ProcessProgress.h"

#include <QFile>
#include <QProcess>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// A stand-in for the helper: a shell script that says the given bytes (as
// printf escapes) and then listens on, as a live helper would.
QString fakeHelper(const QTemporaryDir &dir, const QString &name, const QString &says)
{
    // The bytes land inside a single-quoted printf format, so callers pass them as octal escapes.
    // Replacing the shell with cat keeps the helper alive until its input closes.
    const QString path = dir.filePath(name);
    QFile script(path);
    EXPECT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\nprintf '%1'\nexec cat >/dev/null\n").arg(says).toUtf8());
    // Closing writes out the buffered text, and Linux refuses to execute a file that is still open
    // for writing.
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

TEST(EngineProcess, RefusesAHelperOfAnotherVersionOrOneThatSpeaksNonsenseAndCarriesOn)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Row {
        const char *what;
        QString says;
        QString expected;
    };
    // The numbers are octal: \003\347 is 3 * 256 + 231 = 999. In the second row the version fills
    // just the last byte of its four, and the frame after it has length 1 and kind 127. In the
    // third, \015 announces 13 bytes: kind 2 and three four-byte numbers.
    const Row rows[] = {
        // A greeting of version 999: length 5, kind 0, the version.
        {"another version", QStringLiteral("\\000\\000\\000\\005\\000\\000\\000\\003\\347"), HelperFailureText::engineOtherVersion()},
        // A greeting of this version, then an event of a kind no build has.
        {"an unknown event",
         QStringLiteral("\\000\\000\\000\\005\\000\\000\\000\\000\\%1\\000\\000\\000\\001\\177")
             .arg(EngineProtocol::kVersion, 3, 8, QLatin1Char('0')),
         HelperFailureText::engineProtocolError()},
        // Time before any greeting.
        {"no greeting", QStringLiteral("\\000\\000\\000\\015\\002\\000\\000\\000\\000\\000\\000\\000\\001\\000\\000\\000\\000"),
         HelperFailureText::engineProtocolError()},
    };
    for (const Row &row : rows) {
        // The row's description doubles as the script's file name, with spaces turned into dashes,
        // so each row gets a script of its own.
        EngineProcess engine(fakeHelper(dir, QString::fromLatin1(row.what).replace(' ', '-'), row.says), {});
        QSignalSpy failures(&engine, &EngineHost::failed);
        QSignalSpy states(&engine, &EngineHost::stateChanged);
        engine.open(QString());
        ASSERT_TRUE(failures.wait(5000)) << row.what;
        // Taking the entry out empties the spy, so the size of 1 expected after the second open
        // counts that helper's failure alone.
        EXPECT_EQ(failures.takeFirst().at(0).toString(), row.expected) << row.what;
        ASSERT_FALSE(states.isEmpty()) << row.what;
        // A failure must also leave the session in a stopped state, or the window would go on
        // showing a disc as playing.
        EXPECT_EQ(states.last().at(0).value<EngineState>().phase, EngineState::Phase::Stopped) << row.what;

        // The window carries on: the next disc starts a new helper (once the
        // refused one has gone), which is refused the same way, once.
        engine.open(QString());
        EXPECT_TRUE(failures.wait(5000)) << row.what;
        EXPECT_EQ(failures.size(), 1) << row.what;
    }
}

TEST(EngineProcess, AHelperThatStopsAnsweringIsEndedAndReportedAndTheNextDiscStartsANewOne)
{
    // It greets, then takes every command and never answers a ping again, as a
    // helper whose main thread is held by the DVD library does. Each start
    // leaves a line in a file.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString starts = dir.filePath(QStringLiteral("starts"));
    const QString path = dir.filePath(QStringLiteral("stuck"));
    QFile script(path);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The >> appends, so the number of lines in the file equals the number of starts. Once cat has
    // taken over, the process merely waits for input and uses no processor time, which makes it
    // the stuck case and not the busy one.
    script.write(QStringLiteral("#!/bin/sh\necho started >>'%1'\nprintf '\\000\\000\\000\\005\\000\\000\\000\\000\\%2'\n"
                                "exec cat >/dev/null\n")
                     .arg(starts)
                     .arg(EngineProtocol::kVersion, 3, 8, QLatin1Char('0'))
                     .toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Until the first helper has run there is no file, which counts as no starts.
    const auto startCount = [&] {
        QFile file(starts);
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    };

    EngineProcess engine(path, {});
    QSignalSpy failures(&engine, &EngineHost::failed);
    QSignalSpy states(&engine, &EngineHost::stateChanged);
    QElapsedTimer clock;
    clock.start();
    engine.open(QString());
    // The extra 5 seconds leave room for starting the script and for the watchdog's own rhythm.
    ASSERT_TRUE(failures.wait(EngineProcess::kUnansweredLimitMs + 5000));
    // The clock started before the helper did, so a shorter time would mean that the helper was
    // given up too early.
    EXPECT_GE(clock.elapsed(), EngineProcess::kUnansweredLimitMs);
    EXPECT_EQ(failures.takeFirst().at(0).toString(), HelperFailureText::engineNotAnswering());
    ASSERT_FALSE(states.isEmpty());
    EXPECT_EQ(states.last().at(0).value<EngineState>().phase, EngineState::Phase::Stopped);
    EXPECT_EQ(startCount(), 1);

    engine.open(QString());
    // The new helper starts asynchronously, so the file is polled until its second line appears.
    EXPECT_TRUE(QTest::qWaitFor([&] { return startCount() == 2; }, 5000));
    // Ending the stuck helper must not be reported a second time as a crash or an exit.
    EXPECT_TRUE(failures.isEmpty());
}

} // namespace

namespace {

// A helper that keeps quiet while it works (a slow machine, a long call into
// libVLC) is not taken for stuck, up to a limit; one that waits on itself is.
TEST(EngineProcess, AHelperThatIsBusyButQuietIsGivenLongerThanOneThatIsStuck)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // It greets, then works without a word for the given seconds (for good
    // when none), then answers every ping.
    const auto helper = [&](const QString &name, const QString &busySeconds) {
        const QString path = dir.filePath(name);
        QFile script(path);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        // The loop spins without sleeping on purpose: processor time is what sets a busy helper
        // apart from a stuck one. Pings sent meanwhile wait in the pipe and are answered once the
        // loop ends. The kinds and the version are filled in from the protocol's own constants, so
        // the script follows changes to them.
        script.write(QStringLiteral(R"(#!/usr/bin/env python3
import struct, sys, time
out = sys.stdout.buffer
def frame(body):
    out.write(struct.pack('>I', len(body)) + body)
    out.flush()
frame(bytes([%1]) + struct.pack('>I', %2))
end = time.monotonic() + %3
while time.monotonic() < end:
    pass
while True:
    header = sys.stdin.buffer.read(4)
    if len(header) < 4:
        break
    body = sys.stdin.buffer.read(struct.unpack('>I', header)[0])
    if body[0] == %4:
        frame(bytes([%5]))
)")
                         .arg(static_cast<int>(EngineProtocol::Event::Kind::Hello))
                         .arg(EngineProtocol::kVersion)
                         .arg(busySeconds)
                         .arg(static_cast<int>(EngineProtocol::Command::Kind::Ping))
                         .arg(static_cast<int>(EngineProtocol::Event::Kind::Pong))
                         .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    };
    // The busy time of 3.5 seconds used below must stay between these two limits, and far enough
    // from both to allow for a slow machine.
    constexpr EngineProcess::WatchdogLimits kLimits{.stuckMs = 2000, .busyMs = 6000};

    // Busy past the limit for a stuck helper, well within the one for a busy
    // one: it lives on, and is heard again.
    {
        EngineProcess engine(helper(QStringLiteral("slow"), QStringLiteral("3.5")), {});
        engine.setWatchdogLimits(kLimits);
        QSignalSpy failures(&engine, &EngineHost::failed);
        engine.prepare();
        // Waits 5 seconds: past the 3.5 of work, so the helper is answering again, yet short of
        // the 6 at which a busy one is ended. A false result means that no failure came.
        EXPECT_FALSE(failures.wait(kLimits.busyMs - 1000));
        EXPECT_TRUE(engine.isRunning());
        engine.open(QString());
        // Another full stuck limit plus one ping interval with a disc open shows that the late
        // answers were accepted and the watchdog started afresh.
        EXPECT_FALSE(failures.wait(kLimits.stuckMs + EngineProcess::kPingIntervalMs));
        EXPECT_TRUE(engine.isRunning());
    }
    // Busy for good: ended once the longer limit is reached, not before.
    {
        EngineProcess engine(helper(QStringLiteral("spinning"), QStringLiteral("float('inf')")), {});
        engine.setWatchdogLimits(kLimits);
        QSignalSpy failures(&engine, &EngineHost::failed);
        QElapsedTimer clock;
        clock.start();
        engine.prepare();
        ASSERT_TRUE(failures.wait(kLimits.busyMs + 5000));
        // Ending it at the stuck limit of 2 seconds would also produce a failure; the elapsed time
        // tells the two apart.
        EXPECT_GE(clock.elapsed(), kLimits.busyMs);
        EXPECT_EQ(failures.takeFirst().at(0).toString(), HelperFailureText::engineNotAnswering());
    }
}

TEST(ProcessProgress, TellsAProcessAtWorkFromOneThatWaits)
{
    struct Row {
        const char *what;
        QString command;
        bool gettingOn;
    };
    // Both commands do their waiting or working in the very process whose id is sampled. With
    // exec, sleep takes the shell's place, and the loop uses shell builtins, so its processor time
    // is not spent in children.
    const Row rows[] = {
        {"waiting", QStringLiteral("exec sleep 30"), false},
        {"working", QStringLiteral("while :; do :; done"), true},
    };
    for (const Row &row : rows) {
        QProcess process;
        process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), row.command});
        ASSERT_TRUE(process.waitForStarted()) << row.what;
        // Lets the shell finish starting, so that the time spent on that does not count as
        // progress of the waiting process.
        QTest::qWait(200);
        const std::optional<ProcessProgress> earlier = ProcessProgress::of(process.processId());
        ASSERT_TRUE(earlier) << row.what;
        // A second apart, as the watchdog looks.
        QTest::qWait(EngineProcess::kPingIntervalMs);
        const std::optional<ProcessProgress> later = ProcessProgress::of(process.processId());
        ASSERT_TRUE(later) << row.what;
        EXPECT_EQ(later->gotOnSince(*earlier), row.gettingOn) << row.what << ": " << later->cpuMs - earlier->cpuMs << " ms";
        // Neither command ends soon by itself, and a QProcess should not be destroyed while its
        // process runs.
        process.kill();
        process.waitForFinished();
    }
    // QProcess gives 0 as the id of a process that is not running, so 0 must yield no reading.
    EXPECT_FALSE(ProcessProgress::of(0));
}

TEST(EngineProcess, AHelperThatEndsIsReportedInJapanese)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The helper's greeting, then its end.
    const QString hello = QStringLiteral("\\000\\000\\000\\005\\000\\000\\000\\000\\%1").arg(EngineProtocol::kVersion, 3, 8, QLatin1Char('0'));
    struct Row {
        const char *what;
        const char *ending;
        QString expected;
    };
    // A crash is reported with the signal's number, 6 for SIGABRT, and a plain exit with its
    // status. In the script, $$ is the shell's own id, so it is the helper itself that aborts.
    const Row rows[] = {
        {"crash", "kill -ABRT $$", HelperFailureText::engineEnded(true, 6)},
        {"exit", "exit 1", HelperFailureText::engineEnded(false, 1)},
    };
    for (const Row &row : rows) {
        const QString path = dir.filePath(QString::fromLatin1(row.what));
        QFile script(path);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // head waits for one byte from the engine before the ending runs, so the helper is sure to
        // be up and spoken to when it goes.
        script.write(QStringLiteral("#!/bin/sh\nprintf '%1'\nhead -c 1 >/dev/null\n%2\n").arg(hello, QString::fromLatin1(row.ending)).toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        EngineProcess engine(path, {});
        QSignalSpy failures(&engine, &EngineHost::failed);
        engine.open(QString());
        ASSERT_TRUE(failures.wait(5000)) << row.what;
        EXPECT_EQ(failures.takeFirst().at(0).toString(), row.expected) << row.what;
    }
}

TEST(EngineProcess, EveryHelperIsToldTheSoundLastAskedAndAnEndedOneLeavesItAsItWas)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    using Command = EngineProtocol::Command;
    // What a new helper must hear, in this order, when the volume was set
    // while none ran: the greeting, the sound, the disc.
    const QByteArray expected = EngineProtocol::encode(Command{.kind = Command::Kind::Hello})
                                + EngineProtocol::encode(Command{.kind = Command::Kind::SetVolume, .volume = 40, .muted = true, .soundRequest = 7})
                                + EngineProtocol::encode(Command{.kind = Command::Kind::Open});
    const QString heard = dir.filePath(QStringLiteral("heard"));
    const QString hello = QStringLiteral("\\000\\000\\000\\005\\000\\000\\000\\000\\%1").arg(EngineProtocol::kVersion, 3, 8, QLatin1Char('0'));
    const QString path = dir.filePath(QStringLiteral("listening"));
    QFile script(path);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // head takes exactly as many bytes as are expected and the script then exits, which raises the
    // failure the test waits for. If the engine sent less, head would go on waiting and the file
    // would stay short.
    script.write(QStringLiteral("#!/bin/sh\nprintf '%1'\nhead -c %2 >'%3'\nexit 1\n")
                     .arg(hello)
                     .arg(expected.size())
                     .arg(heard)
                     .toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EngineProcess engine(path, {});
    QSignalSpy failures(&engine, &EngineHost::failed);
    QSignalSpy states(&engine, &EngineHost::stateChanged);
    // Set once, before any helper exists. Both rounds below rely on the engine remembering it, the
    // second after a helper has already ended.
    engine.setVolume(40, true, 7);
    for (int helper = 1; helper <= 2; ++helper) {
        engine.open(QString());
        ASSERT_TRUE(failures.wait(5000)) << helper;
        QFile file(heard);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << helper;
        EXPECT_EQ(file.readAll(), expected) << helper;
        ASSERT_FALSE(states.isEmpty()) << helper;
        // The stopped state that follows a helper's end must carry the remembered sound and its
        // request number, not the defaults of a fresh EngineState.
        const EngineState stopped = states.last().at(0).value<EngineState>();
        EXPECT_EQ(stopped.phase, EngineState::Phase::Stopped) << helper;
        EXPECT_EQ(stopped.volume, 40) << helper;
        EXPECT_TRUE(stopped.muted) << helper;
        EXPECT_EQ(stopped.soundRequest, 7u) << helper;
        // Removed so that the next round cannot pass on what the previous helper wrote.
        QFile::remove(heard);
    }
}

// printf's escapes for the bytes, so that a fake helper says them.
QString escaped(const QByteArray &bytes)
{
    // The cast matters where char is signed: byte 0xe3 would otherwise be formatted as a negative
    // number instead of \343.
    QString text;
    for (const char byte : bytes)
        text += QStringLiteral("\\%1").arg(static_cast<uchar>(byte), 3, 8, QLatin1Char('0'));
    return text;
}

TEST(EngineProcess, EachStateCarriesTheFactsOfTheDiscToldLast)
{
    using EngineProtocol::Event;
    DiscInfo facts;
    facts.titles = {{3, 1, 60000}};
    facts.titleSets = {{true, 25, {QStringLiteral("ja")}}};
    facts.volumeName = QStringLiteral("TOLD_ONCE");
    EngineState playing;
    playing.phase = EngineState::Phase::Playing;
    playing.title = 1;
    EngineState paused = playing;
    paused.phase = EngineState::Phase::Paused;
    EngineState stopped;
    stopped.phase = EngineState::Phase::Stopped;
    // The facts are sent once, ahead of two states that do not repeat them. The second Disc event
    // has no facts and so withdraws them before the last state.
    const QByteArray says = EngineProtocol::encode(Event{.kind = Event::Kind::Hello})
                            + EngineProtocol::encode(Event{.kind = Event::Kind::Disc, .disc = facts})
                            + EngineProtocol::encode(Event{.kind = Event::Kind::State, .state = playing})
                            + EngineProtocol::encode(Event{.kind = Event::Kind::State, .state = paused})
                            + EngineProtocol::encode(Event{.kind = Event::Kind::Disc})
                            + EngineProtocol::encode(Event{.kind = Event::Kind::State, .state = stopped});
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EngineProcess engine(fakeHelper(dir, QStringLiteral("disc-once"), escaped(says)), {});
    QSignalSpy states(&engine, &EngineHost::stateChanged);
    engine.open(QString());
    // One signal is expected for each of the three State events, and they are then read by
    // position.
    ASSERT_TRUE(QTest::qWaitFor([&] { return states.size() >= 3; }, 5000));
    const EngineState first = states[0].at(0).value<EngineState>();
    const EngineState second = states[1].at(0).value<EngineState>();
    ASSERT_TRUE(first.disc);
    // Compares the contents here, since the facts were rebuilt from bytes; the check on the second
    // state compares pointers, so both states must share one object.
    EXPECT_TRUE(*first.disc == facts);
    EXPECT_EQ(second.phase, EngineState::Phase::Paused);
    EXPECT_EQ(second.disc, first.disc);
    EXPECT_FALSE(states[2].at(0).value<EngineState>().disc);
}

TEST(EngineProcess, PingsTheHelperOnlyWhileADiscIsOpenOrACommandIsUnconfirmed)
{
    // A helper that greets, answers each ping with a pong, says a disc plays
    // once it is asked to open one, and writes down every command it gets,
    // one kind a line.
    EngineState playing;
    playing.phase = EngineState::Phase::Playing;
    // encode already includes the length header, so the script writes these bytes as they are and
    // does not pass them through frame. They travel as hex to survive being pasted into Python
    // source.
    const QByteArray playingEvent =
        EngineProtocol::encode(EngineProtocol::Event{.kind = EngineProtocol::Event::Kind::State, .state = playing});
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString log = dir.filePath(QStringLiteral("commands"));
    const QString path = dir.filePath(QStringLiteral("answering"));
    QFile script(path);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The log is flushed after every line because the test reads the file while the helper is
    // still running.
    script.write(QStringLiteral(R"(#!/usr/bin/env python3
import struct, sys
out = sys.stdout.buffer
def frame(body):
    out.write(struct.pack('>I', len(body)) + body)
    out.flush()
frame(bytes([%1]) + struct.pack('>I', %2))
with open('%3', 'a') as log:
    while True:
        header = sys.stdin.buffer.read(4)
        if len(header) < 4:
            break
        body = sys.stdin.buffer.read(struct.unpack('>I', header)[0])
        log.write(str(body[0]) + '\n')
        log.flush()
        if body[0] == %4:
            frame(bytes([%5]))
        if body[0] == %6:
            out.write(bytes.fromhex('%7'))
            out.flush()
)")
                     .arg(static_cast<int>(EngineProtocol::Event::Kind::Hello))
                     .arg(EngineProtocol::kVersion)
                     .arg(log)
                     .arg(static_cast<int>(EngineProtocol::Command::Kind::Ping))
                     .arg(static_cast<int>(EngineProtocol::Event::Kind::Pong))
                     .arg(static_cast<int>(EngineProtocol::Command::Kind::Open))
                     .arg(QString::fromLatin1(playingEvent.toHex()))
                     .toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const auto pings = [&] {
        QFile file(log);
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        // Whole lines are compared, so a kind whose digits merely contain those of Ping is not
        // counted.
        const QByteArray ping = QByteArray::number(static_cast<int>(EngineProtocol::Command::Kind::Ping));
        int count = 0;
        for (const QByteArray &line : file.readAll().split('\n'))
            count += line == ping ? 1 : 0;
        return count;
    };

    // Started and greeted, nothing asked: pinged until the helper has shown
    // it took the greeting, then left alone.
    EngineProcess engine(path, {});
    engine.prepare();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pings() >= 1; }, 3 * EngineProcess::kPingIntervalMs));
    const int whileIdle = pings();
    QTest::qWait(3 * EngineProcess::kPingIntervalMs);
    // One ping may already have been on its way when the count was taken, hence the allowance of
    // one. The second quiet stretch then permits none.
    EXPECT_LE(pings(), whileIdle + 1);
    const int settled = pings();
    QTest::qWait(3 * EngineProcess::kPingIntervalMs);
    EXPECT_EQ(pings(), settled);

    // A disc open, as the helper reports it: watched all along.
    engine.open(QString());
    // Three more pings within five intervals: steady watching, with two intervals to spare for
    // opening the disc and for delays.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pings() >= settled + 3; }, 5 * EngineProcess::kPingIntervalMs));
}

TEST(HelperFailureText, AnEndedHelperIsToldInPlainJapaneseWithItsExitCodeAsTheOnlyDetail)
{
    const QString crashed = HelperFailureText::engineEnded(true, 6);
    EXPECT_FALSE(crashed.contains(QStringLiteral("詳細")));
    // Four or more Latin letters in a row would betray a signal name or an English system message;
    // a short term such as DVD still passes.
    EXPECT_FALSE(crashed.contains(QRegularExpression(QStringLiteral("[A-Za-z]{4,}")))) << crashed.toStdString();
    EXPECT_TRUE(HelperFailureText::engineEnded(false, 1).endsWith(QStringLiteral("詳細: 終了コード 1")));
}

} // namespace
