#pragma once

#include "protocol/EngineProtocol.h"
#include "protocol/EngineState.h"
#include "engine/PlaybackClock.h"
#include "protocol/MenuNavigation.h"
#include "engine/VideoOutputChoice.h"
#include "engine/VlcHandles.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <mutex>
#include <optional>

class PictureCover;
class PictureDraws;
class QTimer;
class RewindSteps;

// libVLC playing a DVD with its menus, in the helper process. Every libVLC call
// is made on the thread the engine lives on, the helper's main thread. libVLC's
// events arrive on libVLC's threads; they are copied and handled on the
// engine's thread, and what the window needs is sent on as signals from there.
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
    // every disc from now on.
    void setVolume(int volume, bool muted);

    // The rate libVLC is held at while it is shown a rewind's steps: the
    // first picture after a seek comes once libVLC's lead has played out at
    // this rate.
    static constexpr float kRewindHoldRate = 8.0f;
    // How long a disc may take from Play to a picture (a menu or a title)
    // before the user is told that it shows nothing.
    static constexpr int kPictureTimeoutMs = 8000;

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
    static void onVlcEvent(const libvlc_event_t *event, void *data);
    static void onVlcLog(void *data, int level, const libvlc_log_t *context, const char *format, va_list args);
    static void onDialogError(void *data, const char *title, const char *text);

    void handleTime(int title, qint64 milliseconds, qint64 wall);
    void scheduleReport();
    void reportTime();
    // Milliseconds of one monotonic clock, the same on every thread.
    [[nodiscard]] static qint64 wallClock();
    void handleTitleChanged(int title);
    void handleChapterChanged(int chapter);
    void handlePhase(EngineState::Phase phase, qint64 wall);
    void handleFlush(qint64 wall);
    void handleDrawn(qint64 wall);
    void handleError();
    void handleVideoOutput(const QString &module);
    void handleAudioSelected();
    // Shows the subtitles a household player would for the audio playing.
    void chooseSubtitles();
    // Seeks to where the title is, which starts libVLC's clock again.
    void restartClockInTitle();
    // Plays the disc opened last from its start (its first play), or
    // straight from its title menu.
    void startMedia(bool atTitleMenu);
    bool updateAudioLanguage();
    void handleVideoOutputs(int count);
    void applyVolume();
    void handleNoPicture();
    void handleRefusedJump();
    void expectRefusal(EngineProtocol::Refusal refusal);
    void rewindStep(qint64 targetMs);
    void rewindReachedStart();
    // Ends a rewind; libVLC plays on from its last step unless it stays paused.
    void stopRewind(bool paused = false);
    void publish();
    void fail(const QString &description);
    [[nodiscard]] QString lastEngineDetail();
    // The video output that suits the display.
    [[nodiscard]] static VideoOutputChoice::Choice videoOutput();
    void clearEngineDetail();

    QStringList m_arguments;
    QString m_userLanguage; // the language of the user's locale ("ja")
    QString m_discPath;     // the disc opened last
    Vlc::Instance m_instance;
    Vlc::Player m_player;
    Vlc::Media m_media;
    quint32 m_window = 0;
    EngineState m_state;
    RewindSteps *m_rewind = nullptr;
    // The pauses the rewind asked of libVLC, whose events are its own.
    int m_rewindPauses = 0;
    QTimer *m_pictureWatchdog = nullptr;
    bool m_pictureSeen = false; // since the disc was opened
    bool m_titleMenuPending = false;
    bool m_rootMenuByTitle = false; // a refused root menu is reached by way of a title
    bool m_rootMenuPending = false; // the root menu, once that title has begun
    int m_menusOfTitleSet = 0; // whose menus title 0 shows: a title set's, or 0 for the disc's own
    bool m_stopRequested = false;
    // What to tell the window if the disc refuses the last jump.
    std::optional<EngineProtocol::Refusal> m_refusal;
    QElapsedTimer m_refusalClock;

    // Counts the discs opened; read on libVLC's threads to tag their events.
    std::atomic<int> m_mediaGeneration{0};
    // The title playing, read on libVLC's threads to leave the menus' times out.
    std::atomic<int> m_liveTitle{-1};
    // The time of the picture on the screen, reported once a second.
    PlaybackClock m_clock;
    PictureDraws *m_draws = nullptr;
    PictureCover *m_cover = nullptr; // with the X11 outputs only
    QTimer *m_reportTimer = nullptr;
    int m_framesPerSecond = 30;
    // A title has played far enough to report its time, since the disc was opened.
    bool m_titlePlayed = false;
    // libVLC's chapter, which runs ahead of the picture's: the state's chapter
    // is the picture's once the title's time has been reported.
    int m_readerChapter = -1;
    bool m_titleReported = false;

    // The engine's last error messages, written on libVLC's threads.
    std::mutex m_detailMutex;
    QString m_lastDetail;
};
