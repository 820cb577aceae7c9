#pragma once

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

    virtual void setVideoWindow(quint32 window) = 0;
    virtual void open(const QString &path) = 0;
    virtual void resume() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual void playForwards(double speed) = 0;
    virtual void playBackwards(double speed) = 0;
    virtual void nextChapter() = 0;
    virtual void previousChapter() = 0;
    virtual void showRootMenu() = 0;
    virtual void showTitleMenu() = 0;
    virtual void navigate(MenuNavigation direction) = 0;

signals:
    void stateChanged(const EngineState &state);
    void timeReported(qint32 timeCode, int title, int chapter);
    void failed(const QString &description);
};
