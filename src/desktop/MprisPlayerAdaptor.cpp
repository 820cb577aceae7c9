/*
 * Holds no state: each property read and command from the bus is passed to MprisService, which
 * works out the answer from the session. Limits belong there too: its setVolume drops values that
 * are not finite and bounds the rest to 0 to 1, so 1.5 becomes 1.
 */
#include "desktop/MprisPlayerAdaptor.h"

#include "desktop/MprisService.h"

// The service becomes the QObject parent, which is how QtDBus finds the adaptor when the service
// is registered, and which deletes it with the service.
MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService &service) : QDBusAbstractAdaptor(&service), m_service(service)
{
}

QString MprisPlayerAdaptor::playbackStatus() const
{
    return m_service.playbackStatus();
}

QVariantMap MprisPlayerAdaptor::metadata() const
{
    return m_service.metadata();
}

qlonglong MprisPlayerAdaptor::position() const
{
    return m_service.positionMicroseconds();
}

double MprisPlayerAdaptor::volume() const
{
    return m_service.volume();
}

void MprisPlayerAdaptor::setVolume(double volume)
{
    m_service.setVolume(volume);
}

bool MprisPlayerAdaptor::canGoNext() const
{
    return m_service.canGoNext();
}

bool MprisPlayerAdaptor::canGoPrevious() const
{
    return m_service.canGoPrevious();
}

bool MprisPlayerAdaptor::canPause() const
{
    return m_service.canPause();
}

void MprisPlayerAdaptor::Play()
{
    m_service.play();
}

void MprisPlayerAdaptor::Pause()
{
    m_service.pause();
}

void MprisPlayerAdaptor::PlayPause()
{
    m_service.playPause();
}

void MprisPlayerAdaptor::Stop()
{
    m_service.stop();
}

void MprisPlayerAdaptor::Next()
{
    m_service.next();
}

void MprisPlayerAdaptor::Previous()
{
    m_service.previous();
}

void MprisPlayerAdaptor::OpenUri(const QString &uri)
{
    m_service.openUri(uri);
}
