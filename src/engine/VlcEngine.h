#pragma once

#include "engine/DiscFacts.h"
#include "engine/DiscTracks.h"
#include "engine/MenuJumps.h"
#include "engine/PlaybackClock.h"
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
    // Opens the disc at path, or the first disc found when path is empty, and plays it.
    void open(const QString &path);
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
    // The sound's volume (0 to EngineState::kFullVolume) and mute, kept for
    // every disc from now on; request: the window's number for the change,
    // told back in the state.
    void setVolume(int volume, bool muted, quint32 request);

signals:
    void stateChanged(const EngineState &state);
    // The playing time of a title, at most once per shown second.
    void timeReported(const EngineProtocol::TimeReport &time);
    void failed(const QString &description);
    // The disc would not make the last jump asked of it; it plays on.
    void refused(EngineProtocol::Refusal refusal);
    // libVLC would not start.
    void unavailable();

private:
    void handleTime(int title, qint64 milliseconds, qint64 wall);
    void reportTime(const PlaybackClock::Report &report);
    void handleTitleChanged(int title);
    // Plays the title the disc chained into again from the start of chapter
    // (counted from 0), the one it went into.
    void restartChainedTitle(int chapter);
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
    // Plays the disc opened last from its start (its first play), or
    // straight from its title menu.
    void startMedia(bool atTitleMenu);
    void carryOut(const MenuJumps::Call &call);
    // Ends a rewind; libVLC plays on from its last step unless it stays paused.
    void stopRewind(bool paused = false);
    // Ends any trick play: the rate is TrickPlay's to set, and the picture's clock follows it.
    void playAtNormalSpeed();
    // At normal speed and out of a pause: Play, and a menu call first.
    void playOn();
    void applyVolume();
    [[nodiscard]] bool stoppedOrIdle() const;
    void publish();
    void fail(const QString &description);

    QStringList m_arguments;
    QString m_discPath; // the disc opened last
    Vlc::Instance m_instance;
    Vlc::Player m_player;
    Vlc::Media m_media;
    quint32 m_window = 0;
    EngineState m_state;
    // The disc open, with what only the engine reads of it; m_state.disc is the same.
    std::shared_ptr<const DiscFacts> m_disc;
    DiscTracks m_tracks;
    MenuJumps m_menus;
    // The disc went by itself into another title of the same title set,
    // which is to play again from its first frame once libVLC tells its
    // chapter for sure.
    bool m_chainRestartDue = false;
    LibvlcLogReader *m_log = nullptr;
    PlayerEvents *m_events = nullptr;
    PictureTime *m_time = nullptr;
    TrickPlay *m_trick = nullptr;
    PhaseMachine *m_phases = nullptr;
};
