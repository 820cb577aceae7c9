#pragma once

#include <QObject>
#include <QPoint>

#include <memory>
#include <optional>

struct _XDisplay;
class QSocketNotifier;

// Mouse buttons as the X server sees them, on a connection of the program's
// own: every press anywhere on the screen (XInput2 raw events on the root
// window), whichever window or program it lands on, and the pointer's current
// position and buttons. Qt sees no clicks on the picture, which libVLC takes.
class X11ButtonWatcher : public QObject
{
    Q_OBJECT

public:
    // Nothing when there is no X display or it lacks XInput 2.
    [[nodiscard]] static std::unique_ptr<X11ButtonWatcher> create(QObject *parent = nullptr);
    ~X11ButtonWatcher() override;

    struct Pointer {
        QPoint position; // in Qt's device-independent pixels, as windows are placed
        unsigned buttons = 0; // X button masks (Button1Mask …)
    };
    [[nodiscard]] std::optional<Pointer> pointer();

    // Delivers the presses that have arrived and not yet been told.
    void deliverPending();

signals:
    void pressed(int button);

private:
    struct DisplayCloser {
        void operator()(_XDisplay *display) const;
    };

    X11ButtonWatcher(std::unique_ptr<_XDisplay, DisplayCloser> display, int inputOpcode, QObject *parent);

    std::unique_ptr<_XDisplay, DisplayCloser> m_display;
    int m_inputOpcode = 0;
    QSocketNotifier *m_notifier = nullptr;
};
