#pragma once

#include <QString>

// What a place named as the disc is, told by what it holds before the disc's
// navigation data is read: so that a folder or a file that holds no DVD is
// not reported as a damaged DVD.
namespace DiscKind {

enum class Kind {
    Dvd,          // a drive, a DVD folder or an image with DVD-Video: read it
    NoDvdFolder,  // a folder without VIDEO_TS.IFO or its backup, there or in VIDEO_TS
    NoDiscImage,  // a file that is no disc image (neither ISO 9660 nor UDF)
    NoDvdVideo,   // a disc image without VIDEO_TS.IFO or its backup
};

[[nodiscard]] Kind of(const QString &path);

} // namespace DiscKind
