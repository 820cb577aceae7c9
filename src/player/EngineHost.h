#pragma once

#include "engine/EngineProtocol.h"
#include "engine/EngineState.h"
#include "engine/MenuNavigation.h"

#include <QObject>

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

    using Command = EngineProtocol::Command;
    using Kind = Command::Kind;

    // Starts the engine ahead of the first disc, so that Play does not wait
    // for libVLC to load; called once the window is on the screen, since
    // nothing of it is needed before. The first command starts it too.
    virtual void prepare() = 0;

    void setVideoWindow(quint32 window) { send({.kind = Kind::SetVideoWindow, .window = window}); }
    void open(const QString &path) { send({.kind = Kind::Open, .path = path}); }
    void resume() { send({.kind = Kind::Resume}); }
    void pause() { send({.kind = Kind::Pause}); }
    void stop() { send({.kind = Kind::Stop}); }
    void playForwards(double speed) { send({.kind = Kind::PlayForwards, .speed = speed}); }
    void playBackwards(double speed) { send({.kind = Kind::PlayBackwards, .speed = speed}); }
    void nextChapter() { send({.kind = Kind::NextChapter}); }
    void previousChapter() { send({.kind = Kind::PreviousChapter}); }
    void showRootMenu() { send({.kind = Kind::ShowRootMenu}); }
    void showTitleMenu() { send({.kind = Kind::ShowTitleMenu}); }
    void navigate(MenuNavigation direction) { send({.kind = Kind::Navigate, .direction = direction}); }

signals:
    void stateChanged(const EngineState &state);
    void timeReported(qint32 timeCode, int title, int chapter);
    void failed(const QString &description);

protected:
    // Hands a command to the engine, wherever it runs.
    virtual void send(const Command &command) = 0;
};
