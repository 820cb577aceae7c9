/*
 * Ties the session's state to the desktop helpers. Each state change runs followPlayback, which
 * switches both screensaver holders by the same rule. Either holder may be null, so it is tested
 * before use.
 */
#include "desktop/DesktopSession.h"

#include "desktop/DriveWatch.h"
#include "desktop/MprisService.h"
#include "desktop/ScreenSaverInhibitor.h"
#include "desktop/X11ScreenSaverSuspender.h"
#include "session/DiscSession.h"

DesktopSession::DesktopSession(const QDBusConnection &bus, const QDBusConnection &systemBus, DiscSession &session,
                               CommandRunner &commands, QWidget &window, QObject *parent)
    : QObject(parent),
      m_session(session),
      m_mpris(MprisService::create(bus, session, commands, window)),
      m_x11ScreenSaver(X11ScreenSaverSuspender::create()),
      m_drives(std::make_unique<DriveWatch>(systemBus, session))
{
    // Without a session bus m_screenSaver stays null, and followPlayback skips it.
    if (bus.isConnected())
        m_screenSaver = std::make_unique<ScreenSaverInhibitor>(bus);
    connect(&m_session, &DiscSession::stateChanged, this, &DesktopSession::followPlayback);
    // The signal tells only later changes, so the state already reached is applied once here.
    followPlayback();
}

DesktopSession::~DesktopSession() = default;

void DesktopSession::followPlayback()
{
    // A title playing keeps the screen on; a menu waiting for the user does not.
    const EngineState &state = m_session.state();
    // Paused is a phase of its own, so a paused title lets the screen go off.
    const bool titlePlays = state.phase == EngineState::Phase::Playing && state.inTitle();
    if (m_screenSaver)
        m_screenSaver->setInhibited(titlePlays);
    if (m_x11ScreenSaver)
        m_x11ScreenSaver->setSuspended(titlePlays);
}
