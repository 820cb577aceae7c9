#include "engine/EngineServer.h"

#include "engine/EngineCommands.h"
#include "engine/EngineLog.h"
#include "engine/VlcEngine.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <malloc.h>
#include <unistd.h>

using EngineProtocol::Command;
using EngineProtocol::Event;

namespace {

// Long enough for libVLC to have torn down what the last command ended.
constexpr int kTrimDelayMs = 1500;

} // namespace

EngineServer::EngineServer(int input, int output, QObject *parent)
    : QObject(parent), m_input(input), m_output(output)
{
    m_notifier = new QSocketNotifier(m_input, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EngineServer::readCommands);
    m_trimTimer = new QTimer(this);
    m_trimTimer->setSingleShot(true);
    m_trimTimer->setInterval(kTrimDelayMs);
    connect(m_trimTimer, &QTimer::timeout, this, [] { ::malloc_trim(0); });
}

EngineServer::~EngineServer()
{
    if (m_engine)
        m_engine->shutdown();
}

void EngineServer::readCommands()
{
    char buffer[4096];
    const ssize_t count = ::read(m_input, buffer, sizeof buffer);
    if (count < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    // The window has gone.
    if (count <= 0)
        return finish(0);
    m_reader.append(QByteArray(buffer, static_cast<qsizetype>(count)));
    while (!m_finished) {
        const std::optional<QByteArray> frame = m_reader.next();
        if (!frame)
            break;
        const EngineProtocol::Decoded<Command> decoded = EngineProtocol::decodeCommand(*frame);
        if (!decoded.message)
            return refuse(decoded.error);
        dispatch(*decoded.message);
    }
    if (m_reader.failed())
        refuse(QStringLiteral("a frame longer than any message"));
}

void EngineServer::dispatch(const Command &command)
{
    if (!m_greeted) {
        if (command.kind != Command::Kind::Hello)
            return refuse(QStringLiteral("the first command is not a greeting"));
        return greet(command);
    }
    if (command.kind == Command::Kind::Hello)
        return refuse(QStringLiteral("a second greeting"));
    // Answered here, on the thread every libVLC call is made on: a pong says
    // that none of them is stuck.
    if (command.kind == Command::Kind::Ping)
        return write({.kind = Event::Kind::Pong});
    if (m_engine)
        EngineCommands::apply(*m_engine, command);
    // What libVLC's threads held goes back to the system, so that the helper
    // does not grow with every Stop and every menu: at once after a stop,
    // which returns once playback has ended; a while after the other
    // commands, whose program chains end on libVLC's threads later.
    if (command.kind == Command::Kind::Stop)
        ::malloc_trim(0);
    else if (command.kind != Command::Kind::Navigate && command.kind != Command::Kind::SetVideoWindow
             && command.kind != Command::Kind::SetVolume && !m_trimTimer->isActive())
        m_trimTimer->start();
}

void EngineServer::greet(const Command &hello)
{
    write({.kind = Event::Kind::Hello});
    if (hello.version != EngineProtocol::kVersion) {
        qCWarning(lcEngine, "the window speaks protocol version %u, this helper %u; ending", hello.version,
                  EngineProtocol::kVersion);
        return finish(EngineProtocol::kExitOtherVersion);
    }
    m_greeted = true;
    m_engine = std::make_unique<VlcEngine>(hello.engineArguments);
    connect(m_engine.get(), &VlcEngine::stateChanged, this, &EngineServer::writeState);
    // The engine tells everything on this thread, libVLC's events having been
    // handed over to it: the window learns them in the order they happened.
    connect(m_engine.get(), &VlcEngine::timeReported, this,
            [this](const EngineProtocol::TimeReport &time) { write({.kind = Event::Kind::Time, .time = time}); });
    connect(m_engine.get(), &VlcEngine::failed, this,
            [this](const QString &description) { write({.kind = Event::Kind::Failed, .description = description}); });
    connect(m_engine.get(), &VlcEngine::discChoseStreams, this, [this](const StreamChoice &streams) {
        write({.kind = Event::Kind::DiscChoseStreams, .streams = streams});
    });
    connect(m_engine.get(), &VlcEngine::refused, this,
            [this](EngineProtocol::Refusal refusal) { write({.kind = Event::Kind::Refused, .refusal = refusal}); });
    connect(m_engine.get(), &VlcEngine::skipped, this,
            [this](qint64 skippedMs) { write({.kind = Event::Kind::Skipped, .skippedMs = skippedMs}); });
    connect(m_engine.get(), &VlcEngine::unavailable, this, [this] { write({.kind = Event::Kind::Unavailable}); });
    m_engine->initialise();
}

void EngineServer::writeState(const EngineState &state)
{
    // The disc's facts go once a disc, ahead of the first state that plays it.
    if (state.disc != m_discTold) {
        m_discTold = state.disc;
        write({.kind = Event::Kind::Disc, .disc = state.disc ? std::optional<DiscInfo>(*state.disc) : std::nullopt});
    }
    write({.kind = Event::Kind::State, .state = state});
}

void EngineServer::write(const Event &event)
{
    const QByteArray frame = EngineProtocol::encode(event);
    qsizetype written = 0;
    while (written < frame.size()) {
        const ssize_t count =
            ::write(m_output, frame.constData() + written, static_cast<size_t>(frame.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        written += count;
    }
}

void EngineServer::refuse(const QString &why)
{
    qCWarning(lcEngine, "protocol error: %s; ending", qPrintable(why));
    finish(EngineProtocol::kExitProtocolError);
}

void EngineServer::finish(int exitCode)
{
    if (m_finished)
        return;
    m_finished = true;
    m_notifier->setEnabled(false);
    if (m_engine)
        m_engine->shutdown();
    emit finished(exitCode);
}
