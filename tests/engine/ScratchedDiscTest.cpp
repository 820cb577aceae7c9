#include "TimeCodeDisc.h"

#include "engine/FailureText.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <climits>
#include <cstdio>

namespace {

using Reading = ScreenFrameReader::Reading;

const QString kTitleVob = kDiscs + QStringLiteral("/timecode/VIDEO_TS/VTS_01_1.VOB");

// Where in the title's VOB the picture of a moment lies: the units of
// picture (VOBUs) by their navigation packs' sectors and start times, the
// bytes between two of them shared out evenly over the unit's time.
class TitleBytes
{
public:
    explicit TitleBytes(const QString &vob)
    {
        QFile file(vob);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QByteArray bytes = file.readAll();
        m_sectors = bytes.size() / kSector;
        const auto word = [&](qsizetype at) {
            return quint32(quint8(bytes[at])) << 24 | quint32(quint8(bytes[at + 1])) << 16
                   | quint32(quint8(bytes[at + 2])) << 8 | quint32(quint8(bytes[at + 3]));
        };
        for (qsizetype sector = 0; sector < m_sectors; ++sector) {
            const qsizetype at = sector * kSector;
            // A pack header, then a system header, then the private stream 2 of the PCI.
            if (word(at) != 0x1BA || word(at + 0x26) != 0x1BF || bytes[at + 0x2C] != 0)
                continue;
            m_units.append({sector, word(at + 0x39), word(at + 0x3D)});
        }
    }

    [[nodiscard]] bool known() const { return m_units.size() > 10; }
    // The byte at which the picture of ms into the title lies.
    [[nodiscard]] qint64 byteAt(qint64 ms) const
    {
        const quint32 first = m_units.first().startPts;
        for (qsizetype i = 0; i < m_units.size(); ++i) {
            const double from = (m_units[i].startPts - first) / 90.0;
            const double to = (m_units[i].endPts - first) / 90.0;
            if (ms < from || ms >= to)
                continue;
            const qint64 next = i + 1 < m_units.size() ? m_units[i + 1].sector : m_sectors;
            return static_cast<qint64>(m_units[i].sector + (ms - from) / (to - from) * (next - m_units[i].sector)) * kSector;
        }
        return m_sectors * kSector;
    }
    [[nodiscard]] qint64 size() const { return m_sectors * kSector; }

private:
    static constexpr qsizetype kSector = 2048;
    struct Unit {
        qsizetype sector;
        quint32 startPts;
        quint32 endPts;
    };
    QList<Unit> m_units;
    qsizetype m_sectors = 0;
};

// The helper's reads of the title's VOB fail with EIO over a stretch of it
// (UnreadableBytes.cpp, preloaded into the helper only), each after a delay.
class UnreadableStretchOfTitle
{
public:
    UnreadableStretchOfTitle(qint64 fromByte, qint64 toByte, int delayMs)
        : m_log(m_dir.filePath(QStringLiteral("failed-reads")))
    {
        set("LD_PRELOAD", LUMBREL_UNREADABLE_BYTES_LIBRARY);
        set("LUMBREL_UNREADABLE_FILE", kTitleVob.toUtf8());
        set("LUMBREL_UNREADABLE_BYTES", QByteArray::number(fromByte) + '-' + QByteArray::number(toByte));
        set("LUMBREL_UNREADABLE_DELAY_MS", QByteArray::number(delayMs));
        set("LUMBREL_UNREADABLE_LOG", m_log.toUtf8());
    }
    ~UnreadableStretchOfTitle()
    {
        for (const char *name : m_set)
            qunsetenv(name);
    }
    // The helper's failed reads so far, by the monotonic clock's milliseconds.
    [[nodiscard]] QList<qint64> failedReads() const
    {
        QFile file(m_log);
        QList<qint64> times;
        if (file.open(QIODevice::ReadOnly))
            for (const QByteArray &line : file.readAll().split('\n'))
                if (!line.isEmpty())
                    times.append(line.split(' ').first().toLongLong());
        return times;
    }

private:
    void set(const char *name, const QByteArray &value)
    {
        qputenv(name, value);
        m_set.append(name);
    }

