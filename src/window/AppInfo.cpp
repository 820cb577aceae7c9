/*
 * Supplies the program's fixed title and two strings compiled in from build-time macros.
 */
#include "window/AppInfo.h"

namespace AppInfo {

QString title()
{
    return QStringLiteral("Lumbrel");
}

QString contactAddress()
{
    return QStringLiteral(LUMBREL_CONTACT_ADDRESS);
}

QString fileVersion()
{
    return QStringLiteral(LUMBREL_FILE_VERSION);
}

} // namespace AppInfo
