#include "desktop/MprisRootAdaptor.h"

#include "desktop/MprisService.h"

#include <QGuiApplication>

MprisRootAdaptor::MprisRootAdaptor(MprisService &service) : QDBusAbstractAdaptor(&service), m_service(service)
{
}

QString MprisRootAdaptor::identity() const
{
    return QStringLiteral("Lumbrel");
}

QString MprisRootAdaptor::desktopEntry() const
{
    // The desktop file's name without .desktop, as the program declares it.
    return QGuiApplication::desktopFileName();
}

void MprisRootAdaptor::Raise()
{
    m_service.raise();
}

void MprisRootAdaptor::Quit()
{
    m_service.quit();
}
