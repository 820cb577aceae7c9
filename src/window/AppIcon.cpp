#include "window/AppIcon.h"

#include <QPixmap>

namespace AppIcon {

QIcon icon()
{
    QIcon icon;
    icon.addPixmap(QPixmap(QStringLiteral(":/icons/lumbrel-16.xpm")));
    icon.addPixmap(QPixmap(QStringLiteral(":/icons/lumbrel-32.xpm")));
    return icon;
}

} // namespace AppIcon
