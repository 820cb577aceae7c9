#pragma once

#include "engine/DiscFacts.h"

#include <QString>

#include <optional>

// Reads a disc's navigation data with libdvdread, and tells whether its video
// is encrypted and whether this system can decrypt it.
class DiscReader
{
public:
    // Reads the disc at a path (a drive, an image or a folder). On failure,
    // error holds what the reader said about it.
    [[nodiscard]] static std::optional<DiscFacts> read(const QString &path, QString *error);

    // Whether a 2048-byte sector of a video object carries scrambled data.
    [[nodiscard]] static bool sectorIsScrambled(const unsigned char *sector);
    // Whether this system can decrypt CSS (libdvdcss is loadable).
    [[nodiscard]] static bool canDecrypt();
    // Whether the drive reports the disc in it as CSS-protected.
    [[nodiscard]] static bool driveReportsProtection(const QString &device);
};
