/*
 * Checks the engine protocol by round trips: messages are encoded, cut up and read back through
 * Reader, and an EngineState goes to a variant and back. Malformed input is covered too, both a
 * frame length that cannot be right and a phase number that does not exist.
 */
#include "QtPrinters.h"

#include "player/EngineProtocol.h"

#include <gtest/gtest.h>

namespace {

using EngineProtocol::Message;
using EngineProtocol::Reader;

TEST(EngineProtocol, MessagesSurviveTheTripInAnyPieces)
{
    const QByteArray stream = EngineProtocol::encode({QStringLiteral("open"), {QStringLiteral("/media/映画 #1")}})
                              + EngineProtocol::encode({QStringLiteral("time"), {0x04030201, 1, 2}});
    // Pieces of one byte split even the length header, while the last size delivers both messages
    // in a single append. That is why next is called until it has nothing more to give.
    for (const int piece : {1, 3, 7, static_cast<int>(stream.size())}) {
        Reader reader;
        QList<Message> received;
        for (qsizetype at = 0; at < stream.size(); at += piece) {
            reader.append(stream.mid(at, piece));
            while (const auto message = reader.next())
                received.append(*message);
        }
        ASSERT_EQ(received.size(), 2) << piece;
        EXPECT_EQ(received[0].name, QStringLiteral("open"));
        EXPECT_EQ(received[0].arguments, QVariantList{QStringLiteral("/media/映画 #1")});
        EXPECT_EQ(received[1].arguments, (QVariantList{0x04030201, 1, 2}));
        EXPECT_FALSE(reader.failed());
    }
}

TEST(EngineProtocol, AnAbsurdLengthStopsTheReader)
{
    Reader reader;
    // The header claims 2147483647 bytes and 16 follow. The reader must fail at once instead of
    // waiting for the rest.
    reader.append(QByteArray::fromHex("7fffffff") + QByteArray(16, 'x'));
    EXPECT_FALSE(reader.next().has_value());
    EXPECT_TRUE(reader.failed());
    // Failure is final: a well-formed message appended afterwards is not read either.
    reader.append(EngineProtocol::encode({QStringLiteral("stop"), {}}));
    EXPECT_FALSE(reader.next().has_value());
}

TEST(EngineProtocol, EngineStateKeepsEveryFact)
{
    auto disc = std::make_shared<DiscInfo>();
    // Titles and title sets count from 1: title 1 has 4 chapters, and title 2 lies in title set 2,
    // which has no root menu and runs at 25 frames.
    disc->titles = {{4, 1}, {1, 2}};
    disc->titleSets = {{true, 30}, {false, 25}};
    disc->hasTitleMenu = true;
    EngineState state;
    state.phase = EngineState::Phase::Paused;
    state.title = 2;
    state.chapter = 0;
    state.rate = -3.0;
    state.rewinding = true;
    state.titleSet = 2;
    state.disc = disc;

    const EngineState back = EngineProtocol::stateFromVariant(EngineProtocol::toVariant(state));
    EXPECT_EQ(back.phase, EngineState::Phase::Paused);
    EXPECT_EQ(back.title, 2);
    EXPECT_EQ(back.chapter, 0);
    EXPECT_EQ(back.rate, -3.0);
    EXPECT_TRUE(back.rewinding);
    EXPECT_EQ(back.titleSet, 2);
    ASSERT_TRUE(back.disc);
    EXPECT_EQ(back.disc->chapterCount(1), 4);
    EXPECT_EQ(back.disc->titleSetOf(2), 2);
    EXPECT_TRUE(back.disc->titleSetHasRootMenu(1));
    EXPECT_FALSE(back.disc->titleSetHasRootMenu(2));
    EXPECT_EQ(back.disc->framesPerSecond(2), 25);
    EXPECT_TRUE(back.disc->hasTitleMenu);

    // A state without a disc must come back with a null pointer, not with empty facts.
    EXPECT_FALSE(EngineProtocol::stateFromVariant(EngineProtocol::toVariant(EngineState{})).disc);
    // A phase from nowhere is no phase at all.
    EXPECT_EQ(EngineProtocol::stateFromVariant({{"phase", 42}}).phase, EngineState::Phase::Idle);
}

} // namespace
