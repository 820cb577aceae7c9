#include "client/EngineProcess.h"

#include "client/ClientLog.h"
#include "client/HelperFailureText.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <utility>

namespace {

constexpr int kShutdownWaitMs = 3000;

using EngineProtocol::Event;

} // namespace

EngineProcess::EngineProcess(QString program, QStringList engineArguments, QObject *parent)
    : EngineHost(parent), m_program(std::move(program)), m_engineArguments(std::move(engineArguments))
{
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &EngineProcess::readEvents);
    connect(&m_process, &QProcess::finished, this, &EngineProcess::onFinished);
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            emit unavailable();
    });
    m_pingTimer.setInterval(kPingIntervalMs);
    connect(&m_pingTimer, &QTimer::timeout, this, &EngineProcess::checkAnswering);
}

EngineProcess::~EngineProcess()
{
    shutDown();
}

std::optional<int> EngineProcess::shutDown()
{
    // What the helper says while it ends reaches nobody: the window's
    // objects are going.
    disconnect(&m_process, nullptr, this, nullptr);
    m_pingTimer.stop();
    const auto exitCode = [this]() -> std::optional<int> {
        if (m_process.exitStatus() != QProcess::NormalExit)
            return std::nullopt;
        return m_process.exitCode();
    };
    if (m_process.state() == QProcess::NotRunning)
        return exitCode();
    m_stopping = true;
    // End of input tells the helper to stop the disc and quit.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(kShutdownWaitMs)) {
        qCWarning(lcClient, "the engine helper did not end within %d ms; ending it", kShutdownWaitMs);
        m_process.kill();
        m_process.waitForFinished(kShutdownWaitMs);
        return std::nullopt;
    }
    if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0) {
        qCWarning(lcClient, "the engine helper ended badly (%s)",
                  qPrintable(m_process.exitStatus() == QProcess::NormalExit ? QString::number(m_process.exitCode())
                                                                             : m_process.errorString()));
    }
    return exitCode();
}

bool EngineProcess::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

qint64 EngineProcess::processId() const
{
    return m_process.processId();
}

QString EngineProcess::defaultProgram()
{
    const QString directory = QCoreApplication::applicationDirPath();
    for (const QString &candidate : {directory + QStringLiteral("/lumbrel-engine"),
                                     directory + QStringLiteral("/../libexec/lumbrel/lumbrel-engine")}) {
        const QFileInfo file(candidate);
        if (file.isFile() && file.isExecutable())
            return file.canonicalFilePath();
    }
    return {};
}

void EngineProcess::prepare()
{
    start();
}

void EngineProcess::start()
{
    if (m_process.state() != QProcess::NotRunning)
        return;
    m_reader = EngineProtocol::FrameReader();
    m_greeted = false;
    m_disc.reset();
    m_abandoned = false;
    m_process.start(m_program, {});
    write({.kind = Command::Kind::Hello, .engineArguments = m_engineArguments});
    if (m_window != 0)
        write({.kind = Command::Kind::SetVideoWindow, .window = m_window});
    if (m_sound)
        write(*m_sound);
    m_lastHeard.start();
    m_discOpen = false;
    m_commandUnconfirmed = true;
    m_pingAfterCommand = false;
    watchWhileNeeded();
}

void EngineProcess::watchWhileNeeded()
{
    // The helper can only be stuck inside libVLC: while a disc is open, or
    // until a pong has come back after the last command. Otherwise nothing
    // needs to wake either process while the player idles.
    const bool needed = m_process.state() != QProcess::NotRunning && !m_abandoned
                        && (m_discOpen || m_commandUnconfirmed);
    if (needed && !m_pingTimer.isActive()) {
        // Quiet so far because nothing was asked of it.
        m_lastHeard.restart();
        m_progress.reset();
        m_pingTimer.start();
    } else if (!needed) {
        m_pingTimer.stop();
    }
}

void EngineProcess::checkAnswering()
{
    if (m_process.state() == QProcess::NotRunning || m_abandoned) {
        m_pingTimer.stop();
        return;
    }
    if (m_lastHeard.elapsed() > m_limits.stuckMs) {
        // The window's own thread may have been busy: what the helper said
        // meanwhile counts, when it is already there to read.
        m_process.waitForReadyRead(0);
    }
    // The last ping unanswered for a while: how the helper gets on is looked
    // at on every tick, and judged from two looks a tick apart.
    const qint64 quiet = m_lastHeard.elapsed();
    const std::optional<ProcessProgress> earlier = std::exchange(
        m_progress, quiet > kPingIntervalMs * 3 / 2 ? ProcessProgress::of(m_process.processId()) : std::nullopt);
    if (quiet > m_limits.stuckMs && (earlier || !m_progress)) {
        const bool gettingOn = earlier && m_progress && m_progress->gotOnSince(*earlier);
        if (!gettingOn || quiet > m_limits.busyMs) {
            qCWarning(lcClient, "the engine helper has not answered for %lld ms%s; ending it",
                      static_cast<long long>(quiet), gettingOn ? ", busy all along" : " and is not getting on");
            return abandon(HelperFailureText::engineNotAnswering());
        }
        qCDebug(lcClient, "the engine helper has not answered for %lld ms but is getting on; waiting",
                static_cast<long long>(quiet));
    }
    write({.kind = Command::Kind::Ping});
    if (m_commandUnconfirmed)
        m_pingAfterCommand = true;
}

