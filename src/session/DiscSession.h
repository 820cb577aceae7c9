#pragma once

#include "protocol/DiscLocator.h"
#include "protocol/EngineProtocol.h"
#include "protocol/EngineState.h"
#include "protocol/MenuNavigation.h"
#include "session/DiscDrive.h"
#include "session/DiscPlace.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

class DriveEjector;
class EngineHost;
class StateStore;

// The disc as the window's process plays it: the engine's state as last
// reported, and the one place that decides what a command may do now. A
// command that cannot be carried out raises a DvdError with the text for the
// user; one that can is handed to the engine and returns at once. Widgets,
// the desktop's media controls and the tests all play through it.
class DiscSession final : public QObject
{
    Q_OBJECT

public:
    // What a viewer can ask of the disc.
    enum class Command {
        Play,
        Pause,
        Stop,
        NextChapter,
        PreviousChapter,
        FastForward,
        Rewind,
        RootMenu,
        TitleMenu,
        Jump, // to another moment of the title
        Eject,
    };

    // The streams a viewer steps through, one key each.
    enum class Stream { Audio, Subtitles, Angle };

    // discPath: the drive, image or folder to play; empty: the engine finds the
    // disc. locator: where this machine holds discs, asked whether there is one.
    DiscSession(EngineHost &host, QString discPath, DiscLocator locator = {}, QObject *parent = nullptr);
    ~DiscSession() override;

    [[nodiscard]] const EngineState &state() const { return m_state; }
    // The last time reported of the title playing, packed as TimeCode packs it.
    [[nodiscard]] std::optional<qint32> lastTimeCode() const
    {
        return m_lastTime ? std::optional(m_lastTime->timeCode) : std::nullopt;
    }
    // The last time report of the title playing, whole.
    [[nodiscard]] const std::optional<EngineProtocol::TimeReport> &lastTime() const { return m_lastTime; }
    // Where the picture is within the title now, in milliseconds: the last
    // time reported, run on at the rate since; 0 outside a title.
    [[nodiscard]] qint64 pictureMs() const;

    // Why a command cannot be carried out now, or nothing when it can.
    [[nodiscard]] std::optional<QString> refusal(Command command) const;
    [[nodiscard]] bool can(Command command) const { return !refusal(command); }
    // Whether Play is sure to find no disc: none is playing or opening, and
    // the disc named does not exist, or the drive holds none, or with none
    // named no drive holds one and no mounted file system has a DVD folder.
    // Asks the drives each time, a disc may have come since; where the
    // drives are watched, takes the watch's word for them instead.
    [[nodiscard]] bool knowsNoDisc() const;

    // The drives as the desktop's watch of them tells, first when it starts
    // and then at every change. A video DVD inserted is taken, stopped, when
    // the program was started without a disc or its drive's, or after the
    // disc it had has gone; it does not start by itself. A disc that goes
    // from the drive the session plays stops it and leaves it without one;
    // one going from any other drive changes nothing of what plays.
    void setDrives(const DiscDrives &drives);
    [[nodiscard]] const DiscDrives &drives() const { return m_drives; }
    // The name of the disc taken from a drive, until it plays or goes; empty
    // when none is waiting there.
    [[nodiscard]] const QString &waitingDiscName() const { return m_waitingDiscName; }
    // Who takes discs out of the drives; none before the desktop's services
    // have started (or in tests).
    void setEjector(DriveEjector *ejector) { m_ejector = ejector; }
    // Where each disc was left is kept in store from now on (none: nowhere),
    // and Play on a disc kept there goes straight to its place. The session
    // does not own it.
    void setStateStore(StateStore *store);
    // How often the place is kept while a title plays.
    static constexpr int kKeepPlaceIntervalMs = 5000;
    // A title left this near its end was played to its end.
    static constexpr qint64 kTitleEndMs = 3000;
    // A disc sent to its place is there once its time is this near it; one
    // not there this long after (it would not go) has its place kept anew.
    static constexpr qint64 kLandedWithinMs = 3000;
    static constexpr qint64 kResumeGivenUpMs = 30000;
    // Keeps where the disc is now, in a title; also at Stop and as the
    // program ends.
    void keepPlace();

