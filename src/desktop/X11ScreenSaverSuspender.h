#pragma once

#include <QObject>
#include <QTimer>

#include <memory>

struct _XDisplay;

// Keeps the X server's own screensaver and its idle time from blanking the
// screen: the server's saver is suspended, and the idle time that desktop
// screensavers watch is reset now and then, as a keypress would.
class X11ScreenSaverSuspender final : public QObject
{
    Q_OBJECT

public:
    // How often the idle time is reset while suspended.
    static constexpr int kResetIntervalMs = 5000;

    // Nothing where the window is not on X11 or the server lacks the extension.
    [[nodiscard]] static std::unique_ptr<X11ScreenSaverSuspender> create(QObject *parent = nullptr);
    ~X11ScreenSaverSuspender() override;

    void setSuspended(bool suspended);

private:
    struct Calls;

    X11ScreenSaverSuspender(_XDisplay *display, const Calls &calls, QObject *parent);
    void resetIdleTime();

    _XDisplay *m_display; // the window's own connection, owned by Qt
    const Calls &m_calls;
    QTimer m_resetTimer;
    bool m_suspended = false;
};
