#pragma once

#include "session/DiscDrive.h"

#include <QMap>
#include <QString>
#include <QVariantMap>

#include <optional>

// UDisks2's objects as its object manager tells them, and the optical drives
// in them. Property values are plain Qt values: byte strings as QByteArray,
// object paths as QDBusObjectPath, lists of byte strings (a file system's
// mount points, the device's links) as QStringList.
namespace UDisksDrives {

inline constexpr char kService[] = "org.freedesktop.UDisks2";
inline constexpr char kManagerPath[] = "/org/freedesktop/UDisks2";
inline constexpr char kDrive[] = "org.freedesktop.UDisks2.Drive";
inline constexpr char kBlock[] = "org.freedesktop.UDisks2.Block";
inline constexpr char kFilesystem[] = "org.freedesktop.UDisks2.Filesystem";
inline constexpr char kPartition[] = "org.freedesktop.UDisks2.Partition";

// Per interface, its properties.
using Interfaces = QMap<QString, QVariantMap>;
// Per object path, its interfaces.
using Objects = QMap<QString, Interfaces>;

// The optical drives, by their devices' order.
[[nodiscard]] DiscDrives drives(const Objects &objects);

// What an eject of a drive's disc goes through.
struct EjectTarget {
    QString drive;      // the drive's object
    QString block;      // its block device's object
    bool mounted = false; // the disc's file system is mounted: unmounted first
};
[[nodiscard]] std::optional<EjectTarget> ejectTarget(const Objects &objects, const QString &device);

} // namespace UDisksDrives
