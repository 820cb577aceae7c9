/*
 * Drives an engine with framed commands from one file descriptor and writes its signals as frames
 * to another. The notifier calls readCommands() when input is there, and each whole message goes
 * to dispatch(). The engine exists only from the initialise message on; commands that come earlier
 * are ignored. End of input, a read error or a malformed stream shuts the engine down and quits
 * the event loop.
 */
#include "player/EngineServer.h"

#include "player/EngineCommands.h"
#include "player/VlcEngine.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <unistd.h>

EngineServer::EngineServer(int input, int output, QObject *parent)
    : QObject(parent), m_input(input), m_output(output)
{
    m_notifier = new QSocketNotifier(m_input, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &EngineServer::readCommands);
}

EngineServer::~EngineServer()
{
    // After finish() this is the second shutdown() on the same engine, so shutdown() has to bear
    // being called twice.
    if (m_engine)
        m_engine->shutdown();
}

void EngineServer::readCommands()
{
    char buffer[4096];
    // One read per activation is enough: the notifier fires again while input remains, and the
    // reader keeps an unfinished frame until then.
    const ssize_t count = ::read(m_input, buffer, sizeof buffer);
    if (count < 0 && (errno == EINTR || errno == EAGAIN))
        return;
    // Zero is the end of input, a negative count a lasting error; both end the server.
    if (count <= 0)
        return finish();
    m_reader.append(QByteArray(buffer, static_cast<qsizetype>(count)));
    while (const std::optional<EngineProtocol::Message> message = m_reader.next())
        dispatch(*message);
    if (m_reader.failed())
        finish();
}

void EngineServer::finish()
{
    // The window has gone, or speaks nonsense: stop the disc and end.
    m_notifier->setEnabled(false);
    if (m_engine)
        m_engine->shutdown();
    QCoreApplication::quit();
}

void EngineServer::write(const EngineProtocol::Message &message)
{
    const QByteArray frame = EngineProtocol::encode(message);
    qsizetype written = 0;
    // write() may take only part of a frame: if 60 of 100 bytes went out, the next call offers the
    // other 40 from offset 60.
    while (written < frame.size()) {
        const ssize_t count = ::write(m_output, frame.constData() + written, static_cast<size_t>(frame.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        written += count;
    }
}

void EngineServer::dispatch(const EngineProtocol::Message &message)
{
    if (message.name == QLatin1String("initialise")) {
        // A repeated initialise keeps the running engine and its first arguments.
        if (m_engine)
            return;
        m_engine = std::make_unique<VlcEngine>(message.arguments.value(0).toStringList());
        connect(m_engine.get(), &VlcEngine::stateChanged, this, [this](const EngineState &state) {
            write({QString::fromLatin1(EngineProtocol::kState), {EngineProtocol::toVariant(state)}});
        });
        // Time reports come on libVLC's threads; they are written from here.
        connect(m_engine.get(), &VlcEngine::timeReported, this, [this](qint32 timeCode, int title, int chapter) {
            write({QString::fromLatin1(EngineProtocol::kTime), {timeCode, title, chapter}});
        }, Qt::QueuedConnection);
        connect(m_engine.get(), &VlcEngine::failed, this, [this](const QString &description) {
            write({QString::fromLatin1(EngineProtocol::kFailed), {description}});
        });
        // Called after the connections are made, so that a state or failure it reports is passed
        // on.
        m_engine->initialise();
        return;
    }
    if (m_engine)
        EngineCommands::apply(*m_engine, message);
}
