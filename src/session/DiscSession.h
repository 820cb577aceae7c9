#pragma once

#include "protocol/DiscLocator.h"
#include "protocol/EngineProtocol.h"
#include "protocol/EngineState.h"
#include "protocol/MenuNavigation.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <optional>

class EngineHost;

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
    };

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
    // Asks the drives each time: a disc may have come since.
    [[nodiscard]] bool knowsNoDisc() const;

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

signals:
    // The engine's state has changed.
    void stateChanged();
    // The volume or the mute has changed (stateChanged comes with it).
    void volumeChanged();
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

private:
    void require(Command command) const;
    void onEngineState(const EngineState &state);
    void onTimeReported(const EngineProtocol::TimeReport &time);
    void onRefused(EngineProtocol::Refusal refusal);
    void onUnavailable();
    void tell(const QString &description);
    void askSound(int volume, bool muted);
    // The title set whose menus the root menu call shows.
    [[nodiscard]] int menuTitleSet() const;
    // The chapter the next and previous chapters count from.
    [[nodiscard]] int chapterFrom() const;
    void askChapter(int chapter);
    // The picture's clock runs on from where it is now, at the new pace.
    void runPictureClockOn();

    // How long a chapter asked for is counted from before its picture shows.
    static constexpr int kChapterAskedMs = 3000;

    EngineHost &m_host;
    QString m_discPath;
    DiscLocator m_locator;
    EngineState m_state;
    std::optional<EngineProtocol::TimeReport> m_lastTime;
    std::optional<int> m_chapterAsked;
    QElapsedTimer m_chapterAskedClock;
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
};
