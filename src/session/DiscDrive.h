#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// An optical drive as the desktop's watch of the drives sees it.
struct DiscDrive {
    QString device;          // what the engine opens: "/dev/sr0"
    bool holdsDisc = false;  // a disc of any kind is in it
    bool holdsVideo = false; // a disc that can be a video DVD: DVD media with a file system on it
    QString discName;        // the disc's volume label, where it has one
    // The device's other names (its links, "/dev/cdrom") and where the disc's
    // file system is mounted: a disc named by one of them, or by a folder
    // under a mount point, is this drive's.
    QStringList paths{};

    friend bool operator==(const DiscDrive &, const DiscDrive &) = default;
};

using DiscDrives = QList<DiscDrive>;
