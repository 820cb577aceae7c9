#pragma once

#include "player/EngineProtocol.h"
#include "player/EngineState.h"
#include "player/MenuNavigation.h"

#include <QObject>
#include <QStringList>

// Where the DVD engine runs, as the picture's side sees it: commands go in and
// return at once; what the disc does comes back as signals on the window's
// thread. The engine can live in a helper process, so that a disc that crashes
// libVLC takes only the helper down, or on a thread of the window's own.
class EngineHost : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~EngineHost() override = default;

    void setVideoWindow(quint32 window) { send({QStringLiteral("setVideoWindow"), {window}}); }
    void open(const QString &path) { send({QStringLiteral("open"), {path}}); }
    void resume() { send({QStringLiteral("resume"), {}}); }
    void pause() { send({QStringLiteral("pause"), {}}); }
    void stop() { send({QStringLiteral("stop"), {}}); }
    void playForwards(double speed) { send({QStringLiteral("playForwards"), {speed}}); }
    void playBackwards(double speed) { send({QStringLiteral("playBackwards"), {speed}}); }
    void nextChapter() { send({QStringLiteral("nextChapter"), {}}); }
    void previousChapter() { send({QStringLiteral("previousChapter"), {}}); }
    void showRootMenu() { send({QStringLiteral("showRootMenu"), {}}); }
    void showTitleMenu() { send({QStringLiteral("showTitleMenu"), {}}); }
    void navigate(MenuNavigation direction) { send({QStringLiteral("navigate"), {static_cast<int>(direction)}}); }

signals:
    void stateChanged(const EngineState &state);
    void timeReported(qint32 timeCode, int title, int chapter);
    void failed(const QString &description);

protected:
    // Hands a command to the engine, wherever it runs.
    virtual void send(const EngineProtocol::Message &command) = 0;
};
