#include "x11/X11PopupStacking.h"

#include <QGuiApplication>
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

bool keepInside(QWindow &popup, QWindow &owner)
{
    Display *display = qtDisplay();
    if (!display || !onXWayland() || popup.isVisible() || owner.windowState() != Qt::WindowFullScreen)
        return false;
    // On Qt's own connection, so that it comes before Qt places and maps the
    // popup; the owner covers the screen from its origin, so that the place
    // Qt gives the popup on the screen is its place in the owner too.
    XReparentWindow(display, static_cast<Window>(popup.winId()), static_cast<Window>(owner.winId()), 0, 0);
    XFlush(display);
    return true;
}

void release(QWindow &popup)
{
    Display *display = qtDisplay();
    if (!display)
        return;
    XReparentWindow(display, static_cast<Window>(popup.winId()), DefaultRootWindow(display), 0, 0);
    XFlush(display);
}

} // namespace X11PopupStacking
