#include "x11/X11InputWatcher.h"

#include <QGuiApplication>
#include <QLibrary>
#include <QScreen>
#include <QSocketNotifier>

#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>

#include <array>
#include <optional>

namespace {

// The two calls of the XInput library the watch needs. The library is
// loaded when the first watcher is made, not with the program: the window's
// start does not wait for it.
struct XInputCalls {
    decltype(&XIQueryVersion) queryVersion = nullptr;
    decltype(&XISelectEvents) selectEvents = nullptr;
};

const XInputCalls *xinputCalls()
{
    static const std::optional<XInputCalls> calls = []() -> std::optional<XInputCalls> {
        // Stays loaded for the process's life: QLibrary's end does not unload it.
        QLibrary library(QStringLiteral("Xi"), 6);
        if (!library.load())
            return std::nullopt;
        const XInputCalls found{
            .queryVersion = reinterpret_cast<decltype(&XIQueryVersion)>(library.resolve("XIQueryVersion")),
            .selectEvents = reinterpret_cast<decltype(&XISelectEvents)>(library.resolve("XISelectEvents")),
        };
        if (!found.queryVersion || !found.selectEvents)
            return std::nullopt;
        return found;
    }();
    return calls ? &*calls : nullptr;
}

} // namespace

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
    const XInputCalls *calls = xinputCalls();
    if (!calls)
        return nullptr;
    std::unique_ptr<_XDisplay, DisplayCloser> display(XOpenDisplay(nullptr));
    if (!display)
        return nullptr;
    int opcode = 0, firstEvent = 0, firstError = 0;
    if (!XQueryExtension(display.get(), "XInputExtension", &opcode, &firstEvent, &firstError))
        return nullptr;
    // Raw events reach every client from version 2.1 on, grabs or not.
    int major = 2, minor = 2;
    if (calls->queryVersion(display.get(), &major, &minor) != Success || (major == 2 && minor < 1))
        return nullptr;

    std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
    XISetMask(bits.data(), XI_RawButtonPress);
    XISetMask(bits.data(), XI_RawButtonRelease);
    XIEventMask mask{};
    mask.deviceid = XIAllMasterDevices;
    mask.mask_len = static_cast<int>(bits.size());
    mask.mask = bits.data();
    calls->selectEvents(display.get(), DefaultRootWindow(display.get()), &mask, 1);
    XSync(display.get(), False);
    return std::shared_ptr<X11InputWatcher>(new X11InputWatcher(std::move(display), opcode));
}

X11InputWatcher::X11InputWatcher(std::unique_ptr<_XDisplay, DisplayCloser> display, int inputOpcode)
    : m_display(std::move(display)), m_inputOpcode(inputOpcode)
{
    m_notifier = new QSocketNotifier(ConnectionNumber(m_display.get()), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11InputWatcher::deliverPending);
    // The buttons already held when the watch begins.
    (void)pointer();
}

X11InputWatcher::~X11InputWatcher() = default;

void X11InputWatcher::deliverPending()
{
    readPending();
    // A listener that asks for the pointer reads the presses after its own:
    // they wait here, and this loop tells them after it, in their order.
    if (m_telling)
        return;
    m_telling = true;
    while (!m_presses.empty()) {
        const int button = m_presses.front();
        m_presses.pop_front();
        emit pressed(button);
    }
    m_telling = false;
}

void X11InputWatcher::readPending()
{
    while (XPending(m_display.get()) > 0) {
        XEvent event;
        XNextEvent(m_display.get(), &event);
        XGenericEventCookie *cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != m_inputOpcode)
            continue;
        if (!XGetEventData(m_display.get(), cookie))
            continue;
        const int type = cookie->evtype;
        const int button = static_cast<const XIRawEvent *>(cookie->data)->detail;
        XFreeEventData(m_display.get(), cookie);
        // Buttons 1 to 5 have masks (the wheel's are 4 and 5); others are only told.
        const unsigned mask = button >= 1 && button <= 5 ? Button1Mask << (button - 1) : 0;
        if (type == XI_RawButtonRelease) {
            m_held &= ~mask;
        } else if (type == XI_RawButtonPress && button > 0) {
            m_held |= mask;
            m_presses.push_back(button);
        }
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
    // The server's answer is the truth; the round trip may have brought
    // presses and releases in with it, which are older than the answer.
    deliverPending();
    m_held = mask & (Button1Mask | Button2Mask | Button3Mask | Button4Mask | Button5Mask);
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
