#pragma once

#include "protocol/EngineState.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <optional>

class DiscSession;

// What was just done, over the picture for a moment, in the window as in
// full screen: the chapter of how many, the time and the title's length, the
// pace (‖ paused, ▶▶ ×3, ◀◀ ×3), the volume when it has changed, and the
// session's short words for the viewer. All of it is the session's, as the
// status line's is: no clock of its own. The same words go to the screen
// reader (told). A native child window of the picture's holder (the picture
// widget, or the full-screen window), stacked above the picture's own, which
// libVLC draws into; clicks go through it to the picture, and it covers a
// disc menu's buttons at most for the moment after a command. While a title
// is paused a small ‖ stays after that moment.
class PicturePanel final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kShownMs = 2000;

    explicit PicturePanel(DiscSession &session, QWidget *holder = nullptr);

    // Into a holder of the picture, above the picture's own window, which lies
    // at picture there (logical pixels). Hidden until the next command, but
    // for the ‖ of a paused title.
    void moveTo(QWidget &holder, QRect picture, bool fullScreen);
    // The picture's place in its holder; the panel keeps to its lower left.
    void placeIn(QRect picture);
    // Shown for kShownMs from now; a command has been given.
    void showForAMoment();
    // Shown with the volume, which a command has just set (or left at its end).
    void showVolume();
    // Shown with words of the session's for the viewer.
    void showWords(const QString &words);
    // Shown for a jump in time: its time line tells where to, the screen
    // reader is told the words.
    void showJump(const QString &whereTo);
    // Gone at once: full screen has ended.
    void dismiss();
    void onPointerMoved();
    // What it shows, a line each.
    [[nodiscard]] QStringList lines() const;
    [[nodiscard]] bool inFullScreen() const { return m_fullScreen; }

signals:
    // The words a screen reader is to be told, as the panel shows them.
    void told(const QString &words);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // How the disc goes in a menu or a title; nothing elsewhere.
    struct Pace {
        bool paused = false;
        bool rewinding = false;
        double rate = 1.0;
        bool operator==(const Pace &) const = default;
    };
    [[nodiscard]] static std::optional<Pace> paceOf(const EngineState &state);
    [[nodiscard]] static QString paceWords(const Pace &pace);

    [[nodiscard]] bool titlePaused() const;
    // The ‖ alone, while a title is paused.
    void showPausedMark();
    void onSessionState();
    void onMomentOver();
    void refresh();
    [[nodiscard]] QString volumeLine() const;
    [[nodiscard]] QFont textFont() const;

    DiscSession &m_session;
    QTimer m_hideTimer;
    QRect m_picture;
    bool m_fullScreen = false;
    // Since it was last hidden.
    bool m_volumeChanged = false;
    QString m_words;
    // After the moment, while a title is paused: the ‖ alone.
    bool m_pausedMark = false;
    // The chapter and the pace shown last, to see them change.
    int m_title = -1;
    int m_chapter = -1;
    std::optional<Pace> m_pace;
};
