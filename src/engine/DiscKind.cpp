/*
 * Sorts a path by what it is and holds. A directory is judged by file names alone, a regular file
 * first by its raw descriptors and then by what libdvdread finds in it, and anything else counts
 * as a drive and is not opened.
 */
#include "engine/DiscKind.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dvdread/dvd_reader.h>

#include <array>
#include <memory>

namespace {

constexpr qint64 kSector = DVD_VIDEO_LB_LEN;
// Volume descriptors begin at sector 16: ISO 9660's "CD001", UDF's "BEA01",
// "NSR02", "NSR03" and "TEA01", each after a type byte.
constexpr qint64 kFirstDescriptor = 16;
constexpr int kDescriptorsLookedAt = 16;
// A UDF volume's anchor is at sector 256; its tag identifier is 2.
constexpr qint64 kUdfAnchor = 256;

bool isManagerFile(const QString &name)
{
    return name.compare(QLatin1String("VIDEO_TS.IFO"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("VIDEO_TS.BUP"), Qt::CaseInsensitive) == 0;
}

bool holdsManagerFile(const QDir &dir)
{
    for (const QString &name : dir.entryList(QDir::Files))
        if (isManagerFile(name))
            return true;
    return false;
}

bool isDvdFolder(const QString &path)
{
    const QDir dir(path);
    if (holdsManagerFile(dir))
        return true;
    // VIDEO_TS is looked for one level down and no deeper. Names are compared without case, so
    // video_ts/video_ts.ifo is found on a case-sensitive file system too.
    for (const QString &name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (name.compare(QLatin1String("VIDEO_TS"), Qt::CaseInsensitive) == 0 && holdsManagerFile(QDir(dir.filePath(name))))
            return true;
    return false;
}

bool isDiscImage(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    static constexpr std::array<const char *, 5> kIdentifiers = {"CD001", "BEA01", "NSR02", "NSR03", "TEA01"};
    // Covers sectors 16 to 31, which is bytes 32768 to 65535. A read cut short by the end of the
    // file matches no identifier.
    for (int index = 0; index < kDescriptorsLookedAt; ++index) {
        if (!file.seek((kFirstDescriptor + index) * kSector))
            return false;
        const QByteArray descriptor = file.read(6);
        for (const char *identifier : kIdentifiers)
            if (descriptor.mid(1, 5) == identifier)
                return true;
    }
    if (!file.seek(kUdfAnchor * kSector))
        return false;
    const QByteArray anchor = file.read(2);
    // The tag identifier is 16 bits, low byte first, so 2 is stored as 02 00.
    return anchor.size() == 2 && static_cast<quint8>(anchor[0]) == 2 && anchor[1] == 0;
}

void quiet(void *, dvd_logger_level_t, const char *, va_list) {}

bool imageHoldsDvdVideo(const QString &path)
{
    const dvd_logger_cb logger = {&quiet};
    const std::unique_ptr<dvd_reader_t, void (*)(dvd_reader_t *)> reader(
        DVDOpen2(nullptr, &logger, QFile::encodeName(path).constData()), &DVDClose);
    if (!reader)
        return false;
    // File 0 is the video manager. Either copy is enough here, and each is closed before the
    // reader it came from.
    for (const dvd_read_domain_t domain : {DVD_READ_INFO_FILE, DVD_READ_INFO_BACKUP_FILE}) {
        if (dvd_file_t *file = DVDOpenFile(reader.get(), 0, domain)) {
            DVDCloseFile(file);
            return true;
        }
    }
    return false;
}

} // namespace

namespace DiscKind {

Kind of(const QString &path)
{
    const QFileInfo info(path);
    if (info.isDir())
        return isDvdFolder(path) ? Kind::Dvd : Kind::NoDvdFolder;
    // A path that does not exist comes this way too.
    if (!info.isFile())
        return Kind::Dvd; // a drive: what it holds is for the reader to say
    if (!isDiscImage(path))
        return Kind::NoDiscImage;
    return imageHoldsDvdVideo(path) ? Kind::Dvd : Kind::NoDvdVideo;
}

} // namespace DiscKind
