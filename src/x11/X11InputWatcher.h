#pragma once

#include <QObject>
#include <QPoint>

#include <deque>
#include <memory>
#include <optional>

struct _XDisplay;
class QSocketNotifier;

// Mouse buttons as the X server sees them, on a connection of the program's
// own: every press and release anywhere on the screen (XInput2 raw events on
// the root window), whichever window or program it lands on, the buttons held
// down as those events tell it, and the pointer's current position. Qt sees no
// clicks on the picture, which libVLC takes. One watcher serves the whole
// process: the picture and the right-click poll share it.
class X11InputWatcher : public QObject
{
    Q_OBJECT

public:
    // The process's watcher, made by the first to ask and kept while anyone
    // holds it; nothing when there is no X display or it lacks XInput 2.
    [[nodiscard]] static std::shared_ptr<X11InputWatcher> shared();
    ~X11InputWatcher() override;

    struct Pointer {
        QPoint position; // in Qt's device-independent pixels, as windows are placed
        unsigned buttons = 0; // X button masks (Button1Mask …)
    };
    // Asks the server where the pointer is: a round trip.
    [[nodiscard]] std::optional<Pointer> pointer();
    // Whether the pointer is over window, a top-level window of this
    // program's, with no other top-level window above it there.
    [[nodiscard]] bool pointerOver(unsigned long window);
    // The buttons held down (X button masks), from the presses and releases
    // delivered so far: no round trip, for a poll that looks ten times a
    // second while the mouse mostly rests.
    [[nodiscard]] unsigned heldButtons() const { return m_held; }

    // Delivers the presses and releases that have arrived and not yet been told.
    void deliverPending();

signals:
    // Told in the order the presses were made, also when a listener asks
    // for the pointer (which reads later presses) before it returns.
    void pressed(int button);

private:
    struct DisplayCloser {
        void operator()(_XDisplay *display) const;
    };

    X11InputWatcher(std::unique_ptr<_XDisplay, DisplayCloser> display, int inputOpcode);
    [[nodiscard]] static std::shared_ptr<X11InputWatcher> create();
    // Takes the events that have arrived: the buttons held, the presses to tell.
    void readPending();

    std::unique_ptr<_XDisplay, DisplayCloser> m_display;
    int m_inputOpcode = 0;
    unsigned m_held = 0;
    QSocketNotifier *m_notifier = nullptr;
    // Presses read and not yet told, oldest first; whether they are being told.
    std::deque<int> m_presses;
    bool m_telling = false;
};
