#pragma once

#include "client/EngineHost.h"

#include <QList>

// An engine that records what it is asked and says what a test tells it to,
// for the session and the desktop without libVLC or a helper.
class FakeEngineHost final : public EngineHost
{
    Q_OBJECT

public:
    using EngineHost::EngineHost;

    void prepare() override { ++prepared; }

    // What the engine would report.
    void report(const EngineState &state) { emit stateChanged(state); }
    void reportTime(qint32 timeCode, int title, int chapter, qint64 shownMs = 0, bool jumped = false)
    {
        emit timeReported({.timeCode = timeCode, .title = title, .chapter = chapter, .shownMs = shownMs, .jumped = jumped});
    }

    [[nodiscard]] QList<Command::Kind> kinds() const;

    QList<Command> commands;
    int prepared = 0;

protected:
    void send(const Command &command) override { commands.append(command); }
};
