#include "engine/DvdAddress.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace DvdAddress {

QByteArray engineAddress(const QString &path)
{
    // The dvdnav scheme opens the disc with its menus and nothing else: no
    // fallback to a reader that would play it without them.
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return QByteArrayLiteral("dvdnav://") + QUrl::toPercentEncoding(absolute, QByteArrayLiteral("/"));
}

} // namespace DvdAddress
