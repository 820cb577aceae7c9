#pragma once

#include "protocol/EngineProtocol.h"
#include "protocol/EngineState.h"
#include "protocol/MenuNavigation.h"

#include <QObject>

// The DVD engine as the window's process sees it: commands go in and return at
// once; what the disc does comes back as signals on the window's thread. The
// engine lives in a helper process, so that a disc that crashes libVLC takes
// only the helper down; tests put a stand-in of their own here.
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
    // nothing of it is needed before. Opening a disc starts it too.
    virtual void prepare() = 0;

    void setVideoWindow(quint32 window) { send({.kind = Kind::SetVideoWindow, .window = window}); }
    void open(const QString &path, const StreamChoice &streams = {})
    {
        send({.kind = Kind::Open, .path = path, .streams = streams});
    }
    void resume() { send({.kind = Kind::Resume}); }
    void pause() { send({.kind = Kind::Pause}); }
    void stop() { send({.kind = Kind::Stop}); }
    void playForwards(double speed) { send({.kind = Kind::PlayForwards, .speed = speed}); }
    void playBackwards(double speed) { send({.kind = Kind::PlayBackwards, .speed = speed}); }
    void playChapter(int chapter) { send({.kind = Kind::PlayChapter, .chapter = chapter}); }
    void showRootMenu() { send({.kind = Kind::ShowRootMenu}); }
    void showTitleMenu() { send({.kind = Kind::ShowTitleMenu}); }
    void playFrom(int title, qint64 timeMs) { send({.kind = Kind::PlayFrom, .title = title, .timeMs = timeMs}); }
    void navigate(MenuNavigation direction) { send({.kind = Kind::Navigate, .direction = direction}); }
    // A moment of the title playing, in milliseconds from its start.
    void seek(qint64 timeMs) { send({.kind = Kind::Seek, .timeMs = timeMs}); }
    // request: the change's number, counted up by the caller.
    void setVolume(int volume, bool muted, quint32 request)
    {
        send({.kind = Kind::SetVolume, .volume = volume, .muted = muted, .soundRequest = request});
    }

    void chooseStreams(const StreamChoice &streams) { send({.kind = Kind::ChooseStreams, .streams = streams}); }

signals:
    void stateChanged(const EngineState &state);
    void timeReported(const EngineProtocol::TimeReport &time);
    void failed(const QString &description);
    // The disc would not make the last jump; it plays on where it is.
    void refused(EngineProtocol::Refusal refusal);
    // The disc's own program has chosen streams anew: streams is the viewer's
    // choice that holds from now on.
    void discChoseStreams(const StreamChoice &streams);
    // There is no engine: the helper would not start, or libVLC in it.
    void unavailable();
    // The disc could not be read for a stretch of the title, which playback
    // passed over; it plays on.
    void skipped(qint64 skippedMs);

protected:
    // Hands a command to the engine.
    virtual void send(const Command &command) = 0;
};
