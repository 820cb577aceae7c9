#pragma once

#include <QObject>
#include <QtGlobal>

#include <memory>

struct xcb_connection_t;
class QSocketNotifier;

// libVLC's X11 outputs show the first pictures of a new output unscaled, in
// a window of their own placed for the size libVLC assumes before it has
// taken the picture's window's size in: a crop of the frame's top left (or
// with XVideo an oversized frame), for up to half a second at each title's
// start, until the next frame after libVLC has placed its window again. So
// from the moment libVLC makes its window until it has placed it to fill the
// picture's window, a black window of the engine's own lies over it. (The
// OpenGL output scales as it draws and needs none.) On an XCB connection of
// its own, read on the thread it lives on.
class PictureCover : public QObject
{
    Q_OBJECT

public:
    explicit PictureCover(QObject *parent = nullptr);
    ~PictureCover() override;

    // Covers libVLC's new windows in this window from now on (0: none).
    void watch(quint32 window);
    [[nodiscard]] bool covering() const { return m_covering; }

private:
    struct ConnectionCloser {
        void operator()(xcb_connection_t *connection) const;
    };

    bool connectOnce();
    void readEvents();
    void cover(bool on);
    [[nodiscard]] bool fills(int width, int height) const;

    std::unique_ptr<xcb_connection_t, ConnectionCloser> m_connection;
    QSocketNotifier *m_notifier = nullptr;
    bool m_unavailable = false;
    quint32 m_surface = 0;
    quint32 m_cover = 0;
    quint32 m_libvlcWindow = 0;
    int m_width = 0;
    int m_height = 0;
    bool m_covering = false;
};
