#pragma once

#include <QList>
#include <QString>

// An optical drive as the desktop's watch of the drives sees it.
struct DiscDrive {
    QString device;          // what the engine opens: "/dev/sr0"
    bool holdsDisc = false;  // a disc of any kind is in it
    bool holdsVideo = false; // a disc that can be a video DVD: DVD media with a file system on it
    QString discName;        // the disc's volume label, where it has one

    friend bool operator==(const DiscDrive &, const DiscDrive &) = default;
};

using DiscDrives = QList<DiscDrive>;