    QTemporaryDir m_dir;
    QString m_log;
    QList<const char *> m_set;
};

// Set before the disc's helper starts, which takes the environment with it.
struct ScratchedTimeCodeDisc {
    UnreadableStretchOfTitle stretch;
    TimeCodeDisc disc;
    QSignalSpy words{disc.session.get(), &DiscSession::noticed};

    ScratchedTimeCodeDisc(qint64 fromByte, qint64 toByte, int delayMs) : stretch(fromByte, toByte, delayMs) {}
};

// How far the status line may be from the picture, in the viewer's time.
constexpr qint64 kToleranceMs = 250;

} // namespace

namespace {

// A stretch of the title that cannot be read, by the title's time.
struct Scratch {
    const char *what;
    qint64 fromMs;
    qint64 toMs;
    int delayMs; // each failing read
};

const Scratch kScratches[] = {
    {"two seconds within the second chapter, failing at once", 12000, 14000, 0},
    {"across the second chapter's start, each failing read taking 1.5 s", 8500, 11000, 1500},
};

// What was seen while the disc played through a scratch.
struct PlayedThrough {
    QList<Sample> samples; // every look from before the stretch until well past it
    QStringList words;     // for the viewer
    QList<qint64> failedReads;
    qint64 lookStart = 0;  // the monotonic clock's, as the failed reads'
    bool playedOn = false;
    QStringList boxes;
    EngineState::Phase phase = EngineState::Phase::Idle;
};

PlayedThrough playThrough(const TitleBytes &title, const Scratch &scratch)
{
    PlayedThrough seen;
    ScratchedTimeCodeDisc scratched(title.byteAt(scratch.fromMs), title.byteAt(scratch.toMs), scratch.delayMs);
    TimeCodeDisc &disc = scratched.disc;
    disc.playIntoTitle();
    if (::testing::Test::HasFatalFailure())
        return seen;
    QElapsedTimer clock;
    clock.start();
    seen.lookStart = clock.msecsSinceReference();
    const int timeoutMs = 30000 + 20 * scratch.delayMs;
    while (clock.elapsed() < timeoutMs && !disc.showsFrameFrom(scratch.toMs + 3000)) {
        seen.samples.append({clock.elapsed(), disc.status(), disc.shown()});
        QTest::qWait(40);
    }
    seen.playedOn = disc.showsFrameFrom(scratch.toMs + 3000);
    for (const QList<QVariant> &word : scratched.words)
        seen.words.append(word.value(0).toString());
    seen.failedReads = scratched.stretch.failedReads();
    for (const RecordingMessageBoxes::Box &box : disc.boxes.boxes)
        seen.boxes.append(box.text);
    seen.phase = disc.state().phase;
    return seen;
}

} // namespace

