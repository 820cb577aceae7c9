#pragma once

#include "player/EngineProtocol.h"

#include <QObject>

#include <memory>

class QSocketNotifier;
class VlcEngine;

// The helper process's side: commands from the window on standard input drive
// the engine; its state, time and failures go back on the protocol channel.
class EngineServer : public QObject
{
    Q_OBJECT

public:
    // output: the descriptor the messages are written to.
    explicit EngineServer(int input, int output, QObject *parent = nullptr);
    ~EngineServer() override;

private:
    void readCommands();
    void dispatch(const EngineProtocol::Message &message);
    void write(const EngineProtocol::Message &message);
    void finish();

    int m_input;
    int m_output;
    QSocketNotifier *m_notifier = nullptr;
    EngineProtocol::Reader m_reader;
    std::unique_ptr<VlcEngine> m_engine;
};
