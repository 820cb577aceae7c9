/*
 * Moves a popup's X window into the window it was opened over, and back to the root, by
 * reparenting it on Qt's X connection. mustBeInside tells whether the move is needed, moveInside
 * makes it for a popup already visible, and release undoes it.
 */
#include "x11/X11PopupStacking.h"

#include <QGuiApplication>
#include <QPoint>
#include <QScreen>
#include <QWindow>

#include <X11/Xlib.h>

namespace {

Display *qtDisplay()
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

} // namespace

namespace X11PopupStacking {

bool onXWayland()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    // XWayland names its RandR outputs after itself.
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen && screen->name().startsWith(QLatin1String("XWAYLAND"));
}

bool mustBeInside(const QWindow &owner)
{
    return qtDisplay() && onXWayland() && owner.windowState() == Qt::WindowFullScreen;
}

void moveInside(QWindow &popup, QWindow &owner)
{
    Display *display = qtDisplay();
    if (!display || !popup.isVisible())
        return;
    // Where Qt has put it on the screen, in the owner.
    const QPoint inOwner = popup.position() - owner.position();
    // The server unmaps a mapped window and maps it again as it reparents it, so the popup stays
    // shown.
    XReparentWindow(display, static_cast<Window>(popup.winId()), static_cast<Window>(owner.winId()), inOwner.x(),
                    inOwner.y());
    XFlush(display);
}

void release(QWindow &popup)
{
    Display *display = qtDisplay();
    if (!display)
        return;
    // As long as the popup is a child, destroying the owner's X window destroys the popup's too.
    XReparentWindow(display, static_cast<Window>(popup.winId()), DefaultRootWindow(display), 0, 0);
    XFlush(display);
}

} // namespace X11PopupStacking