TEST(ScratchedDisc, PlaysOnPastAnUnreadableStretchWithAWordForTheViewer)
{
    const TitleBytes title(kTitleVob);
    ASSERT_TRUE(title.known());
    for (const Scratch &scratch : kScratches) {
        SCOPED_TRACE(scratch.what);
        const PlayedThrough seen = playThrough(title, scratch);
        if (::testing::Test::HasFatalFailure())
            return;
        ASSERT_TRUE(seen.playedOn) << "the disc did not play on past the stretch";
        EXPECT_TRUE(seen.boxes.isEmpty()) << seen.boxes.value(0).toStdString();
        EXPECT_EQ(seen.phase, EngineState::Phase::Playing);

        // The picture went from before the stretch to past it, standing meanwhile.
        qint64 lastBefore = -1;
        qint64 firstAfter = -1;
        qint64 stoodFrom = 0;
        qint64 stoodMs = 0;
        const QList<Sample> &samples = seen.samples;
        for (qsizetype i = 1; i < samples.size(); ++i) {
            const Reading &was = samples[i - 1].picture;
            const Reading &now = samples[i].picture;
            if (was.kind != Reading::Kind::Frame || now.kind != Reading::Kind::Frame)
                continue;
            if (was.ms() == now.ms() && i >= 2 && samples[i - 2].picture.ms() != was.ms())
                stoodFrom = samples[i - 1].at;
            if (now.ms() - was.ms() > 500 && firstAfter < 0) {
                lastBefore = was.ms();
                firstAfter = now.ms();
                stoodMs = samples[i].at - stoodFrom;
            }
        }
        ASSERT_GE(firstAfter, 0) << "no jump of the picture seen";
        // All that was read before the stretch is shown, and the picture
        // goes on from the first unit after it.
        EXPECT_GE(lastBefore, scratch.fromMs - 700);
        EXPECT_LE(lastBefore, scratch.fromMs + 700);
        EXPECT_GE(firstAfter, scratch.toMs - 200);
        EXPECT_LE(firstAfter, scratch.toMs + 1500);

        // One word for the viewer, telling about as much as the picture passed over.
        ASSERT_EQ(seen.words.size(), 1);
        static const QRegularExpression seconds(QStringLiteral("^読み取れない部分を飛ばしました（(\\d+) 秒）$"));
        const QRegularExpressionMatch told = seconds.match(seen.words[0]);
        ASSERT_TRUE(told.hasMatch()) << seen.words[0].toStdString();
        EXPECT_NEAR(told.captured(1).toInt() * 1000, firstAfter - lastBefore, 1000);

        // A failed read for each leap forward and each halving back: a few,
        // not one for each of the stretch's units.
        EXPECT_GE(seen.failedReads.size(), 1);
        EXPECT_LE(seen.failedReads.size(), 10);

        std::fprintf(stderr,
                     "[ figures ] %s: stretch %lld ms (bytes %lld-%lld); last picture before %lld ms, first after "
                     "%lld ms; word \"%s\"; the picture stood %lld ms; %lld failed reads\n",
                     scratch.what, static_cast<long long>(scratch.toMs - scratch.fromMs),
                     static_cast<long long>(title.byteAt(scratch.fromMs)), static_cast<long long>(title.byteAt(scratch.toMs)),
                     static_cast<long long>(lastBefore), static_cast<long long>(firstAfter), qPrintable(seen.words[0]),
                     static_cast<long long>(stoodMs), static_cast<long long>(seen.failedReads.size()));
    }
}

TEST(ScratchedDisc, TheStatusLineStaysWithThePictureAcrossTheSkip)
{
    const TitleBytes title(kTitleVob);
    ASSERT_TRUE(title.known());
    for (const Scratch &scratch : kScratches) {
        SCOPED_TRACE(scratch.what);
        const PlayedThrough seen = playThrough(title, scratch);
        if (::testing::Test::HasFatalFailure())
            return;
        ASSERT_TRUE(seen.playedOn);
        // The line tells the picture's moment throughout, standing as it stands.
        int compared = 0;
        for (const Sample &sample : seen.samples) {
            const std::optional<Status> status = parseStatus(sample.status);
            if (sample.picture.kind != Reading::Kind::Frame || !status)
                continue;
            ++compared;
            std::optional<qint64> offset;
            for (const Sample &near : seen.samples) {
                if (near.picture.kind != Reading::Kind::Frame)
                    continue;
                if (const std::optional<qint64> apart = viewerOffset(*status, near.picture.ms(), 1.0))
                    offset = std::min(offset.value_or(LLONG_MAX), *apart + std::abs(near.at - sample.at));
            }
            EXPECT_TRUE(offset && *offset <= kToleranceMs)
                << "at " << sample.at << " ms the picture shows " << sample.picture.ms() << " ms, the line says "
                << sample.status.toStdString();
        }
        EXPECT_GE(compared, 50);
    }
}

