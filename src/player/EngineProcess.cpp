/*
 * Runs the engine in a child process: commands go to its standard input as frames, and frames from
 * its standard output become stateChanged, timeReported and failed. start() runs once from the
 * event loop after construction and again with an open when no helper is running. It sends
 * initialise first in each run, then the remembered window, and only then does the open follow. An
 * exit that the destructor did not ask for is told as a stopped disc and a failure.
 */
#include "player/EngineProcess.h"

#include "player/FailureText.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

namespace {

constexpr int kShutdownWaitMs = 3000;

} // namespace

EngineProcess::EngineProcess(QString program, QStringList engineArguments, QObject *parent)
    : EngineHost(parent), m_program(std::move(program)), m_engineArguments(std::move(engineArguments))
{
    // Standard output carries the frames, so error output is kept apart and passed on to this
    // process's own.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &EngineProcess::readMessages);
    connect(&m_process, &QProcess::finished, this, &EngineProcess::onFinished);
    // QProcess does not emit finished for a program that could not be started, so that case is
    // told here; a crash arrives in onFinished.
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            emit failed(FailureText::engineUnavailable());
    });
    // The helper loads libVLC once the window has been shown, not before.
    QTimer::singleShot(0, this, &EngineProcess::start);
}

EngineProcess::~EngineProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Set before the wait, because waitForFinished can emit finished and onFinished would report
    // this wanted exit as a failure.
    m_stopping = true;
    // End of input tells the helper to stop the disc and quit.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(kShutdownWaitMs)) {
        m_process.kill();
        m_process.waitForFinished(kShutdownWaitMs);
    }
}

QString EngineProcess::defaultProgram()
{
    const QString directory = QCoreApplication::applicationDirPath();
    // The first executable file wins, the one beside the program before the one in libexec; with
    // neither, the result is an empty string.
    for (const QString &candidate : {directory + QStringLiteral("/lumbrel-engine"),
                                     directory + QStringLiteral("/../libexec/lumbrel/lumbrel-engine")}) {
        const QFileInfo file(candidate);
        if (file.isFile() && file.isExecutable())
            return file.canonicalFilePath();
    }
    return {};
}

void EngineProcess::start()
{
    if (m_process.state() != QProcess::NotRunning)
        return;
    // A new reader drops a half-received frame of the previous helper and clears its failed state,
    // which would otherwise silence the new one.
    m_reader = EngineProtocol::Reader();
    m_process.start(m_program, {});
    // QProcess buffers what is written while the program is still starting, so there is no need to
    // wait here.
    write({QStringLiteral("initialise"), {m_engineArguments}});
    if (m_window != 0)
        write({QStringLiteral("setVideoWindow"), {m_window}});
}

void EngineProcess::send(const EngineProtocol::Message &command)
{
    // A helper that has gone is started again by the next disc to open, and
    // told the window it draws into.
    if (command.name == QLatin1String("setVideoWindow"))
        m_window = command.arguments.value(0).toUInt();
    if (command.name == QLatin1String("open"))
        start();
    write(command);
}

void EngineProcess::write(const EngineProtocol::Message &message)
{
    // Without a helper a command is dropped, not queued; the window's id survives because send()
    // has stored it.
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.write(EngineProtocol::encode(message));
}

void EngineProcess::readMessages()
{
    m_reader.append(m_process.readAllStandardOutput());
    while (const std::optional<EngineProtocol::Message> message = m_reader.next()) {
        const QVariantList &arguments = message->arguments;
        // The argument count is checked together with the name, so the indexing below stays in
        // range; messages that do not match are skipped.
        if (message->name == QLatin1String(EngineProtocol::kState) && arguments.size() == 1) {
            emit stateChanged(EngineProtocol::stateFromVariant(arguments[0].toMap()));
        } else if (message->name == QLatin1String(EngineProtocol::kTime) && arguments.size() == 3) {
            emit timeReported(arguments[0].toInt(), arguments[1].toInt(), arguments[2].toInt());
        } else if (message->name == QLatin1String(EngineProtocol::kFailed) && arguments.size() == 1) {
            emit failed(arguments[0].toString());
        }
    }
    // Frames before the broken one have been delivered by now. The kill leads to onFinished, which
    // tells of the stop and the failure.
    if (m_reader.failed())
        m_process.kill();
}

void EngineProcess::onFinished(int exitCode, QProcess::ExitStatus status)
{
    if (m_stopping)
        return;
    // The helper went away in the middle of things: the disc is stopped, and
    // the user is told why.
    EngineState stopped;
    stopped.phase = EngineState::Phase::Stopped;
    emit stateChanged(stopped);
    // An exit code of 0 is reported too, since the helper was not asked to end.
    emit failed(FailureText::engineEnded(status == QProcess::CrashExit ? m_process.errorString()
                                                                        : QString::number(exitCode)));
}
