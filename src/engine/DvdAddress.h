#pragma once

#include <QString>

#include <optional>

// Where the disc to play is: a drive, an ISO image or a DVD folder, and the
// address the engine opens it by.
namespace DvdAddress {

// The place named by the program's argument: a path, or a file:// URI as a
// desktop passes it. Nothing for other kinds of address.
[[nodiscard]] std::optional<QString> pathFromArgument(const QString &argument);

// The engine's address of a disc at a local path, percent-encoded so that no
// character of the path (a '#', a '%', a space) can change what is opened.
[[nodiscard]] QByteArray engineAddress(const QString &path);

} // namespace DvdAddress
