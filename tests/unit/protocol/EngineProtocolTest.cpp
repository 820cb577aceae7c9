#include "ProtocolFrames.h"
#include "QtPrinters.h"

#include "protocol/EngineProtocol.h"

#include <QDataStream>
#include <QIODevice>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <limits>

namespace {

using EngineProtocol::Command;
using EngineProtocol::Event;
using EngineProtocol::FrameReader;

// The message bytes of the one frame in bytes.
QByteArray unframed(const QByteArray &bytes)
{
    FrameReader reader;
    reader.append(bytes);
    const std::optional<QByteArray> frame = reader.next();
    EXPECT_TRUE(frame.has_value());
    return frame.value_or(QByteArray());
}

TEST(EngineProtocol, MessagesSurviveTheTripInAnyPieces)
{
    const QByteArray stream = EngineProtocol::encode(Command{.kind = Command::Kind::Open, .path = QStringLiteral("/media/映画 #1")})
                              + EngineProtocol::encode(Command{.kind = Command::Kind::PlayBackwards, .speed = 3.0})
                              + EngineProtocol::encode(Command{.kind = Command::Kind::Navigate, .direction = MenuNavigation::Left});
    for (const int piece : {1, 3, 7, static_cast<int>(stream.size())}) {
        FrameReader reader;
        QList<Command> received;
        for (qsizetype at = 0; at < stream.size(); at += piece) {
            reader.append(stream.mid(at, piece));
            while (const auto frame = reader.next()) {
                const auto decoded = EngineProtocol::decodeCommand(*frame);
                ASSERT_TRUE(decoded.message) << decoded.error.toStdString();
                received.append(*decoded.message);
            }
        }
        ASSERT_EQ(received.size(), 3) << piece;
        EXPECT_EQ(received[0].kind, Command::Kind::Open);
        EXPECT_EQ(received[0].path, QStringLiteral("/media/映画 #1"));
        EXPECT_EQ(received[1].kind, Command::Kind::PlayBackwards);
        EXPECT_EQ(received[1].speed, 3.0);
        EXPECT_EQ(received[2].direction, MenuNavigation::Left);
        EXPECT_FALSE(reader.failed());
    }
}

TEST(EngineProtocol, EveryCommandAndEventKindDecodesAsItWasSent)
{
    for (int kind = 0; kind <= static_cast<int>(Command::kLastKind); ++kind) {
        Command command{.kind = static_cast<Command::Kind>(kind)};
        command.window = 0x2a00007;
        command.speed = 3.0;
        command.chapter = 13;
        command.volume = 35;
        command.muted = true;
        command.engineArguments = {QStringLiteral("--aout=adummy")};
        const auto decoded = EngineProtocol::decodeCommand(unframed(EngineProtocol::encode(command)));
        ASSERT_TRUE(decoded.message) << kind << ": " << decoded.error.toStdString();
        EXPECT_EQ(decoded.message->kind, command.kind);
        if (command.kind == Command::Kind::PlayChapter) {
            EXPECT_EQ(decoded.message->chapter, 13);
        }
        if (command.kind == Command::Kind::SetVolume) {
            EXPECT_EQ(decoded.message->volume, 35);
            EXPECT_TRUE(decoded.message->muted);
        }
    }
    const auto hello = EngineProtocol::decodeCommand(unframed(EngineProtocol::encode(Command{
        .kind = Command::Kind::Hello, .engineArguments = {QStringLiteral("--aout=adummy"), QStringLiteral("--verbose=0")}})));
    ASSERT_TRUE(hello.message);
    EXPECT_EQ(hello.message->version, EngineProtocol::kVersion);
    EXPECT_EQ(hello.message->engineArguments, (QStringList{"--aout=adummy", "--verbose=0"}));

    const auto time = EngineProtocol::decodeEvent(unframed(EngineProtocol::encode(
        Event{.kind = Event::Kind::Time, .time = {.timeCode = 0x04030201, .title = 1, .chapter = 2, .shownMs = 3537, .jumped = true}})));
    ASSERT_TRUE(time.message);
    EXPECT_EQ(time.message->time.timeCode, 0x04030201);
    EXPECT_EQ(time.message->time.chapter, 2);
    EXPECT_EQ(time.message->time.shownMs, 3537);
    EXPECT_TRUE(time.message->time.jumped);
    const auto failure = EngineProtocol::decodeEvent(unframed(EngineProtocol::encode(Event{.kind = Event::Kind::Failed, .description = "読めません"})));
    ASSERT_TRUE(failure.message);
    EXPECT_EQ(failure.message->description, QStringLiteral("読めません"));
    for (const auto refusal : {EngineProtocol::Refusal::Chapter, EngineProtocol::Refusal::RootMenu,
                               EngineProtocol::Refusal::TitleMenu}) {
        const auto refused = EngineProtocol::decodeEvent(
            unframed(EngineProtocol::encode(Event{.kind = Event::Kind::Refused, .refusal = refusal})));
        ASSERT_TRUE(refused.message);
        EXPECT_EQ(refused.message->refusal, refusal);
    }
}

TEST(EngineProtocol, MalformedMessagesAreRefusedWithAReason)
{
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const char *what;
        QByteArray frame;
    };
    const Row commands[] = {
        {"empty", rawFrame([](QDataStream &) {})},
        {"unknown kind", rawFrame([](QDataStream &s) { s << quint8(200); })},
        {"speed missing", rawFrame([](QDataStream &s) { s << quint8(Command::Kind::PlayForwards); })},
        {"speed not a number", rawFrame([&](QDataStream &s) { s << quint8(Command::Kind::PlayForwards) << notANumber; })},
        {"negative speed", rawFrame([](QDataStream &s) { s << quint8(Command::Kind::PlayBackwards) << -3.0; })},
        {"direction from nowhere", rawFrame([](QDataStream &s) { s << quint8(Command::Kind::Navigate) << quint8(9); })},
        {"chapter before the first", rawFrame([](QDataStream &s) { s << quint8(Command::Kind::PlayChapter) << qint32(-1); })},
        {"no window", rawFrame([](QDataStream &s) { s << quint8(Command::Kind::SetVideoWindow) << quint32(0); })},
        {"volume beyond full", rawFrame([](QDataStream &s) { s << quint8(Command::Kind::SetVolume) << qint32(101) << false << quint32(1); })},
        {"volume below nothing", rawFrame([](QDataStream &s) { s << quint8(Command::Kind::SetVolume) << qint32(-1) << false << quint32(1); })},
        {"mute missing", rawFrame([](QDataStream &s) { s << quint8(Command::Kind::SetVolume) << qint32(50); })},
        {"request number missing", rawFrame([](QDataStream &s) { s << quint8(Command::Kind::SetVolume) << qint32(50) << false; })},
        {"time before the title", rawFrame([](QDataStream &s) { s << quint8(Command::Kind::Seek) << qint64(-1); })},
        {"time beyond any title", rawFrame([](QDataStream &s) { s << quint8(Command::Kind::Seek) << qint64(1LL << 40); })},
        {"bytes left over", rawFrame([](QDataStream &s) { s << quint8(Command::Kind::Stop) << quint32(1); })},
        {"angle 0", rawFrame([](QDataStream &s) { s << quint8(Command::Kind::ChooseStreams) << false << false << true << qint32(0); })},
        {"subtitles below off", rawFrame([](QDataStream &s) { s << quint8(Command::Kind::ChooseStreams) << false << true << qint32(-2) << false; })},
        {"audio stream beyond a disc's", rawFrame([](QDataStream &s) { s << quint8(Command::Kind::ChooseStreams) << true << qint32(8) << false << false; })},
        {"open without streams", rawFrame([](QDataStream &s) { s << quint8(Command::Kind::Open) << QString(); })},
        {"resumed in the menus", rawFrame([](QDataStream &s) { s << quint8(Command::Kind::PlayFrom) << qint32(0) << qint64(0); })},
        {"resumed before the start", rawFrame([](QDataStream &s) { s << quint8(Command::Kind::PlayFrom) << qint32(1) << qint64(-1); })},
        {"absurd argument count",
         rawFrame([](QDataStream &s) { s << quint8(Command::Kind::Hello) << EngineProtocol::kVersion << quint32(1u << 30); })},
    };
    for (const Row &row : commands) {
        const auto decoded = EngineProtocol::decodeCommand(unframed(row.frame));
        EXPECT_FALSE(decoded.message) << row.what;
        EXPECT_FALSE(decoded.error.isEmpty()) << row.what;
    }

