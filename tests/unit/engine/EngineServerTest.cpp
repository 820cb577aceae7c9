/*
 * Drives an EngineServer through real pipes and checks how it ends a session that begins badly.
 * Each case writes encoded or raw command bytes, waits in the event loop for finished with its
 * exit code, and then reads back whatever events the server wrote. A greeting of another version
 * is answered with the server's own Hello; a malformed or ungreeted command gets no event.
 */
#include "ProtocolFrames.h"
#include "QtPrinters.h"

#include "engine/EngineServer.h"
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

// The helper's side over a pair of pipes, as the window would speak to it.
struct ServerOverPipes {
    int commands[2] = {-1, -1};
    int events[2] = {-1, -1};
    std::unique_ptr<EngineServer> server;

    ServerOverPipes()
    {
        EXPECT_EQ(::pipe2(commands, O_CLOEXEC), 0);
        // Only the event pipe is non-blocking: its write end stays open until the destructor, so
        // received() would otherwise block in read() once the pipe is drained instead of ending
        // its loop.
        EXPECT_EQ(::pipe2(events, O_CLOEXEC | O_NONBLOCK), 0);
        server = std::make_unique<EngineServer>(commands[0], events[1]);
    }
    ~ServerOverPipes()
    {
        // The server goes first, while the descriptors it was given are still open.
        server.reset();
        for (int fd : {commands[0], commands[1], events[0], events[1]})
            ::close(fd);
    }
    void send(const QByteArray &bytes) { EXPECT_EQ(::write(commands[1], bytes.constData(), bytes.size()), bytes.size()); }
    QList<Event> received()
    {
        FrameReader reader;
        char buffer[4096];
        ssize_t count = 0;
        while ((count = ::read(events[0], buffer, sizeof buffer)) > 0)
            reader.append(QByteArray(buffer, count));
        QList<Event> list;
        while (const auto frame = reader.next())
            if (const auto decoded = EngineProtocol::decodeEvent(*frame); decoded.message)
                list.append(*decoded.message);
        return list;
    }
};

TEST(EngineServer, AWindowOfAnotherVersionIsAnsweredAndLeft)
{
    ServerOverPipes pipes;
    QSignalSpy finished(pipes.server.get(), &EngineServer::finished);
    const Command hello{.kind = Command::Kind::Hello, .version = EngineProtocol::kVersion + 1};
    // Both frames go in one write, so the Open is already waiting behind the mismatched Hello; the
    // single event expected below shows that it gets no answer.
    pipes.send(EngineProtocol::encode(hello) + EngineProtocol::encode(Command{.kind = Command::Kind::Open}));
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(finished.takeFirst().at(0).toInt(), EngineProtocol::kExitOtherVersion);
    const QList<Event> events = pipes.received();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].kind, Event::Kind::Hello);
    EXPECT_EQ(events[0].version, EngineProtocol::kVersion);
}

TEST(EngineServer, AMalformedOrUngreetedCommandEndsTheHelper)
{
    // The Stop is well formed and ends the helper for coming before any Hello.
    const QByteArray rows[] = {
        rawFrame([](QDataStream &s) { s << quint8(Command::Kind::Navigate) << quint8(9); }),
        EngineProtocol::encode(Command{.kind = Command::Kind::Stop}),
        QByteArray::fromHex("7fffffff00"),
    };
    for (const QByteArray &bytes : rows) {
        ServerOverPipes pipes;
        QSignalSpy finished(pipes.server.get(), &EngineServer::finished);
        pipes.send(bytes);
        ASSERT_TRUE(finished.wait(5000));
        EXPECT_EQ(finished.takeFirst().at(0).toInt(), EngineProtocol::kExitProtocolError);
        EXPECT_TRUE(pipes.received().isEmpty());
    }
}

} // namespace
