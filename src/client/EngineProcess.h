#pragma once

#include "client/EngineHost.h"
#include "client/ProcessProgress.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <optional>

// The engine in a helper process of its own (lumbrel-engine), which draws into
// the window's X window. libVLC and the DVD libraries run there only: a disc
// whose navigation data crashes them ends the helper, the window reports it,
// and the next Play starts a new helper. A helper of another build, or one that
// says what cannot be decoded, is refused and ended the same way, and so is a
// helper that is stuck: the window pings it and never waits for it, and one
// that keeps quiet while it visibly gets on (a slow machine) is given longer.
class EngineProcess final : public EngineHost
{
    Q_OBJECT

public:
    EngineProcess(QString program, QStringList engineArguments, QObject *parent = nullptr);
    ~EngineProcess() override;

    // The helper beside the program, or in the libexec folder of its prefix;
    // empty when there is none.
    [[nodiscard]] static QString defaultProgram();

    void prepare() override;
    // Ends the helper, waiting a little for it to stop the disc: the program
    // does this on its way out, before the windows the helper draws into go.
    // Nothing the helper says afterwards is heard. The helper's exit code,
    // nothing when it crashed or had to be killed.
    std::optional<int> shutDown();

    [[nodiscard]] bool isRunning() const;
    // The helper's process, 0 while none runs.
    [[nodiscard]] qint64 processId() const;
    // How often the helper is asked whether it is there: while a disc is
    // open, and after each command until the helper has shown it carried it out.
    static constexpr int kPingIntervalMs = 1000;
    // How long it may keep quiet before it is taken for stuck and ended: when
    // it does not get on meanwhile (no processor time used, no thread running
    // or waiting for a processor or a device), and however busy it is.
    static constexpr int kUnansweredLimitMs = 6000;
    static constexpr int kBusyUnansweredLimitMs = 45000;
    struct WatchdogLimits {
        int stuckMs = kUnansweredLimitMs;
        int busyMs = kBusyUnansweredLimitMs;
    };
    void setWatchdogLimits(WatchdogLimits limits) { m_limits = limits; }

protected:
    void send(const Command &command) override;

private:
    void start();
    void write(const Command &command);
    void readEvents();
    void handle(const EngineProtocol::Event &event);
    void abandon(const QString &description);
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void checkAnswering();
    void watchWhileNeeded();
    // The disc stopped, as the window takes it when the helper has gone.
    [[nodiscard]] EngineState stoppedState() const;

    QString m_program;
    QStringList m_engineArguments;
    QProcess m_process;
    EngineProtocol::FrameReader m_reader;
    QList<Command> m_waiting; // for the helper after a refused one
    QTimer m_pingTimer;
    QElapsedTimer m_lastHeard;
    WatchdogLimits m_limits;
    // The helper's progress at the last look, while it keeps quiet.
    std::optional<ProcessProgress> m_progress;
    quint32 m_window = 0;
    // The sound last asked for, which a helper started again is told.
    std::optional<Command> m_sound;
    bool m_greeted = false;
    // The facts of the disc the helper has open, as it told them.
    std::shared_ptr<const DiscInfo> m_disc;
    bool m_abandoned = false;
    bool m_stopping = false;
    // What the watchdog needs to know: whether a disc is open, and whether a
    // command is still to be confirmed by a pong after it.
    bool m_discOpen = false;
    bool m_commandUnconfirmed = false;
    bool m_pingAfterCommand = false;
};