    const Row events[] = {
        {"unknown kind", rawFrame([](QDataStream &s) { s << quint8(77); })},
        {"time of the menus", rawFrame([](QDataStream &s) { s << quint8(Event::Kind::Time) << qint32(0) << qint32(0) << qint32(0) << qint64(0) << false; })},
        {"time before the start", rawFrame([](QDataStream &s) { s << quint8(Event::Kind::Time) << qint32(0) << qint32(1) << qint32(0) << qint64(-5) << false; })},
        {"time without its milliseconds", rawFrame([](QDataStream &s) { s << quint8(Event::Kind::Time) << qint32(0) << qint32(1) << qint32(0); })},
        {"refusal from nowhere", rawFrame([](QDataStream &s) { s << quint8(Event::Kind::Refused) << quint8(9); })},
        {"phase from nowhere", rawFrame([](QDataStream &s) { s << quint8(Event::Kind::State) << quint8(42); })},
        {"truncated state", rawFrame([](QDataStream &s) { s << quint8(Event::Kind::State) << quint8(2) << qint32(1); })},
        {"disc of endless titles", rawFrame([](QDataStream &s) { s << quint8(Event::Kind::Disc) << true << quint32(100000); })},
        {"disc cut short", rawFrame([](QDataStream &s) { s << quint8(Event::Kind::Disc) << true << quint32(1) << qint32(3); })},
    };
    for (const Row &row : events) {
        const auto decoded = EngineProtocol::decodeEvent(unframed(row.frame));
        EXPECT_FALSE(decoded.message) << row.what;
        EXPECT_FALSE(decoded.error.isEmpty()) << row.what;
    }
    EngineState loud;
    loud.volume = 150;
    EXPECT_FALSE(EngineProtocol::decodeEvent(unframed(EngineProtocol::encode(Event{.kind = Event::Kind::State, .state = loud}))).message);
    DiscInfo uneven;
    uneven.titleSets = {{}};
    uneven.titleSets[0].subtitleLanguages = {QStringLiteral("en")};
    EXPECT_FALSE(EngineProtocol::decodeEvent(unframed(EngineProtocol::encode(Event{.kind = Event::Kind::Disc, .disc = uneven}))).message);
}