    // Starts the engine ahead of the first disc; opening a disc starts it too.
    void prepare();
    // The X window the engine draws the picture into.
    void setVideoWindow(quint32 window);

    void play();
    // From now on the disc at path (empty: the one the engine finds), as
    // when a disc is inserted while the program runs: one that is open now
    // is left for it at once; otherwise the next Play opens it.
    void openDisc(const QString &path);
    void pause();
    void stop();
    // Takes the disc out of its drive (the drive of the disc named, else the
    // one with a disc in it, else the first), after stopping it where it
    // plays from there. A drive that refuses is told later, by failed.
    void eject();
    // The speed of the bar's fast forward and rewind, and the fastest the
    // desktop's media controls tell.
    static constexpr double kTrickPlaySpeed = 3.0;
    void playForwards(double speed);
    void playBackwards(double speed);
    // menuId: DvdMenuId's values (2 the title menu, 3 the root menu).
    void showMenu(qint32 menuId);
    void nextChapter();
    void previousChapter();
    // The chapter of the picture on the screen, from 1.
    [[nodiscard]] qint32 currentChapter() const;
    // Steers the disc's menu; false, and nothing done, when no menu shows.
    bool navigate(MenuNavigation direction);
    // Jumps within the title playing, by deltaMs from the picture's moment
    // or to a moment from the title's start: never before its start, and
    // past its end to its end, where the disc goes on as it does at the end.
    // From a pause or trick play the title plays on from there. The words
    // tell the new time and the title's length, or why nothing was done (no
    // title plays, a jump is still on its way): never a box.
    void jumpBy(qint64 deltaMs);
    void jumpTo(qint64 ms);

    // The sound. Always taken, with or without a disc: the engine keeps it for
    // every disc it plays. Any change of the volume ends a mute.
    static constexpr int kVolumeStep = 5;
    // Percent of the disc's own level, bounded to 0 to EngineState::kFullVolume.
    void setVolume(int volume);
    // Up (steps > 0) or down by steps of kVolumeStep.
    void changeVolume(int steps);
    void setMuted(bool muted);
    // The volume as it is heard: 0 while muted.
    [[nodiscard]] int audibleVolume() const { return m_state.muted ? 0 : m_state.volume; }

