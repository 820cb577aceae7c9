/*
 * Picks the optical drives, and what an eject needs, out of a snapshot of UDisks2's objects;
 * nothing here calls the bus. A drive and its disc are told by two objects: the drive's own tells
 * of the medium, and the block object whose Drive property names it tells of the device, the label
 * and the file system. drives() goes from a drive to its block, ejectTarget() from a device back
 * to its drive. A missing property reads as false, zero or empty, so a partly filled object is no
 * error.
 */
#include "desktop/UDisksDrives.h"

#include <QDBusObjectPath>

#include <algorithm>

namespace UDisksDrives {

namespace {

bool isOptical(const QVariantMap &drive)
{
    // Optical speaks of the disc now in the drive; an empty drive is known by the kinds of media
    // it can take.
    if (drive.value(QStringLiteral("Optical")).toBool())
        return true;
    const QStringList media = drive.value(QStringLiteral("MediaCompatibility")).toStringList();
    return std::any_of(media.cbegin(), media.cend(), [](const QString &kind) { return kind.startsWith(QLatin1String("optical_")); });
}

QString deviceOf(const QVariantMap &block)
{
    // ejectTarget compares whole strings, so a NUL left on the name would match no device.
    QByteArray device = block.value(QStringLiteral("Device")).toByteArray();
    // A byte string over D-Bus ends in its NUL.
    while (device.endsWith('\0'))
        device.chop(1);
    return QString::fromLocal8Bit(device);
}

// The block object of a drive: its whole disc, not a partition of it.
std::optional<QString> blockOf(const Objects &objects, const QString &drivePath)
{
    std::optional<QString> found;
    for (auto object = objects.cbegin(); object != objects.cend(); ++object) {
        const auto block = object->constFind(QLatin1String(kBlock));
        if (block == object->cend() || block->value(QStringLiteral("Drive")).value<QDBusObjectPath>().path() != drivePath)
            continue;
        if (!object->contains(QLatin1String(kPartition)))
            return object.key();
        // A partition stands in only where no whole-disc block turns up; the first one met is
        // kept.
        if (!found)
            found = object.key();
    }
    return found;
}

bool holdsVideo(const QVariantMap &drive, const QVariantMap &block)
{
    if (!drive.value(QStringLiteral("MediaAvailable")).toBool() || drive.value(QStringLiteral("OpticalBlank")).toBool())
        return false;
    // A CD or a Blu-ray disc is no video DVD; a drive that does not say
    // what it holds leaves that to the engine.
    const QString media = drive.value(QStringLiteral("Media")).toString();
    if (!media.isEmpty() && !media.startsWith(QLatin1String("optical_dvd")))
        return false;
    // A missing count would read as 0 too, so contains keeps a drive that does not tell it from
    // being ruled out.
    if (drive.contains(QStringLiteral("OpticalNumDataTracks")) && drive.value(QStringLiteral("OpticalNumDataTracks")).toUInt() == 0)
        return false;
    const QString type = block.value(QStringLiteral("IdType")).toString();
    // Tells a file system a video DVD can have, not that video is on it: a data DVD in UDF passes
    // as well.
    return block.value(QStringLiteral("IdUsage")).toString() == QLatin1String("filesystem") &&
           (type == QLatin1String("udf") || type == QLatin1String("iso9660"));
}

} // namespace

DiscDrives drives(const Objects &objects)
{
    DiscDrives found;
    for (auto object = objects.cbegin(); object != objects.cend(); ++object) {
        const auto drive = object->constFind(QLatin1String(kDrive));
        if (drive == object->cend() || !isOptical(*drive))
            continue;
        const std::optional<QString> blockPath = blockOf(objects, object.key());
        if (!blockPath)
            continue;
        // The const map's [] returns a copy, which this reference keeps alive to the end of the
        // loop's turn.
        const Interfaces &blockObject = objects[*blockPath];
        const QVariantMap block = blockObject.value(QLatin1String(kBlock));
        const bool holdsDisc = drive->value(QStringLiteral("MediaAvailable")).toBool();
        found.append({.device = deviceOf(block),
                      .holdsDisc = holdsDisc,
                      .holdsVideo = holdsVideo(*drive, block),
                      .discName = holdsDisc ? block.value(QStringLiteral("IdLabel")).toString() : QString(),
                      .paths = block.value(QStringLiteral("Symlinks")).toStringList() +
                               blockObject.value(QLatin1String(kFilesystem)).value(QStringLiteral("MountPoints")).toStringList()});
    }
    // The map's order is that of the object paths. Devices sort as text, so /dev/sr10 comes before
    // /dev/sr2.
    std::sort(found.begin(), found.end(), [](const DiscDrive &a, const DiscDrive &b) { return a.device < b.device; });
    return found;
}

std::optional<EjectTarget> ejectTarget(const Objects &objects, const QString &device)
{
    for (auto object = objects.cbegin(); object != objects.cend(); ++object) {
        const auto block = object->constFind(QLatin1String(kBlock));
        if (block == object->cend() || deviceOf(*block) != device)
            continue;
        const QString drive = block->value(QStringLiteral("Drive")).value<QDBusObjectPath>().path();
        // An unknown path gives an empty map here, so a block without a drive object is passed
        // over.
        if (!objects.value(drive).contains(QLatin1String(kDrive)))
            continue;
        const QVariantMap filesystem = object->value(QLatin1String(kFilesystem));
        return EjectTarget{.drive = drive,
                           .block = object.key(),
                           .mounted = !filesystem.value(QStringLiteral("MountPoints")).toStringList().isEmpty()};
    }
    return std::nullopt;
}

} // namespace UDisksDrives
