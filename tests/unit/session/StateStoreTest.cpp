/*
 * Checks a store that keeps string values and disc places in one state.json, run against real
 * files in temporary folders. A typical test changes one store, waits in waitUntilWritten, then
 * lets a second StateStore on the same folder read the file back, since the first still holds its
 * state in memory. Small helpers build places from a number, move raw bytes and catch the lines
 * logged under lumbrel.state. SlowDisk stands between the store and the disk, so that a test can
 * hold a write open and see what the caller and the writing thread do meanwhile.
 */
#include "QtPrinters.h"

#include "session/StateStore.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QMutex>
#include <QTemporaryDir>
#include <QThread>
#include <QWaitCondition>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

namespace {

// The number becomes a 32 digit hex id padded with zeros, so placeOf(10) ends in "0a", and it also
// shifts lastPlayed by as many seconds. Equal arguments give equal places, which lets a test
// rebuild the expected value instead of keeping it.
DiscPlace placeOf(int disc, qint64 timeMs = 754321)
{
    return {.discId = QStringLiteral("%1").arg(disc, 32, 16, QLatin1Char('0')),
            .title = 2,
            .timeMs = timeMs,
            .lastPlayed = QDateTime(QDate(2026, 12, 1), QTime(20, 0)).addSecs(disc)};
}

// A file that cannot be opened and an empty one both give an empty array, so a caller that needs
// the difference has to check for it.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE leaves only this helper when it fails, not the test that called it. The bytes are on
// their way to the file once the QFile goes out of scope and closes.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The lines the store logs meanwhile, its category turned on.
class StateLogLines
{
public:
    StateLogLines()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("lumbrel.state.debug=true"));
        s_lines.clear();
        // The handler is a plain function pointer, so the lambda can capture nothing and the lines
        // have to be static. That allows one StateLogLines at a time. Messages of other categories
        // are dropped while it lives, not passed on to the previous handler.
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &context, const QString &text) {
            if (context.category && QByteArray(context.category) == "lumbrel.state")
                s_lines.append(text);
        });
    }
    ~StateLogLines()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules({});
    }
    [[nodiscard]] const QStringList &lines() const { return s_lines; }

private:
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

TEST(StateStore, KeepsWhatIsSetFromOneRunToTheNext)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Neither folder of this path exists yet, so the first write has to create both.
    const QString where = dir.filePath(QStringLiteral("deeper/lumbrel"));
    {
        StateStore store(where);
        EXPECT_FALSE(store.value(QStringLiteral("disc")));
        store.setValue(QStringLiteral("disc"), QStringLiteral("/media/映画"));
        store.setValue(QStringLiteral("drive"), QStringLiteral("/dev/sr0"));
        store.remove(QStringLiteral("drive"));
        EXPECT_TRUE(store.waitUntilWritten());
    }
    const StateStore next(where);
    EXPECT_EQ(next.value(QStringLiteral("disc")), QStringLiteral("/media/映画"));
    EXPECT_FALSE(next.value(QStringLiteral("drive")));
}

TEST(StateStore, LivesInTheUsersStateDirectory)
{
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/srv/state");
    // Only the path is asked for here; no value is read or set, so nothing needs to exist under
    // /srv/state.
    EXPECT_EQ(StateStore().filePath(), QStringLiteral("/srv/state/lumbrel/state.json"));
    // Relative or empty, the variable is not the user's state directory.
    for (const char *ignored : {"relative/state", ""}) {
        qputenv("XDG_STATE_HOME", ignored);
        EXPECT_EQ(StateStore::defaultDirectory(), QDir::homePath() + QStringLiteral("/.local/state/lumbrel")) << ignored;
    }
    qputenv("XDG_STATE_HOME", saved);
}

