#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>

class DiscSession;

// Where the disc is, over the full-screen picture for a moment after each
// command, chapter change or movement of the pointer: the chapter of how
// many, the time and the title's length, what the disc does when it is not
// simply playing, and the volume when it has changed. All of it is the
// session's, as the status line's is: no clock of its own. A native child
// window of the full-screen window, stacked above the picture's, in the
// program's own font; clicks go through it to the picture, and over a disc's
// menu the pointer does not bring it, so that it covers a button at most for
// the moment after a command.
class FullScreenOverlay final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kShownMs = 2000;

    FullScreenOverlay(DiscSession &session, QWidget &fullScreen);

    // Shown for kShownMs from now; a command has been given.
    void showForAMoment();
    // Shown with the volume, which a command has just set.
    void showVolume();
    // Gone at once: full screen has ended.
    void dismiss();
    void onPointerMoved();
    // The picture's place in the full-screen window; the overlay keeps to its lower left.
    void placeIn(QRect picture);
    // What it shows, a line each.
    [[nodiscard]] QStringList lines() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void onSessionState();
    void refresh();
    [[nodiscard]] QFont textFont() const;

    DiscSession &m_session;
    QTimer m_hideTimer;
    QRect m_picture;
    // Since it was last hidden.
    bool m_volumeChanged = false;
    // The chapter shown last, to see it change.
    int m_title = -1;
    int m_chapter = -1;
};
