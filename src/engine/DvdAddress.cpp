#include "engine/DvdAddress.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace DvdAddress {

std::optional<QString> pathFromArgument(const QString &argument)
{
    if (argument.isEmpty())
        return std::nullopt;
    if (argument.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(argument, QUrl::StrictMode);
        if (!url.isValid() || !url.isLocalFile())
            return std::nullopt;
        if (url.host().isEmpty())
            return QDir::cleanPath(url.toLocalFile());
        // A host other than this machine's own is not a place here.
        if (url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
            return std::nullopt;
        return QDir::cleanPath(url.path(QUrl::FullyDecoded));
    }
    // Anything else with a scheme ("http://…") is not a place on this machine.
    const QUrl url(argument);
    if (url.scheme().size() > 1 && argument.contains(QLatin1String("://")))
        return std::nullopt;
    return QDir::cleanPath(QFileInfo(argument).absoluteFilePath());
}

QByteArray engineAddress(const QString &path)
{
    // The dvdnav scheme opens the disc with its menus and nothing else: no
    // fallback to a reader that would play it without them.
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    return QByteArrayLiteral("dvdnav://") + QUrl::toPercentEncoding(absolute, QByteArrayLiteral("/"));
}

} // namespace DvdAddress