TEST(StateStore, AFileThatMakesNoSenseIsAnEmptyOneAndIsWrittenAnew)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Three ways to make no sense: JSON cut short, valid JSON that is an array and not an object,
    // and an object whose disc is a number where a string belongs. The rounds share one folder, so
    // each overwrites the file the last one left.
    for (const QByteArray &bytes : {QByteArray("{\"disc\": "), QByteArray("[1, 2]"), QByteArray("{\"disc\": 7}")}) {
        QFile file(dir.filePath(QStringLiteral("state.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closed before the store reads, or the bytes could still sit in the buffer of the QFile.
        file.close();
        StateStore store(dir.path());
        EXPECT_FALSE(store.value(QStringLiteral("disc"))) << bytes.constData();
        store.setValue(QStringLiteral("disc"), QStringLiteral("/dev/sr1"));
        EXPECT_TRUE(store.waitUntilWritten());
        EXPECT_EQ(StateStore(dir.path()).value(QStringLiteral("disc")), QStringLiteral("/dev/sr1")) << bytes.constData();
    }
}

TEST(StateStore, SaysWhenItCannotWrite)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A file where its folder would be.
    QFile blocker(dir.filePath(QStringLiteral("taken")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A folder cannot be made below a regular file, whatever rights the user running the test has.
    StateStore store(dir.filePath(QStringLiteral("taken/lumbrel")));
    store.setValue(QStringLiteral("disc"), QStringLiteral("/dev/sr0"));
    EXPECT_FALSE(store.waitUntilWritten());
    // Kept for this run all the same.
    EXPECT_EQ(store.value(QStringLiteral("disc")), QStringLiteral("/dev/sr0"));
}

TEST(StateStore, KeepsWhereEachDiscWasLeftWithTheViewersChoicesAndForgetsItWhenAsked)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    DiscPlace chosen = placeOf(1);
    chosen.streams = {.audio = 1, .subtitle = StreamChoice::kSubtitlesOff, .angle = 2};
    // Time 0 and untouched streams: a place made of defaults must still come back as a place, not
    // as a missing one.
    const DiscPlace plain = placeOf(2, 0);
    {
        StateStore store(dir.path());
        store.keepPlace(chosen);
        store.keepPlace(plain);
        store.keepPlace(placeOf(3));
        store.forgetPlace(placeOf(3).discId);
        EXPECT_TRUE(store.waitUntilWritten());
    }
    const StateStore next(dir.path());
    EXPECT_EQ(next.place(chosen.discId), chosen);
    EXPECT_EQ(next.place(plain.discId), plain);
    EXPECT_EQ(next.place(plain.discId)->streams, StreamChoice{});
    EXPECT_FALSE(next.place(placeOf(3).discId));
    EXPECT_EQ(next.placeCount(), 2);
}

TEST(StateStore, KeepsTheHundredDiscsPlayedLast)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        StateStore store(dir.path());
        // With N for kMostDiscs, discs 1 to N fill the store, disc 1 kept again adds no entry, and
        // disc N + 1 pushes one out. The second placeOf(1) carries the same early lastPlayed as
        // the first, so what saves disc 1 is the order of the keepPlace calls, not that stamp.
        for (int disc = 1; disc <= StateStore::kMostDiscs; ++disc)
            store.keepPlace(placeOf(disc));
        // The first disc played again is the last played now: the second goes.
        store.keepPlace(placeOf(1, 5000));
        store.keepPlace(placeOf(StateStore::kMostDiscs + 1));
        // Not waited for: the store's end waits for its last write.
    }
    const StateStore next(dir.path());
    EXPECT_EQ(next.placeCount(), StateStore::kMostDiscs);
    EXPECT_FALSE(next.place(placeOf(2).discId));
    EXPECT_EQ(next.place(placeOf(1).discId)->timeMs, 5000);
    // The edges of what stays: disc 3 is now the oldest in line, and N and N + 1 are the last two
    // numbers kept.
    for (const int kept : {3, StateStore::kMostDiscs, StateStore::kMostDiscs + 1})
        EXPECT_TRUE(next.place(placeOf(kept).discId)) << kept;
}

