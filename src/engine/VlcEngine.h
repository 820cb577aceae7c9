#pragma once

#include "engine/DiscFacts.h"
#include "engine/DiscRegisters.h"
#include "engine/DiscTracks.h"
#include "engine/MenuJumps.h"
#include "engine/PlaybackClock.h"
#include "engine/ResumeJump.h"
#include "engine/VlcHandles.h"
#include "protocol/EngineProtocol.h"
#include "protocol/EngineState.h"
#include "protocol/MenuNavigation.h"

#include <QObject>
#include <QString>
#include <QStringList>

class LibvlcLogReader;
class PhaseMachine;
class PictureTime;
class PlayerEvents;
class TrickPlay;

// libVLC playing a DVD with its menus, in the helper process. Every libVLC call
// is made on the thread the engine lives on, the helper's main thread. libVLC's
// events arrive on libVLC's threads; they are copied and handled on the
// engine's thread (PlayerEvents, LibvlcLogReader), and what the window needs
// is sent on as signals from there. The engine holds the state and the
// player, and coordinates the parts that decide and time: the phases
// (PhaseMachine), the menu jumps (MenuJumps), the picture's time
// (PictureTime), the speeds (TrickPlay), audio and subtitles (DiscTracks).
class VlcEngine : public QObject
{
    Q_OBJECT

public:
    // arguments: libVLC options beyond the ones every player uses.
    explicit VlcEngine(QStringList arguments, QObject *parent = nullptr);
    ~VlcEngine() override;

    // The libVLC options every player uses, before any of its own.
    [[nodiscard]] static QStringList baseArguments();

    // All of these run on the engine's thread.
    void initialise();
    void shutdown();
    void setVideoWindow(quint32 window);
    // Opens the disc at path, or the first disc found when path is empty, and
    // plays it with the streams the viewer chose for it.
    void open(const QString &path, const StreamChoice &streams = {});
    void resume();
    void pause();
    void stop();
    void playForwards(double speed);
    void playBackwards(double speed);
    // A chapter of the title playing, counted from 0; the window has decided
    // which. One the title does not have is not asked of libVLC.
    void playChapter(int chapter);
    void showRootMenu();
    void showTitleMenu();
    void navigate(MenuNavigation direction);
    // A moment of the title playing, in milliseconds from its start; from
    // trick play the title plays on from there at normal speed, and a pause
    // stays. At or past the title's end its last moments play, and the disc
    // goes on as it does at the end.
    void seek(qint64 timeMs);
    // The disc just opened goes to a title (from 1) and the time in it, where
    // the viewer left it, as soon as it lets it; a title it does not have is
    // not asked of libVLC.
    void playFrom(int title, qint64 ms);
    // The sound's volume (0 to EngineState::kFullVolume) and mute, kept for
    // every disc from now on; request: the window's number for the change,
    // told back in the state.
    void setVolume(int volume, bool muted, quint32 request);
    // The viewer's choice of streams for the disc open, held from now on in
    // every title that has them.
    void chooseStreams(const StreamChoice &streams);

signals:
    void stateChanged(const EngineState &state);
    // The playing time of a title, at most once per shown second.
    void timeReported(const EngineProtocol::TimeReport &time);
    void failed(const QString &description);
    // The disc's own program has chosen streams anew, over some of the
    // viewer's choice: streams is the choice held from now on.
    void discChoseStreams(const StreamChoice &streams);
    // The disc would not make the last jump asked of it; it plays on.
    void refused(EngineProtocol::Refusal refusal);
    // libVLC would not start.
    void unavailable();
    // The disc could not be read for a stretch of the title, which playback
    // passed over (ReadRecovery); it plays on.
    void skipped(qint64 skippedMs);

private:
    void handleTime(int title, qint64 milliseconds, qint64 wall);
    void reportTime(const PlaybackClock::Report &report);
    void handleTitleChanged(int title);
    // Plays the title the disc chained into again from the start of the
    // chapter it went into.
    void restartChainedTitle();
    void handleChapterChanged(int chapter);
    void handlePhase(EngineState::Phase phase, qint64 wall);
    void handleError();
    void handleVideoOutput(const QString &module);
    void handleVideoOutputs(int count);
    void handleAudioSelected();
    void handleRefusedJump();
    void rewindReachedStart();
    // Shows the subtitles a household player would for the audio playing.
    void chooseSubtitles();
    bool updateAudioLanguage();
    // Plays the streams the viewer chose, in a title that has them.
    void applyStreamChoice();
    // Gives up the viewer's choice of the audio or the angle where the disc's
    // program has set its register since (a button of its menu), as a title begins.
    void followTheDiscsChoice();
    // The stream registers as they are now, in a title.
    void noteRegisters();
    // The streams of the title as they are now, into the state; whether they changed.
    bool updateStreams();
    // Plays the disc opened last from its start (its first play), or
    // straight from its title menu.
    void startMedia(bool atTitleMenu);
    void carryOut(const MenuJumps::Call &call);
    void carryOut(const ResumeJump::Call &call);
    // The one place a rewind ends, whatever ends it (a command, a jump, the
    // title's start, the end of play): libVLC plays on from its last step at
    // the normal rate unless it stays paused, and the state says so.
    void endRewind(bool paused = false);
    // Forwards at rate from now on (1 normal, above it fast), a rewind ended;
    // TrickPlay sets libVLC's rate, and the picture's clock follows it.
    void playAt(double rate);
    // Play has ended (a stop, the disc's end, a failure): trick play ends
    // with it, the picture's clock stops and the picture is gone.
    void endPlay();
    // At normal speed and out of a pause: Play, and a menu call first.
    void playOn();
    void applyVolume();
    // The one way the engine stops libVLC.
    void stopPlayer();
    [[nodiscard]] bool stoppedOrIdle() const;
    void publish();
    void fail(const QString &description);

    QStringList m_arguments;
    QString m_discPath; // the disc opened last
    Vlc::Instance m_instance;
    Vlc::Player m_player;
    Vlc::Media m_media;
    QStringList m_mediaOptions; // for the video output chosen
    quint32 m_window = 0;
    EngineState m_state;
    // The disc open, with what only the engine reads of it; m_state.disc is the same.
    std::shared_ptr<const DiscFacts> m_disc;
    DiscTracks m_tracks;
    StreamChoice m_streams;
    // The stream registers as the viewer's choice left them, for the disc open.
    std::optional<DiscRegisters::Streams> m_registers;
    MenuJumps m_menus;
    ResumeJump m_resume;
    LibvlcLogReader *m_log = nullptr;
    PlayerEvents *m_events = nullptr;
    PictureTime *m_time = nullptr;
    TrickPlay *m_trick = nullptr;
    PhaseMachine *m_phases = nullptr;
};
