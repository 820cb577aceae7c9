#pragma once

#include "player/EngineHost.h"

#include <QThread>

class VlcEngine;

// The engine on a thread of the window's process: for when the helper
// program cannot be found. A disc that crashes libVLC then ends the program.
class EngineThread final : public EngineHost
{
    Q_OBJECT

public:
    explicit EngineThread(const QStringList &arguments, QObject *parent = nullptr);
    ~EngineThread() override;

    void prepare() override;

protected:
    void send(const Command &command) override;

private:
    QThread m_thread;
    VlcEngine *m_engine = nullptr; // lives on m_thread and is deleted there, or here if it never ran
};