TEST(EngineProtocol, AGreetingOfAnotherVersionIsReadAsFarAsItsVersion)
{
    // Whatever another build puts after its version is not this build's business.
    const QByteArray other = rawFrame([](QDataStream &s) { s << quint8(Command::Kind::Hello) << quint32(99) << 3.5 << QString("?"); });
    const auto command = EngineProtocol::decodeCommand(unframed(other));
    ASSERT_TRUE(command.message) << command.error.toStdString();
    EXPECT_EQ(command.message->kind, Command::Kind::Hello);
    EXPECT_EQ(command.message->version, 99u);

    const auto event = EngineProtocol::decodeEvent(unframed(rawFrame([](QDataStream &s) { s << quint8(Event::Kind::Hello) << quint32(1); })));
    ASSERT_TRUE(event.message);
    EXPECT_EQ(event.message->version, 1u);
}

TEST(EngineProtocol, AnAbsurdLengthStopsTheReader)
{
    FrameReader reader;
    reader.append(QByteArray::fromHex("7fffffff") + QByteArray(16, 'x'));
    EXPECT_FALSE(reader.next().has_value());
    EXPECT_TRUE(reader.failed());
    reader.append(EngineProtocol::encode(Command{.kind = Command::Kind::Stop}));
    EXPECT_FALSE(reader.next().has_value());
}