TEST(StateStore, AFileDamagedOfAnotherVersionOrUnreadableIsSetAsideWithOneLineInTheLog)
{
    struct Row {
        const char *what;
        QByteArray bytes; // empty: a folder where the file would be
    };
    const Row rows[] = {
        {"damaged", "{\"version\": 1, \"discs\": [{\"id\": "},
        {"of another version", "{\"version\": 2, \"discs\": [{\"id\": \"0a\", \"title\": 1, \"timeMs\": 5}]}"},
        {"of no version", "{\"disc\": \"/dev/sr0\"}"},
        {"unreadable", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("state.json"));
        if (row.bytes.isEmpty())
            ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("state.json")));
        else
            writeFile(path, row.bytes);
        // Installed before the store exists and anew for each row, so the count below belongs to
        // this row alone.
        StateLogLines log;
        StateStore store(dir.path());
        // The first question put to the store, and so the moment the bad file is read and moved
        // away.
        EXPECT_EQ(store.placeCount(), 0);
        EXPECT_EQ(log.lines().size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
        // Kept as it was, out of the way.
        if (!row.bytes.isEmpty())
            EXPECT_EQ(contentsOf(store.setAsidePath()), row.bytes);
        else
            EXPECT_TRUE(QFileInfo(store.setAsidePath()).isDir());
        // And a new file in its place.
        store.keepPlace(placeOf(7));
        EXPECT_TRUE(store.waitUntilWritten());
        EXPECT_EQ(StateStore(dir.path()).place(placeOf(7).discId), placeOf(7));
        // Still one line: neither the new write nor the second store reading the new file had
        // anything to report.
        EXPECT_EQ(log.lines().size(), 1);
    }
}

TEST(StateStore, AWriteThatFailsLeavesTheLastGoodFileAndIsToldOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    StateStore store(dir.path());
    store.keepPlace(placeOf(1));
    ASSERT_TRUE(store.waitUntilWritten());
    const QByteArray good = contentsOf(store.filePath());
    ASSERT_FALSE(good.isEmpty());

    // A disk that fills up in the middle of the write: no file may grow
    // beyond a few bytes (EFBIG, as ENOSPC would come).
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with EFBIG, which the
    // store can then handle as an error.
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so the saved value can be set again without privileges. A
    // disc id alone has 32 characters, so no state with a place in it fits into 16 bytes.
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    StateLogLines log;
    store.keepPlace(placeOf(2));
    // The results are kept and checked after the limit is lifted, because it holds for the whole
    // process, including test output that goes to a file.
    const bool first = store.waitUntilWritten();
    store.keepPlace(placeOf(3));
    const bool second = store.waitUntilWritten();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    std::signal(SIGXFSZ, previousSignal);

    EXPECT_FALSE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(contentsOf(store.filePath()), good);
    // Hidden files are listed too, so a partly written temporary file left behind would show up
    // here.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("state.json")});
    EXPECT_EQ(log.lines().size(), 1) << log.lines().join(QLatin1Char('\n')).toStdString();
    // Kept for this run all the same, and written once the disk has room.
    EXPECT_EQ(store.place(placeOf(3).discId), placeOf(3));
    store.keepPlace(placeOf(4));
    EXPECT_TRUE(store.waitUntilWritten());
    // Discs 2 and 3 failed to reach the disk in their own writes but arrive with disc 4, since a
    // write carries the whole state.
    EXPECT_EQ(StateStore(dir.path()).placeCount(), 4);
}

TEST(StateStore, TouchesNoFileUntilItIsFirstAsked)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("state.json"));
    // A damaged file, which the first read sets aside.
    writeFile(path, "{\"version\": ");
    // Constructing the store and asking for its paths leaves the damaged file where it is; the
    // place() call below is what moves it.
    StateStore store(dir.path());
    EXPECT_EQ(contentsOf(path), "{\"version\": ");
    EXPECT_FALSE(QFile::exists(store.setAsidePath()));
    EXPECT_FALSE(store.place(placeOf(1).discId));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(QFile::exists(store.setAsidePath()));
}

// A disk that answers only when the test lets it: each write waits until
// then (at most a few seconds), then goes to the disk. What was written, in
// order, and on which thread.
class SlowDisk
{
public:
    // Bounds both waits, so a test that stops at a failed ASSERT before calling answer() still
    // ends: the held write goes on after this time and the store can finish.
    static constexpr int kLongestWaitMs = 5000;

