#include "desktop/X11ScreenSaverSuspender.h"

#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

std::unique_ptr<X11ScreenSaverSuspender> X11ScreenSaverSuspender::create(QObject *parent)
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *display = x11 ? x11->display() : nullptr;
    int eventBase = 0;
    int errorBase = 0;
    if (!display || !XScreenSaverQueryExtension(display, &eventBase, &errorBase))
        return nullptr;
    return std::unique_ptr<X11ScreenSaverSuspender>(new X11ScreenSaverSuspender(display, parent));
}

X11ScreenSaverSuspender::X11ScreenSaverSuspender(_XDisplay *display, QObject *parent)
    : QObject(parent), m_display(display)
{
    m_resetTimer.setInterval(kResetIntervalMs);
    connect(&m_resetTimer, &QTimer::timeout, this, &X11ScreenSaverSuspender::resetIdleTime);
}

X11ScreenSaverSuspender::~X11ScreenSaverSuspender()
{
    setSuspended(false);
}

void X11ScreenSaverSuspender::setSuspended(bool suspended)
{
    if (suspended == m_suspended)
        return;
    m_suspended = suspended;
    XScreenSaverSuspend(m_display, suspended ? True : False);
    if (suspended) {
        m_resetTimer.start();
        resetIdleTime();
    } else {
        m_resetTimer.stop();
        XFlush(m_display);
    }
}

void X11ScreenSaverSuspender::resetIdleTime()
{
    XResetScreenSaver(m_display);
    XFlush(m_display);
}