// Each failing read longer than the window lets a helper keep quiet: the
// helper's own thread answers all along, and the window goes on meanwhile.
TEST(ScratchedDisc, ADriveThatTakesSecondsPerBadBlockHoldsNeitherTheWindowNorEndsTheHelper)
{
    const TitleBytes title(kTitleVob);
    ASSERT_TRUE(title.known());
    const Scratch slow{"one second, each failing read taking longer than the window waits for an answer", 12000, 13000,
                       EngineProcess::kUnansweredLimitMs + 1000};
    const PlayedThrough seen = playThrough(title, slow);
    if (::testing::Test::HasFatalFailure())
        return;
    ASSERT_TRUE(seen.playedOn) << "the disc did not play on past the stretch";
    EXPECT_TRUE(seen.boxes.isEmpty()) << seen.boxes.value(0).toStdString();
    EXPECT_EQ(seen.phase, EngineState::Phase::Playing);
    EXPECT_EQ(seen.words.size(), 1);
    ASSERT_GE(seen.failedReads.size(), 1);
    // The window's looks came every 40 ms, however long the reads took.
    qint64 longestGap = 0;
    for (qsizetype i = 1; i < seen.samples.size(); ++i)
        longestGap = std::max(longestGap, seen.samples[i].at - seen.samples[i - 1].at);
    EXPECT_LT(longestGap, 500);
    std::fprintf(stderr, "[ figures ] %s: %lld failed reads, the window's longest pause %lld ms, word \"%s\"\n",
                 slow.what, static_cast<long long>(seen.failedReads.size()), static_cast<long long>(longestGap),
                 qPrintable(seen.words.value(0)));
}

// Stopped while the reader tries past a long stretch of slow reads: the tries
// end with the read under way, and the helper plays the next disc.
TEST(ScratchedDisc, StopWhileTheReaderTriesPastAStretchEndsTheTriesAtOnce)
{
    const TitleBytes title(kTitleVob);
    ASSERT_TRUE(title.known());
    constexpr int kDelayMs = 1500;
    ScratchedTimeCodeDisc scratched(title.byteAt(12000), title.byteAt(30000), kDelayMs);
    TimeCodeDisc &disc = scratched.disc;
    disc.playIntoTitle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !scratched.stretch.failedReads().isEmpty(); }, 30000));
    disc.click(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return disc.state().phase == EngineState::Phase::Stopped; }, 10000));
    const qsizetype failedThen = scratched.stretch.failedReads().size();
    QTest::qWait(2 * kDelayMs);
    EXPECT_LE(scratched.stretch.failedReads().size(), failedThen + 1) << "the tries went on after the stop";
    EXPECT_TRUE(disc.boxes.boxes.isEmpty()) << disc.boxes.boxes.value(0).text.toStdString();
    EXPECT_TRUE(scratched.words.isEmpty());
    // The same helper plays on.
    const qint64 helper = disc.engine->processId();
    disc.click(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return disc.shown().kind == Reading::Kind::Frame; }, kOpenTimeoutMs));
    EXPECT_EQ(disc.engine->processId(), helper);
}

TEST(ScratchedDisc, ATitleUnreadableToItsEndStopsWithTheUnreadableSectorText)
{
    const TitleBytes title(kTitleVob);
    ASSERT_TRUE(title.known());
    ScratchedTimeCodeDisc scratched(title.byteAt(30000), title.size(), 0);
    TimeCodeDisc &disc = scratched.disc;
    disc.playIntoTitle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !disc.boxes.boxes.isEmpty(); }, 45000));
    EXPECT_EQ(disc.boxes.boxes[0].text,
              FailureText::playbackFailed(QStringLiteral("cannot get next block (Error reading NAV packet.)")));
    EXPECT_EQ(disc.state().phase, EngineState::Phase::Stopped);
    EXPECT_FALSE(disc.showsFrameFrom(30700)) << "a picture of the unreadable rest was shown";
    EXPECT_EQ(scratched.words.count(), 0);
}