    // The next stream of its kind in the title playing: audio streams and
    // angles wrap, subtitles go from off through each stream and back to
    // off. Always taken: what it chose, or why there was nothing to choose,
    // is told by noticed(), never as an error.
    void nextStream(Stream stream);
    // The viewer's choice of streams for the disc: kept across titles, Stop
    // and Play and menus, and forgotten for another disc. Setting it (a
    // choice kept from an earlier time) takes it at once where the disc plays.
    [[nodiscard]] const StreamChoice &streamChoice() const { return m_streams; }
    void setStreamChoice(const StreamChoice &streams);

signals:
    // The engine's state has changed.
    void stateChanged();
    // The drives have been told anew (whether there is a disc to play may have changed).
    void drivesChanged();
    // The volume or the mute has changed (stateChanged comes with it).
    void volumeChanged();
    // The sound was asked for (a volume, a step, the mute), from the window
    // or the desktop's media controls: told after it has changed, and also
    // where it stays as it was at either end, which the viewer is shown all
    // the same.
    void soundAsked();
    // The title's playing time, once a second shown.
    void timeReported(qint32 timeCode);
    // A command that was accepted has failed later; the text is for the user.
    // Told once the engine's report that says so has been handled.
    void failed(const QString &description);
    // A short word for the viewer about what has just been done or has just
    // happened (a stream chosen, a jump, a stretch of the disc skipped, a
    // command that had nothing to do): the panel over the picture shows it for
    // a moment and the screen reader is told it. Never a box.
    void noticed(const QString &words);
    // A jump in time has been asked: where to, of how long, in words. The
    // panel's own time line shows the moment, so these are not a line of it;
    // the screen reader is told them.
    void jumpAsked(const QString &whereTo);

private:
    void require(Command command) const;
    void onEngineState(const EngineState &state);
    void onTimeReported(const EngineProtocol::TimeReport &time);
    void onRefused(EngineProtocol::Refusal refusal);
    void onUnavailable();
    void onFailed(const QString &description);
    void tell(const QString &description);
    void askSound(int volume, bool muted);
    // The title set whose menus the root menu call shows.
    [[nodiscard]] int menuTitleSet() const;
    // The chapter the next and previous chapters count from.
    [[nodiscard]] int chapterFrom() const;
    void askChapter(int chapter);
    // The words for the next stream of the kind, which is then asked for;
    // or why there is none.
    [[nodiscard]] QString chooseNext(Stream stream);
    // The picture's clock runs on from where it is now, at the new pace.
    void runPictureClockOn();
    // Whether a jump asked for has yet to show its picture.
    [[nodiscard]] bool jumpUnderWay() const;
    // The drive the disc plays from, or that holds one: empty where that is
    // not known (the engine finds the disc, or the disc is a file).
    [[nodiscard]] QString driveOfDisc() const;
    // The drive whose disc a path names: its device, one of its other names,
    // or a place in its disc's file system; empty for none.
    [[nodiscard]] QString driveNamed(const QString &path) const;
    // With no disc named, the drive Play opens: the first the watch knows to
    // hold a video DVD; empty where it knows none, and the engine looks for a
    // disc itself (a DVD folder on a mounted file system, say).
    [[nodiscard]] QString driveToPlay() const;
    void takeDisc(const QString &device, const QString &name);
    void loseDisc();
    void ejectNow();
    // The disc's facts have come: Play goes on where it was left.
    void discOpened(const DiscInfo &disc);
    // The place of the disc open or stopped (or, without one, of the next
    // to open) is forgotten.
    void forgetPlace();
    // The viewer has gone elsewhere before the disc reached its place.
    void resumeOverruled() { m_resumingTo.reset(); }

    // How long a chapter asked for is counted from before its picture shows.
    static constexpr int kChapterAskedMs = 3000;
    // How long a jump is taken to be on its way at most, should its picture
    // never be told (libVLC seen: some 0.1 to 0.6 s).
    static constexpr int kJumpAskedMs = 2000;

    EngineHost &m_host;
    QString m_discPath;
    DiscLocator m_locator;
    EngineState m_state;
    StreamChoice m_streams;
    std::optional<EngineProtocol::TimeReport> m_lastTime;
    std::optional<int> m_chapterAsked;
    QElapsedTimer m_chapterAskedClock;
    bool m_jumpAsked = false;
    QElapsedTimer m_jumpAskedClock;
    // The number of the sound last asked of the engine: a state that has not
    // carried it out yet (the engine sent it before it had the request, or
    // between two) still carries an older sound, which is not taken.
    quint32 m_soundRequest = 0;
    // Where the picture was at the last report or change of pace, and since when.
    std::optional<qint64> m_anchorMs;
    QElapsedTimer m_sinceAnchor;
    qint64 m_reportedSecond = 0; // the second of the picture's last report
    double m_anchorRate = 1.0;
    bool m_anchorRuns = false;
    // The drives as last told; none until the watch has told them.
    DiscDrives m_drives;
    bool m_drivesKnown = false;
    // The drive the disc named, taken or played by default is in, once the
    // drives have told it.
    QString m_discDrive;
    // An inserted disc is taken: the program was started without a disc, or
    // the disc it had has gone.
    bool m_takesInsertedDisc = false;
    QString m_waitingDiscName;
    // The facts the engine still tells are of a disc that is gone.
    bool m_factsOfGoneDisc = false;
    DriveEjector *m_ejector = nullptr;
    // The drive to eject once the engine has stopped playing from it.
    std::optional<QString> m_ejectAfterStop;
    StateStore *m_store = nullptr;
    QTimer m_keepPlaceTimer;
    // Where the disc was sent, until it is there: its place is not kept meanwhile.
    std::optional<DiscPlace> m_resumingTo;
    QElapsedTimer m_resumingSince;
    // Stop pressed while stopped before any disc was open: the next forgets its place.
    bool m_forgetNextPlace = false;
};
