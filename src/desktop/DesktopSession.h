#pragma once

#include <QDBusConnection>
#include <QObject>

#include <memory>

class CommandRunner;
class DriveWatch;
class MprisService;
class QWidget;
class ScreenSaverInhibitor;
class DiscSession;
class X11ScreenSaverSuspender;

// The player as a citizen of the desktop: its media controls over MPRIS, the
// screensaver and screen blanking kept off while a title plays (back on at
// pause, stop and exit), and the discs that come and go in the drives, with
// the eject. Without a session bus only the X11 part is there; without X11
// only the bus part; without UDisks2 on the system bus no drive is watched;
// the window plays the same either way.
class DesktopSession final : public QObject
{
    Q_OBJECT

public:
    DesktopSession(const QDBusConnection &bus, const QDBusConnection &systemBus, DiscSession &session,
                   CommandRunner &commands, QWidget &window, QObject *parent = nullptr);
    ~DesktopSession() override;

    // Null when the bus would not have the player.
    [[nodiscard]] MprisService *mpris() const { return m_mpris.get(); }
    [[nodiscard]] DriveWatch &drives() const { return *m_drives; }

private:
    void followPlayback();

    DiscSession &m_session;
    std::unique_ptr<MprisService> m_mpris;
    std::unique_ptr<ScreenSaverInhibitor> m_screenSaver;
    std::unique_ptr<X11ScreenSaverSuspender> m_x11ScreenSaver;
    std::unique_ptr<DriveWatch> m_drives;
};