    // The returned function keeps a pointer to this disk and runs on the store's writing thread,
    // so the disk must outlive the store. The tests declare it first for that reason.
    StateFileWriter::Write write()
    {
        return [this](const QString &path, const QByteArray &bytes, QString *why) {
            QMutexLocker lock(&m_mutex);
            m_threads.append(QThread::currentThread());
            ++m_begun;
            m_changed.wakeAll();
            // One fixed deadline for the whole loop: waking up for some other change does not
            // start the wait afresh. While waiting, the mutex is free, so the test can call the
            // other methods.
            const QDeadlineTimer deadline(kLongestWaitMs);
            while (!m_answering && m_changed.wait(&m_mutex, deadline)) {
            }
            // Noted only after the wait, so an empty written() means the disk has not answered.
            // The lock is held until writeWhole returns, so bytes seen in written() have also had
            // their turn at the file.
            m_written.append(bytes);
            return StateFileWriter::writeWhole(path, bytes, why);
        };
    }
    // Waits until count writes have begun.
    bool waitUntilBegun(int count)
    {
        QMutexLocker lock(&m_mutex);
        const QDeadlineTimer deadline(kLongestWaitMs);
        while (m_begun < count && m_changed.wait(&m_mutex, deadline)) {
        }
        return m_begun >= count;
    }
    void answer()
    {
        // The answer is never taken back: writes that begin later pass without waiting.
        const QMutexLocker lock(&m_mutex);
        m_answering = true;
        m_changed.wakeAll();
    }
    QList<QByteArray> written()
    {
        const QMutexLocker lock(&m_mutex);
        return m_written;
    }
    QList<QThread *> threads()
    {
        const QMutexLocker lock(&m_mutex);
        return m_threads;
    }

private:
    QMutex m_mutex;
    QWaitCondition m_changed;
    bool m_answering = false;
    int m_begun = 0;
    QList<QByteArray> m_written;
    QList<QThread *> m_threads;
};

TEST(StateStore, WritesOnAThreadOfItsOwnWhileTheCallerGoesOnAndNeverPutsAnOlderStateLast)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SlowDisk disk;
    StateStore store(dir.path(), disk.write());
    store.keepPlace(placeOf(1));
    // Without this wait the first write might begin only after disc 2 was kept, and the checks on
    // its contents would depend on timing.
    ASSERT_TRUE(disk.waitUntilBegun(1));
    // Back here while the disk has not answered.
    EXPECT_TRUE(disk.written().isEmpty());
    EXPECT_NE(disk.threads().constFirst(), QThread::currentThread());
    // Two more changes while the first is on its way: the newer of them
    // follows it, and the older is never written after it.
    store.keepPlace(placeOf(2));
    store.keepPlace(placeOf(3));
    EXPECT_TRUE(disk.written().isEmpty());
    // Counted in memory, as not one write has reached the disk yet.
    EXPECT_EQ(store.placeCount(), 3);
    disk.answer();
    EXPECT_TRUE(store.waitUntilWritten());
    const QList<QByteArray> written = disk.written();
    // Three changes make two writes: the first holds disc 1, and the second holds the state after
    // disc 3, with disc 2 in it.
    ASSERT_EQ(written.size(), 2);
    EXPECT_TRUE(written[0].contains(placeOf(1).discId.toLatin1()));
    EXPECT_FALSE(written[0].contains(placeOf(2).discId.toLatin1()));
    EXPECT_EQ(written[1], contentsOf(store.filePath()));
    EXPECT_EQ(StateStore(dir.path()).placeCount(), 3);
    for (QThread *thread : disk.threads())
        EXPECT_NE(thread, QThread::currentThread());
}

TEST(StateStore, TheLastChangeIsOnTheDiskBeforeTheStoreGoes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SlowDisk disk;
    {
        StateStore store(dir.path(), disk.write());
        store.keepPlace(placeOf(1));
        ASSERT_TRUE(disk.waitUntilBegun(1));
        store.keepPlace(placeOf(2));
        // The change for disc 2 may still be waiting its turn here. Nothing calls
        // waitUntilWritten, so it is the store's destructor, at the brace below, that has to see
        // it through.
        disk.answer();
    }
    EXPECT_EQ(disk.written().size(), 2);
    EXPECT_EQ(StateStore(dir.path()).placeCount(), 2);
}

} // namespace
