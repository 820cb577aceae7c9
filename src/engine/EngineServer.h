#pragma once

#include "protocol/EngineProtocol.h"

#include <QObject>

#include <memory>

class QSocketNotifier;
class QTimer;
class VlcEngine;

// The helper process's side: commands from the window on one descriptor drive
// the engine; its state, time and failures go back on the other. The first
// command must greet with this build's protocol version; a window of another
// build is answered with this one's and left. A command that does not decode
// ends the helper with a report on standard error.
class EngineServer : public QObject
{
    Q_OBJECT

public:
    // output: the descriptor the events are written to.
    explicit EngineServer(int input, int output, QObject *parent = nullptr);
    ~EngineServer() override;

signals:
    // The helper has nothing more to do; exitCode tells why.
    void finished(int exitCode);

private:
    void readCommands();
    void dispatch(const EngineProtocol::Command &command);
    void greet(const EngineProtocol::Command &hello);
    void writeState(const EngineState &state);
    void write(const EngineProtocol::Event &event);
    void refuse(const QString &why);
    void finish(int exitCode);

    int m_input;
    int m_output;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_trimTimer = nullptr;
    EngineProtocol::FrameReader m_reader;
    std::unique_ptr<VlcEngine> m_engine;
    // The disc whose facts the window was told last.
    std::shared_ptr<const DiscInfo> m_discTold;
    bool m_greeted = false;
    bool m_finished = false;
};
