#include "window/AppIcon.h"

#include <QPixmap>

// The pictures, compiled in: read from data, Qt would first load every image
// format plugin it has to see whether one of them reads XPM better, on the
// way to the window's first frame.
#include "icons/lumbrel-16.xpm"
#include "icons/lumbrel-32.xpm"

namespace AppIcon {

QIcon icon()
{
    QIcon icon;
    icon.addPixmap(QPixmap(lumbrel_16));
    icon.addPixmap(QPixmap(lumbrel_32));
    return icon;
}

} // namespace AppIcon
