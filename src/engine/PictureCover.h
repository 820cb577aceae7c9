#pragma once

#include <QObject>
#include <QtGlobal>

class DamageConnection;
class QTimer;

// libVLC's X11 outputs show the first pictures of a new output at the size
// they had before libVLC has taken the picture's window's size in: unscaled
// in a window placed for the picture (a crop of the frame's top left, or the
// frame in the window's top left corner), for up to half a second at a
// title's start, until the next frame after libVLC has placed its window
// again. (libVLC's X11 output opens with pictures of the frame's own size and
// only takes the window's size in after it has shown the first frame, which
// comes before the clock runs: the second comes ~0.6 s later.)
//
// Where the X server has Composite and Render, libVLC's new window is drawn
// off the screen until it draws to scale, and what it draws unscaled is shown
// in a window of the engine's own over it, scaled by the X server to libVLC's
// window: the first frame shows at once and at its size. Once libVLC draws a
// picture that fills its window, its window is put back on the screen as it
// is. (A drawing that fills a window no larger than a disc's frame may be an
// unscaled crop: there the first such drawing waits under the cover.)
//
// Elsewhere, from the moment libVLC makes its window, black windows of the
// engine's own lie over it, but for the top and bottom quarters of two
// columns of pixels, in the middle and by libVLC's window's right edge: the X
// server tells (Damage) what libVLC draws there, and once libVLC's window
// fills the picture's window and a drawing reaches the middle column's top
// and bottom edges and the right column, the picture has its scale and the
// cover goes. (An unscaled frame reaches the top and bottom where its own size
// is the window's, as a 16:9 PAL frame's 720 x 576 pixels in a 1024 x 576
// picture, but not the right edge. The middle row stays covered, where a
// picture's shape is seen first.) (Fully covered, libVLC would draw nothing
// at all; drawn off the screen, it always draws. The OpenGL output scales as
// it draws and needs none of this.)
//
// Should a picture to scale never come, the cover goes after a while: a
// picture out of scale is still better than none.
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

signals:
    // libVLC drew in its window off the screen, where the picture's window
    // is not told it changed (wall: ms of the steady clock); what it drew is
    // about to be shown.
    void drawn(qint64 wall);

private:
    void readEvents();
    void cover(bool on);
    void libvlcWindowMade(quint32 window, int x, int y, int width, int height);
    // Takes libVLC's new window off the screen; false where it stays on it.
    bool redirect();
    // libVLC's drawing in its window off the screen: to scale, or shown
    // scaled over it.
    void drawnOffScreen(int left, int top, int right, int bottom);
    // The drawing kept, spread over libVLC's window (where libVLC will
    // place it), in the copy over it.
    void showCopy();
    // libVLC's drawing off the screen kept in a pixmap of the engine's own:
    // libVLC's window may change under it.
    void keepDrawing(int x, int y, int width, int height);
    void dropDrawing();
    // Drawings are counted from events sent after this.
    void markDrawingsFromHere();
    // libVLC's window's pixmap off the screen, named to be read.
    void nameDrawn();
    void forgetDrawn();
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
    // Over libVLC's window drawn off the screen, the drawing shown scaled;
    // its Render picture, and the Render formats of the two windows' visuals.
    quint32 m_copy = 0;
    quint32 m_copyPicture = 0;
    quint32 m_libvlcFormat = 0;
    bool m_redirected = false;
    bool m_copyShown = false;
    quint8 m_libvlcDepth = 0;
    quint32 m_drawn = 0;
    // Damage told before libVLC's window was off the screen (its own
    // background, as it was redirected) or resized there is no drawing of
    // libVLC's.
    quint32 m_countFrom = 0;
    // Drawings off the screen that filled libVLC's window; whether one did
    // not; the last such, kept, with its Render picture.
    int m_wholeDrawings = 0;
    bool m_sawUnscaled = false;
    bool m_resized = false;
    quint32 m_drawing = 0;
    quint32 m_drawingPicture = 0;
    int m_drawnWidth = 0;
    int m_drawnHeight = 0;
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
