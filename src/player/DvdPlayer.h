#pragma once

#include "session/DiscSession.h"
#include "session/DvdError.h"
#include "session/DvdMenuId.h"

#include <QString>
#include <QVariant>
#include <QWidget>

// The component's members in the order of their dispatch ids.
enum class DvdDispatchId : int {
    Play = 2,
    Pause = 3,
    Stop = 4,
    PlayBackwards = 10,
    PlayForwards = 11,
    ShowMenu = 12,
    FullScreenMode = 16,
    PlayNextChapter = 28,
    PlayPrevChapter = 29,
    CurrentChapter = 36,
    DVDTimeCode2bstr = 68,
};

// What the component is doing, as PlayState tells it.
enum class DvdPlayState : int {
    Stopped = 1, // no disc yet, or stopped
    Paused = 2,
    Running = 3, // opening the disc or playing it, a title or its menus
};

// Event codes carried by DVDNotify.
enum class DvdEventCode : qint32 {
    DomainChange = 0x101,    // parameter 1: the DvdDomain the disc is in now
    CurrentHmsfTime = 0x11A, // parameter 1: the playing time, packed hh/mm/ss/ff
};

// Where the disc is: in one of its menus, in a title, or stopped after playing.
enum class DvdDomain : qint32 {
    Menu = 1,
    Title = 2,
    Stopped = 3,
};

// The DVD playback component as the window sees it: a control inside the video
// panel that finds, navigates and shows the disc by itself. Every operation may
// fail with a DvdError. Operations that act on the disc return at once; what the
// disc does later is told through DVDNotify, and a failure that only shows
// later (a disc that turns out unreadable) through CommandFailed.
class DvdPlayer : public QWidget
{
    Q_OBJECT

public:
    // The picture takes the focus, by Tab or by a click, so that keys can
    // steer the disc's menus.
    explicit DvdPlayer(QWidget *parent = nullptr) : QWidget(parent) { setFocusPolicy(Qt::StrongFocus); }
    ~DvdPlayer() override = default;

    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    // Takes the disc out of the drive, stopping it first where it plays.
    virtual void Eject() = 0;
    virtual void PlayBackwards(double speed, bool flag) = 0;
    virtual void PlayForwards(double speed, bool flag) = 0;
    virtual void ShowMenu(qint32 menuId) = 0;
    [[nodiscard]] virtual bool FullScreenMode() const = 0;
    virtual void setFullScreenMode(bool fullScreen) = 0;
    virtual void PlayNextChapter() = 0;
    virtual void PlayPrevChapter() = 0;
    [[nodiscard]] virtual qint32 CurrentChapter() const = 0;
    [[nodiscard]] virtual QString DVDTimeCode2bstr(qint32 timeCode) const = 0;
    [[nodiscard]] virtual DvdPlayState PlayState() const = 0;

    // The sound, in percent of the disc's own level. A change of the volume
    // ends a mute.
    [[nodiscard]] virtual int Volume() const = 0;
    virtual void setVolume(int volume) = 0;
    // Up (steps > 0) or down by the component's own steps.
    virtual void ChangeVolume(int steps) = 0;
    [[nodiscard]] virtual bool Mute() const = 0;
    virtual void setMute(bool mute) = 0;
    // The next audio stream, subtitle stream or angle of the title playing;
    // what it chose, or why there was none, is told as a word, never as an error.
    virtual void NextStream(DiscSession::Stream stream) = 0;

    // Steers the disc's menu with an arrow key, or activates its highlighted
    // button with Enter; false, and nothing done, when no menu shows or the
    // key is not one of those.
    virtual bool navigateWithKey(int key) = 0;

    // Jumps within the title playing by deltaMs (back below 0); what it did,
    // or why it did nothing, is told in words, never in a box.
    virtual void JumpBy(qint64 deltaMs) = 0;
    // Whether a title shows (playing or paused), where the arrow keys jump.
    [[nodiscard]] virtual bool InTitle() const = 0;
    // In a title, the jump of a key of the command table's jumps; false, and
    // nothing done, where no title shows or the key is none of those. A
    // held key (repeated) jumps once.
    bool jumpWithKey(int key, bool repeated);

signals:
    void DVDNotify(qint32 eventCode, const QVariant &param1, const QVariant &param2);
    // A command that was accepted has failed later; the text is for the user.
    void CommandFailed(const QString &description);
    // A double click on the picture in the window (not in full screen) that
    // chose no button of a disc menu.
    void DblClick();
    // Esc or a double click on the full-screen picture: the viewer asks to
    // leave full screen, which the window does by its full-screen command.
    void LeaveFullScreenAsked();
    // The mouse wheel over the picture: notches away from the user (> 0) or towards.
    void WheelTurned(int notches);
    // Words about what was just done, which the panel over the picture shows:
    // for screen readers, which are told them as the status line's news.
    void PanelTold(const QString &words);
};
