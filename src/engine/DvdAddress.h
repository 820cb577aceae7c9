#pragma once

#include <QByteArray>
#include <QString>

// The address libVLC opens a disc by: a drive, an ISO image or a DVD folder.
namespace DvdAddress {

// The engine's address of a disc at a local path, percent-encoded so that no
// character of the path (a '#', a '%', a space) can change what is opened.
[[nodiscard]] QByteArray engineAddress(const QString &path);

} // namespace DvdAddress
