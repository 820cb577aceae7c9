#include "x11/X11InputWatcher.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <array>

void X11InputWatcher::DisplayCloser::operator()(_XDisplay *display) const
{
    XCloseDisplay(display);
}

std::shared_ptr<X11InputWatcher> X11InputWatcher::shared()
{
    static std::weak_ptr<X11InputWatcher> current;
    std::shared_ptr<X11InputWatcher> watcher = current.lock();
    if (!watcher) {
        watcher = create();
        current = watcher;
    }
    return watcher;
}

std::shared_ptr<X11InputWatcher> X11InputWatcher::create()
{
    std::unique_ptr<_XDisplay, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display)
        return nullptr;
    int opcode = 0, firstEvent = 0, firstError = 0;
    if (!XQueryExtension(display.get(), "XInputExtension", &opcode, &firstEvent, &firstError))
        return nullptr;
    // Raw events reach every client from version 2.1 on, grabs or not.
    int major = 2, minor = 2;
    if (XIQueryVersion(display.get(), &major, &minor) != Success || (major == 2 && minor < 1))
        return nullptr;

    std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
    XISetMask(bits.data(), XI_RawButtonPress);
    XIEventMask mask{};
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = static_cast<int>(bits.size());
    mask.mask = bits.data();
    XISelectEvents(display.get(), DefaultRootWindow(display.get()), &mask, 1);
    XSync(display.get(), False);
    return std::shared_ptr<X11InputWatcher>(new X11InputWatcher(std::move(display), opcode));
}

X11InputWatcher::X11InputWatcher(std::unique_ptr<_XDisplay, DisplayCloser> display, int inputOpcode)
    : m_display(std::move(display)), m_inputOpcode(inputOpcode)
{
    m_notifier = new QSocketNotifier(ConnectionNumber(m_display.get()), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11InputWatcher::deliverPending);
}

X11InputWatcher::~X11InputWatcher() = default;

void X11InputWatcher::deliverPending()
{
    while (XPending(m_display.get()) > 0) {
        XEvent event;
        XNextEvent(m_display.get(), &event);
        XGenericEventCookie *cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != m_inputOpcode)
            continue;
        if (!XGetEventData(m_display.get(), cookie))
            continue;
        int button = 0;
        if (cookie->evtype == XI_RawButtonPress)
            button = static_cast<const XIRawEvent *>(cookie->data)->detail;
        XFreeEventData(m_display.get(), cookie);
        if (button > 0)
            emit pressed(button);
    }
}

std::optional<X11InputWatcher::Pointer> X11InputWatcher::pointer()
{
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(m_display.get(), DefaultRootWindow(m_display.get()), &root, &child, &rootX, &rootY,
                       &windowX, &windowY, &mask))
        return std::nullopt;
    // The round trip may have brought presses in with it.
    deliverPending();
    // X speaks in device pixels, the program's windows in Qt's own.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
    return Pointer{QPoint(qRound(rootX / ratio), qRound(rootY / ratio)), mask};
}

bool X11InputWatcher::pointerOver(unsigned long window)
{
    const Window root = DefaultRootWindow(m_display.get());
    Window rootReturn = 0, topLevel = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned int mask = 0;
    if (window == 0
        || !XQueryPointer(m_display.get(), root, &rootReturn, &topLevel, &rootX, &rootY, &windowX, &windowY, &mask)
        || topLevel == 0)
        return false;
    // The top level under the pointer is the window itself or the frame the
    // window manager has put it in. Only the program's own window and its
    // frames are asked about: another program's may go at any moment, and
    // asking after a window that has gone ends the program.
    for (Window current = window; current != 0 && current != root;) {
        if (current == topLevel)
            return true;
        Window treeRoot = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(m_display.get(), current, &treeRoot, &parent, &children, &count))
            return false;
        if (children)
            XFree(children);
        current = parent;
    }
    return false;
}
