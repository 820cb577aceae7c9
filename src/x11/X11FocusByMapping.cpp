/*
 * Gives a window a fresh X mapping by hiding and showing it, for a window manager whose name
 * begins with "Weston". windowManagerNeedsIt finds that name through the root window's properties.
 * remapInPlace measures the window and its frame, hides the window, sends the root a
 * ConfigureNotify made up from those measurements, and shows the window again. Both work on Qt's
 * own X connection and do nothing without one.
 */
#include "x11/X11FocusByMapping.h"

#include <QGuiApplication>
#include <QWindow>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The shadow weston's window frames have on every side, outside the frame drawn.
constexpr int kWestonFrameShadow = 32;

// Null when there is no application object or Qt is not running on X11.
Display *qtDisplay()
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

// The window that holds window as the root's child: its frame, or itself.
Window frameOf(Display *display, Window window)
{
    for (;;) {
        Window root = None;
        Window parent = None;
        Window *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            return window;
        // Xlib allocates the list of children even though only the parent is wanted.
        if (children)
            XFree(children);
        if (parent == None || parent == root)
            return window;
        window = parent;
    }
}

} // namespace

namespace X11FocusByMapping {

bool windowManagerNeedsIt()
{
    Display *display = qtDisplay();
    if (!display)
        return false;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Atom name = XInternAtom(display, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const auto property = [&](Window window, Atom atom, Atom type) -> QByteArray {
        Atom actualType = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(display, window, atom, 0, 64, False, type, &actualType, &format, &items, &after, &data)
                != Success
            || !data)
            return {};
        // Xlib hands 32-bit items over as longs.
        const unsigned long itemSize = format == 32 ? sizeof(long) : static_cast<unsigned long>(format / 8);
        // QByteArray copies the bytes, so Xlib's buffer can be freed next.
        const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(items * itemSize));
        XFree(data);
        return bytes;
    };
    const QByteArray wm = property(DefaultRootWindow(display), check, XA_WINDOW);
    // An absent property comes back empty and ends the search here. A window id is one 32-bit
    // item, held in a long: 8 bytes on a 64-bit system, the size of Window.
    if (wm.size() < static_cast<qsizetype>(sizeof(Window)))
        return false;
    const Window manager = *reinterpret_cast<const Window *>(wm.constData());
    return property(manager, name, utf8).startsWith("Weston");
}

void remapInPlace(QWindow &window)
{
    Display *display = qtDisplay();
    if (!display)
        return;
    const auto id = static_cast<Window>(window.winId());
    // Found and measured before hide(), since a window manager may take the frame away once the
    // window is unmapped.
    const Window frame = frameOf(display, id);
    Window root = None;
    int x = 0;
    int y = 0;
    unsigned int width = 0;
    unsigned int height = 0;
    unsigned int border = 0;
    unsigned int depth = 0;
    if (!XGetGeometry(display, frame, &root, &x, &y, &width, &height, &border, &depth))
        return;
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, id, &attributes);
    window.hide();
    XEvent event{};
    event.xconfigure.type = ConfigureNotify;
    event.xconfigure.display = display;
    event.xconfigure.event = root;
    event.xconfigure.window = id;
    // The frame's corner lies outside its shadow: a frame at x = 100 reports 132. A window without
    // a frame reports its own corner unchanged.
    event.xconfigure.x = frame == id ? x : x + kWestonFrameShadow;
    event.xconfigure.y = frame == id ? y : y + kWestonFrameShadow;
    event.xconfigure.width = attributes.width;
    event.xconfigure.height = attributes.height;
    // These masks deliver the event to whoever has selected them on the root, as a window manager
    // does.
    XSendEvent(display, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &event);
    // Sends the queued event off before show() asks for the new mapping.
    XFlush(display);
    window.show();
}

} // namespace X11FocusByMapping
