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
// its window again. (libVLC's X11 output opens with pictures of the frame's
// own size and only takes the window's size in after it has shown the first
// frame, which comes before the clock runs: the second comes ~0.6 s later.)
// So from the moment libVLC makes its window, black windows of the engine's
// own lie over it, but for the top and bottom quarters of two columns of
// pixels, in the middle and by libVLC's window's right edge: the X server
// tells (Damage) what libVLC draws there, and once libVLC's window fills the
// picture's window and a drawing reaches the middle column's top and bottom
// edges and the right column, the picture has its scale and the cover goes.
// (An unscaled frame reaches the top and bottom where its own size is the
// window's, as a 16:9 PAL frame's 720 x 576 pixels in a 1024 x 576 picture,
// but not the right edge. The middle row stays covered, where a picture's
// shape is seen first.)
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
    // picture's top and its bottom edge in the middle, and the right column,
    // so far in one batch of events.
    void drawnAt(int x, int y, int width, int height, bool &top, bool &bottom, bool &right) const;
    // The right column's x in the picture's window (the middle one's where
    // libVLC's window is no wider than a frame drawn unscaled).
    [[nodiscard]] int rightColumn() const;
    [[nodiscard]] bool fills() const;

    DamageConnection *m_x = nullptr;
    QTimer *m_giveUp = nullptr;
    quint32 m_surface = 0;
    // Left of the middle column, between it and the right column, right of
    // that, and the middle halves of the two columns.
    static constexpr int kPieces = 5;
    quint32 m_covers[kPieces] = {};
    quint32 m_libvlcWindow = 0;
    quint32 m_damage = 0;
    int m_width = 0;
    int m_height = 0;
    // libVLC's window, in the picture's window.
    int m_libvlcX = 0;
    int m_libvlcY = 0;
    int m_libvlcWidth = 0;
    int m_libvlcHeight = 0;
    int m_rightColumn = 0;
    bool m_covering = false;
};