DiscInfo discOfTwoSets()
{
    DiscInfo disc;
    disc.titles = {{4, 1, 40040}, {1, 2, -1}};
    disc.titles[0].angles = 3;
    disc.titleSets = {{true, 30, {QStringLiteral("en"), QStringLiteral("ja")}}, {false, 25, {}}};
    disc.titleSets[0].subtitleLanguages = {QStringLiteral("de"), QStringLiteral("ja")};
    disc.titleSets[0].subtitlesForced = {false, true};
    disc.titleSets[0].audioFormats = {{DiscInfo::AudioFormat::Coding::Ac3, 6}, {DiscInfo::AudioFormat::Coding::Lpcm, 2}};
    disc.titleSets[0].menusWide = true;
    disc.titleSets[1].titlesWide = true;
    disc.hasTitleMenu = true;
    disc.titleMenuWide = true;
    disc.scrambled = true;
    disc.volumeName = QStringLiteral("LUMBREL_DEMO");
    disc.discId = QStringLiteral("0123456789abcdef0123456789abcdef");
    return disc;
}

EngineState everyStateFact()
{
    EngineState state;
    state.phase = EngineState::Phase::Paused;
    state.title = 2;
    state.chapter = 0;
    state.rate = -3.0;
    state.rewinding = true;
    state.titleSet = 2;
    state.wide = true;
    state.videoOutput = QStringLiteral("xcb_x11");
    state.audioLanguage = QStringLiteral("ja");
    state.audioStream = 7;
    state.subtitleStream = 31;
    state.angle = 9;
    state.picture = true;
    state.volume = 35;
    state.muted = true;
    state.soundRequest = 70000;
    return state;
}

TEST(EngineProtocol, EveryMessageDecodesWholeAsItWasSent)
{
    // Each kind with every field it carries set away from its default.
    const Command commands[] = {
        {.kind = Command::Kind::Hello, .engineArguments = {QStringLiteral("--aout=adummy"), QStringLiteral("--verbose=0")}},
        {.kind = Command::Kind::SetVideoWindow, .window = 0x2a00007},
        {.kind = Command::Kind::Open, .path = QStringLiteral("/media/映画 #1"), .streams = {.audio = 2, .subtitle = 0, .angle = 3}},
        {.kind = Command::Kind::Resume},
        {.kind = Command::Kind::Pause},
        {.kind = Command::Kind::Stop},
        {.kind = Command::Kind::PlayForwards, .speed = 3.0},
        {.kind = Command::Kind::PlayBackwards, .speed = 64.0},
        {.kind = Command::Kind::PlayChapter, .chapter = 13},
        {.kind = Command::Kind::ShowRootMenu},
        {.kind = Command::Kind::ShowTitleMenu},
        {.kind = Command::Kind::Navigate, .direction = MenuNavigation::Left},
        {.kind = Command::Kind::SetVolume, .volume = 35, .muted = true, .soundRequest = 70000},
        {.kind = Command::Kind::Ping},
        {.kind = Command::Kind::ChooseStreams, .streams = {.audio = 7, .subtitle = StreamChoice::kSubtitlesOff, .angle = 9}},
        {.kind = Command::Kind::PlayFrom, .title = 3, .timeMs = 754321},
        {.kind = Command::Kind::Seek, .timeMs = 5LL * 3600 * 1000 + 1},
    };
    ASSERT_EQ(std::size(commands), static_cast<size_t>(Command::kLastKind) + 1);
    for (const Command &command : commands) {
        const auto decoded = EngineProtocol::decodeCommand(unframed(EngineProtocol::encode(command)));
        ASSERT_TRUE(decoded.message) << int(command.kind) << ": " << decoded.error.toStdString();
        EXPECT_TRUE(*decoded.message == command) << int(command.kind);
    }

    const Event events[] = {
        {.kind = Event::Kind::Hello},
        {.kind = Event::Kind::State, .state = everyStateFact()},
        {.kind = Event::Kind::Time, .time = {.timeCode = 0x04030201, .title = 1, .chapter = 2, .shownMs = 3537, .jumped = true}},
        {.kind = Event::Kind::Failed, .description = QStringLiteral("読めません")},
        {.kind = Event::Kind::Refused, .refusal = EngineProtocol::Refusal::RootMenu},
        {.kind = Event::Kind::Refused, .refusal = EngineProtocol::Refusal::TitleMenu},
        {.kind = Event::Kind::Unavailable},
        {.kind = Event::Kind::Pong},
        {.kind = Event::Kind::Disc, .disc = discOfTwoSets()},
        {.kind = Event::Kind::Disc},
        {.kind = Event::Kind::DiscChoseStreams, .streams = {.audio = std::nullopt, .subtitle = 4, .angle = 2}},
        {.kind = Event::Kind::Skipped, .skippedMs = 2480},
    };
    for (const Event &event : events) {
        const auto decoded = EngineProtocol::decodeEvent(unframed(EngineProtocol::encode(event)));
        ASSERT_TRUE(decoded.message) << int(event.kind) << ": " << decoded.error.toStdString();
        EXPECT_TRUE(*decoded.message == event) << int(event.kind);
    }
}

