#pragma once

#include <QSize>

#include <memory>

struct _XDisplay;

// The X window libVLC draws into: a plain child window of the program's own,
// on a connection of its own, that selects no input. X gives mouse buttons to
// one client per window, and Qt takes them on every window it makes; on this
// one libVLC can take them, for hover and clicks on the disc's menu buttons.
class VideoSurface
{
public:
    // A black child window of parent; nothing when no X display can be reached.
    [[nodiscard]] static std::unique_ptr<VideoSurface> create(unsigned long parent, QSize size);
    ~VideoSurface();

    VideoSurface(const VideoSurface &) = delete;
    VideoSurface &operator=(const VideoSurface &) = delete;

    [[nodiscard]] unsigned long window() const { return m_window; }
    void resize(QSize size);
    // Moves the window into another parent (the full-screen window and back),
    // where it fills size from the top-left corner.
    void reparent(unsigned long parent, QSize size);
    // Moves the window out of its parent, unmapped, just before that parent's
    // X window goes: the engine may still draw into it until it has stopped,
    // and must not find it destroyed under it.
    void park();
    // Paints the window black: libVLC leaves the last picture it drew.
    void clear();
    [[nodiscard]] bool parked() const { return m_parked; }

private:
    struct DisplayCloser {
        void operator()(_XDisplay *display) const;
    };

    VideoSurface(std::unique_ptr<_XDisplay, DisplayCloser> display, unsigned long window);

    std::unique_ptr<_XDisplay, DisplayCloser> m_display;
    unsigned long m_window = 0;
    bool m_parked = false;
};
