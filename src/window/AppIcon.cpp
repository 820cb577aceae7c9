#include "window/AppIcon.h"

#include <QPixmap>

// The pictures are built into the core library, whose resources are not
// registered by themselves.
static void registerIconResources()
{
    Q_INIT_RESOURCE(lumbrel);
}

namespace AppIcon {

QIcon icon()
{
    registerIconResources();
    QIcon icon;
    icon.addPixmap(QPixmap(QStringLiteral(":/icons/lumbrel-16.xpm")));
    icon.addPixmap(QPixmap(QStringLiteral(":/icons/lumbrel-32.xpm")));
    return icon;
}

} // namespace AppIcon
