/*
 * Keeps an X window for the picture under a parent given by its id, over an X connection of its
 * own. create() makes and maps it, reparent() moves it to another parent, and park() leaves it
 * unmapped under the root window until the next reparent(). Requests are flushed or synced at
 * once, as Xlib would otherwise hold them in its buffer.
 */
#include "player/VideoSurface.h"

#include <X11/Xlib.h>

#include <algorithm>

namespace {

// Cast unclamped, a negative size would wrap to a huge one: -1 gives 1 here, not 4294967295.
unsigned int dimension(int value)
{
    // X windows cannot be empty.
    return static_cast<unsigned int>(std::max(value, 1));
}

} // namespace

void VideoSurface::DisplayCloser::operator()(_XDisplay *display) const
{
    XCloseDisplay(display);
}

std::unique_ptr<VideoSurface> VideoSurface::create(unsigned long parent, QSize size)
{
    std::unique_ptr<_XDisplay, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display || parent == 0)
        return nullptr;
    const int screen = DefaultScreen(display.get());
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display.get(), screen);
    attributes.event_mask = NoEventMask;
    const Window window = XCreateWindow(display.get(), parent, 0, 0, dimension(size.width()),
                                        dimension(size.height()), 0, CopyFromParent, InputOutput, CopyFromParent,
                                        CWBackPixel | CWEventMask, &attributes);
    XMapWindow(display.get(), window);
    // The id is known before the server has made the window; after this, other connections can use
    // it.
    XSync(display.get(), False);
    return std::unique_ptr<VideoSurface>(new VideoSurface(std::move(display), window));
}

VideoSurface::VideoSurface(std::unique_ptr<_XDisplay, DisplayCloser> display, unsigned long window)
    : m_display(std::move(display)), m_window(window)
{
}

VideoSurface::~VideoSurface()
{
    XDestroyWindow(m_display.get(), m_window);
    XSync(m_display.get(), False);
}

void VideoSurface::resize(QSize size)
{
    XResizeWindow(m_display.get(), m_window, dimension(size.width()), dimension(size.height()));
    XFlush(m_display.get());
}

void VideoSurface::reparent(unsigned long parent, QSize size)
{
    m_parked = false;
    XReparentWindow(m_display.get(), m_window, parent, 0, 0);
    XMoveResizeWindow(m_display.get(), m_window, 0, 0, dimension(size.width()), dimension(size.height()));
    XMapWindow(m_display.get(), m_window);
    XFlush(m_display.get());
}

// X destroys a window's children along with it, so this has to come before the parent goes.
void VideoSurface::park()
{
    if (m_parked)
        return;
    m_parked = true;
    // Unmapped first, because XReparentWindow maps a mapped window again, here on the root window.
    XUnmapWindow(m_display.get(), m_window);
    XReparentWindow(m_display.get(), m_window, DefaultRootWindow(m_display.get()), 0, 0);
    // Done before the parent's window is destroyed on the other connection.
    XSync(m_display.get(), False);
}

void VideoSurface::clear()
{
    XClearWindow(m_display.get(), m_window);
    XFlush(m_display.get());
}
