// A stand-in for the engine helper in the tests of the window's watchdog.
// With LUMBREL_ENGINE_TEST_HANG_ON_OPEN set it greets and answers pings as
// the helper does until it is asked to open a disc, and then holds its main
// thread for ever, as a disc that sends the DVD library into an endless loop
// holds the real helper's. Without it, it is the real helper.
#include "protocol/EngineProtocol.h"

#include <QtGlobal>

#include <cerrno>
#include <cstdio>

#include <unistd.h>

namespace {

using EngineProtocol::Command;
using EngineProtocol::Event;

void write(const Event &event)
{
    const QByteArray frame = EngineProtocol::encode(event);
    qsizetype written = 0;
    while (written < frame.size()) {
        const ssize_t count = ::write(STDOUT_FILENO, frame.constData() + written, static_cast<size_t>(frame.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        written += count;
    }
}

} // namespace

int main(int /*argc*/, char *argv[])
{
    if (!qEnvironmentVariableIsSet("LUMBREL_ENGINE_TEST_HANG_ON_OPEN")) {
        ::execv(LUMBREL_ENGINE_PROGRAM, argv);
        std::perror(LUMBREL_ENGINE_PROGRAM);
        return 127;
    }
    EngineProtocol::FrameReader reader;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return 0;
        reader.append(QByteArray(buffer, static_cast<qsizetype>(count)));
        while (const std::optional<QByteArray> frame = reader.next()) {
            const std::optional<Command> command = EngineProtocol::decodeCommand(*frame).message;
            if (!command)
                return EngineProtocol::kExitProtocolError;
            switch (command->kind) {
            case Command::Kind::Hello:
                write({.kind = Event::Kind::Hello});
                break;
            case Command::Kind::Ping:
                write({.kind = Event::Kind::Pong});
                break;
            case Command::Kind::Open:
                for (;;)
                    ::pause();
            default:
                break;
            }
        }
    }
}
