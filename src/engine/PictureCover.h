#pragma once

#include <QObject>
#include <QtGlobal>

class DamageConnection;
class QTimer;

// libVLC's X11 outputs show the first pictures of a new output at the size
// they had before libVLC has taken the picture's window's size in: unscaled
// in a window placed for the frame's own size (a crop of the frame's top
// left), or scaled for the window of an earlier output, for up to half a
// second at a title's start, until the next frame after libVLC has placed
// its window again. So from the moment libVLC makes its window, black
// windows of the engine's own lie over it, but for the top and bottom
// quarters of the column of pixels in the middle: the X server tells
// (Damage) what libVLC draws there, and once libVLC's window fills the
// picture's window and a drawing reaches both its top and its bottom edge,
// the picture has its scale and the cover goes. (The middle row stays
// covered, where a picture's shape is seen first.)
// (Fully covered, libVLC would draw nothing at all. The OpenGL output scales
// as it draws and needs none.) Should that never come, the cover goes after a
// while: a picture out of scale is still better than none.
class PictureCover : public QObject
{
    Q_OBJECT

public:
    explicit PictureCover(QObject *parent = nullptr);
    ~PictureCover() override;

    // The longest libVLC's window stays covered.
    static constexpr int kLongestCoverMs = 3000;

    // Covers libVLC's new windows in this window from now on (0: none).
    void watch(quint32 window);
    [[nodiscard]] bool covering() const { return m_covering; }

private:
    void readEvents();
    void cover(bool on);
    void libvlcWindowMade(quint32 window, int x, int y, int width, int height);
    // A drawing's rectangle, in libVLC's window; whether it reached the
    // picture's top and its bottom edge so far in one batch of events.
    void drawnAt(int x, int y, int width, int height, bool &top, bool &bottom) const;
    [[nodiscard]] bool fills() const;

    DamageConnection *m_x = nullptr;
    QTimer *m_giveUp = nullptr;
    quint32 m_surface = 0;
    quint32 m_covers[3] = {}; // left and right of the middle column, and its middle half
    quint32 m_libvlcWindow = 0;
    quint32 m_damage = 0;
    int m_width = 0;
    int m_height = 0;
    // libVLC's window, in the picture's window.
    int m_libvlcX = 0;
    int m_libvlcY = 0;
    int m_libvlcWidth = 0;
    int m_libvlcHeight = 0;
    bool m_covering = false;
};
