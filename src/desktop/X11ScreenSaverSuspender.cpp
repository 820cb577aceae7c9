/*
 * Keeps the X server from blanking the screen, through a screensaver library loaded at run time.
 * create() needs Qt's X11 display, the library's calls and the server's extension, and gives null
 * when one is missing. setSuspended() then switches the server's suspension and the timer that
 * resets the idle time together, and the destructor ends both.
 */
#include "desktop/X11ScreenSaverSuspender.h"

#include <QGuiApplication>
#include <QLibrary>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <optional>

// The calls of the X screensaver library. It is loaded when the first
// suspender is made, once the window is up, not with the program: the
// window's start does not wait for it.
struct X11ScreenSaverSuspender::Calls {
    decltype(&XScreenSaverQueryExtension) queryExtension = nullptr;
    decltype(&XScreenSaverSuspend) suspend = nullptr;

    [[nodiscard]] static const Calls *loaded()
    {
        // Worked out at the first call and kept: a failed load is remembered too, not tried again.
        static const std::optional<Calls> calls = []() -> std::optional<Calls> {
            // Stays loaded for the process's life: QLibrary's end does not unload it.
            QLibrary library(QStringLiteral("Xss"), 1);
            if (!library.load())
                return std::nullopt;
            const Calls found{
                .queryExtension = reinterpret_cast<decltype(&XScreenSaverQueryExtension)>(
                    library.resolve("XScreenSaverQueryExtension")),
                .suspend = reinterpret_cast<decltype(&XScreenSaverSuspend)>(library.resolve("XScreenSaverSuspend")),
            };
            if (!found.queryExtension || !found.suspend)
                return std::nullopt;
            return found;
        }();
        return calls ? &*calls : nullptr;
    }
};

std::unique_ptr<X11ScreenSaverSuspender> X11ScreenSaverSuspender::create(QObject *parent)
{
    const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display *display = x11 ? x11->display() : nullptr;
    const Calls *calls = display ? Calls::loaded() : nullptr;
    int eventBase = 0;
    int errorBase = 0;
    if (!calls || !calls->queryExtension(display, &eventBase, &errorBase))
        return nullptr;
    return std::unique_ptr<X11ScreenSaverSuspender>(new X11ScreenSaverSuspender(display, *calls, parent));
}

X11ScreenSaverSuspender::X11ScreenSaverSuspender(_XDisplay *display, const Calls &calls, QObject *parent)
    : QObject(parent), m_display(display), m_calls(calls)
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
    // The server counts suspensions per client, so a repeated true would need as many calls to
    // undo.
    if (suspended == m_suspended)
        return;
    m_suspended = suspended;
    m_calls.suspend(m_display, suspended ? True : False);
    if (suspended) {
        m_resetTimer.start();
        // The timer first fires after a whole interval, so the first reset is made here; its flush
        // also sends the suspend request.
        resetIdleTime();
    } else {
        m_resetTimer.stop();
        // No reset follows on this path, so the queued request needs a flush of its own.
        XFlush(m_display);
    }
}

void X11ScreenSaverSuspender::resetIdleTime()
{
    XResetScreenSaver(m_display);
    XFlush(m_display);
}