void EngineProcess::send(const Command &command)
{
    // A helper that has gone is started again by the next disc to open, and
    // told the window it draws into.
    if (command.kind == Command::Kind::SetVideoWindow)
        m_window = command.window;
    if (command.kind == Command::Kind::SetVolume)
        m_sound = command;
    // A refused helper is still on its way out: the next one gets the disc.
    if (m_abandoned && m_process.state() != QProcess::NotRunning) {
        if (command.kind == Command::Kind::Open || !m_waiting.isEmpty())
            m_waiting.append(command);
        return;
    }
    if (command.kind == Command::Kind::Open)
        start();
    write(command);
    m_commandUnconfirmed = true;
    m_pingAfterCommand = false;
    watchWhileNeeded();
}

void EngineProcess::write(const Command &command)
{
    if (m_process.state() == QProcess::NotRunning || m_abandoned)
        return;
    m_process.write(EngineProtocol::encode(command));
}

void EngineProcess::readEvents()
{
    const QByteArray bytes = m_process.readAllStandardOutput();
    if (!bytes.isEmpty())
        m_lastHeard.restart();
    m_reader.append(bytes);
    while (!m_abandoned) {
        const std::optional<QByteArray> frame = m_reader.next();
        if (!frame)
            break;
        const EngineProtocol::Decoded<Event> decoded = EngineProtocol::decodeEvent(*frame);
        if (!decoded.message) {
            qCWarning(lcClient, "the engine helper sent what cannot be decoded (%s)", qPrintable(decoded.error));
            return abandon(HelperFailureText::engineProtocolError());
        }
        handle(*decoded.message);
    }
    if (m_reader.failed() && !m_abandoned)
        abandon(HelperFailureText::engineProtocolError());
}

void EngineProcess::handle(const Event &event)
{
    if (!m_greeted && event.kind != Event::Kind::Hello) {
        qCWarning(lcClient, "the engine helper did not greet first");
        return abandon(HelperFailureText::engineProtocolError());
    }
    switch (event.kind) {
    case Event::Kind::Hello:
        if (event.version != EngineProtocol::kVersion) {
            qCWarning(lcClient, "the engine helper speaks protocol version %u, this window %u", event.version,
                      EngineProtocol::kVersion);
            return abandon(HelperFailureText::engineOtherVersion());
        }
        m_greeted = true;
        break;
    case Event::Kind::Disc:
        m_disc = event.disc ? std::make_shared<const DiscInfo>(*event.disc) : nullptr;
        break;
    case Event::Kind::State: {
        m_discOpen = event.state.phase == EngineState::Phase::Opening || event.state.hasDisc();
        watchWhileNeeded();
        EngineState state = event.state;
        state.disc = m_disc;
        emit stateChanged(state);
        break;
    }
    case Event::Kind::Time:
        emit timeReported(event.time);
        break;
    case Event::Kind::Failed:
        emit failed(event.description);
        break;
    case Event::Kind::DiscChoseStreams:
        emit discChoseStreams(event.streams);
        break;
    case Event::Kind::Refused:
        emit refused(event.refusal);
        break;
    case Event::Kind::Unavailable:
        emit unavailable();
        break;
    case Event::Kind::Skipped:
        emit skipped(event.skippedMs);
        break;
    case Event::Kind::Pong:
        // Pongs come in order: one to a ping sent after the last command
        // says the helper has carried that command out.
        if (m_pingAfterCommand) {
            m_commandUnconfirmed = false;
            m_pingAfterCommand = false;
            watchWhileNeeded();
        }
        break;
    }
}

void EngineProcess::abandon(const QString &description)
{
    // Nothing more it says is believed; the disc is stopped and the user told.
    m_abandoned = true;
    m_process.kill();
    emit stateChanged(stoppedState());
    emit failed(description);
}

EngineState EngineProcess::stoppedState() const
{
    EngineState stopped;
    stopped.phase = EngineState::Phase::Stopped;
    // The sound stays as it was: the next helper is told it.
    if (m_sound) {
        stopped.volume = m_sound->volume;
        stopped.muted = m_sound->muted;
        stopped.soundRequest = m_sound->soundRequest;
    }
    return stopped;
}

void EngineProcess::onFinished(int exitCode, QProcess::ExitStatus status)
{
    m_pingTimer.stop();
    if (m_stopping)
        return;
    if (m_abandoned) {
        for (const Command &command : std::exchange(m_waiting, {}))
            send(command);
        return;
    }
    emit stateChanged(stoppedState());
    // The helper went away in the middle of things: the disc is stopped, and
    // the user is told why.
    if (status == QProcess::NormalExit && exitCode == EngineProtocol::kExitOtherVersion)
        emit failed(HelperFailureText::engineOtherVersion());
    else if (status == QProcess::NormalExit && exitCode == EngineProtocol::kExitProtocolError)
        emit failed(HelperFailureText::engineProtocolError());
    else
        emit failed(HelperFailureText::engineEnded(status == QProcess::CrashExit, exitCode));
}