TEST(EngineProtocol, EngineStateKeepsEveryFact)
{
    EngineState state = everyStateFact();
    const auto decoded = EngineProtocol::decodeEvent(unframed(EngineProtocol::encode(Event{.kind = Event::Kind::State, .state = state})));
    ASSERT_TRUE(decoded.message) << decoded.error.toStdString();
    const EngineState &back = decoded.message->state;
    EXPECT_EQ(back.phase, EngineState::Phase::Paused);
    EXPECT_EQ(back.title, 2);
    EXPECT_EQ(back.chapter, 0);
    EXPECT_EQ(back.rate, -3.0);
    EXPECT_TRUE(back.rewinding);
    EXPECT_EQ(back.titleSet, 2);
    EXPECT_EQ(back.audioLanguage, QStringLiteral("ja"));
    EXPECT_EQ(back.volume, 35);
    EXPECT_TRUE(back.muted);
    EXPECT_TRUE(back.picture);

    // The disc's facts travel on their own, once a disc.
    const auto told = EngineProtocol::decodeEvent(unframed(EngineProtocol::encode(Event{.kind = Event::Kind::Disc, .disc = discOfTwoSets()})));
    ASSERT_TRUE(told.message) << told.error.toStdString();
    ASSERT_TRUE(told.message->disc);
    const DiscInfo &disc = *told.message->disc;
    EXPECT_EQ(disc.chapterCount(1), 4);
    EXPECT_EQ(disc.titleSetOf(2), 2);
    EXPECT_TRUE(disc.titleSetHasRootMenu(1));
    EXPECT_FALSE(disc.titleSetHasRootMenu(2));
    EXPECT_EQ(disc.framesPerSecond(2), 25);
    EXPECT_TRUE(disc.hasTitleMenu);
    EXPECT_EQ(disc.volumeName, QStringLiteral("LUMBREL_DEMO"));
    EXPECT_EQ(disc.titleLengthMs(1), 40040);
    EXPECT_EQ(disc.titleLengthMs(2), -1);
    EXPECT_EQ(disc.audioLanguage(1, 1), QStringLiteral("ja"));
    EXPECT_EQ(disc.audioLanguage(2, 0), QString());

    const auto empty = EngineProtocol::decodeEvent(unframed(EngineProtocol::encode(Event{.kind = Event::Kind::State})));
    ASSERT_TRUE(empty.message);
    EXPECT_FALSE(empty.message->state.disc);
    EXPECT_FALSE(empty.message->state.picture);
    // A state carries no disc: what it played is told by the Disc event before it.
    state.disc = std::make_shared<const DiscInfo>(discOfTwoSets());
    const auto without = EngineProtocol::decodeEvent(unframed(EngineProtocol::encode(Event{.kind = Event::Kind::State, .state = state})));
    ASSERT_TRUE(without.message);
    EXPECT_FALSE(without.message->state.disc);
}

} // namespace
