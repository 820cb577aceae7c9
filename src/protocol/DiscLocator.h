#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// Finds the discs this machine can play without being told where: optical
// drives that hold a disc first, then mounted file systems with a VIDEO_TS
// folder at their top. The engine opens what it finds; the window's side asks
// it only whether there is anything to play at all.
class DiscLocator
{
public:
    struct Sources {
        QString cdromInfoPath = QStringLiteral("/proc/sys/dev/cdrom/info");
        QString mountsPath = QStringLiteral("/proc/self/mounts");
        QString deviceDirectory = QStringLiteral("/dev");
        // Whether the drive at a device path holds a disc; asks the drive by default.
        std::function<bool(const QString &)> driveHoldsDisc = &DiscLocator::driveHoldsDisc;
    };

    // What a watch of the drives knows of them, so that nothing asks a drive:
    // every drive's device, and those that hold a disc.
    struct KnownDrives {
        QStringList devices;
        QStringList withDisc;
    };

    DiscLocator() = default;
    explicit DiscLocator(Sources sources) : m_sources(std::move(sources)) {}

    // Every candidate, best first: drive devices, then DVD folders' parents.
    [[nodiscard]] QStringList candidates() const;
    // Whether it is plain that there is no disc: the place named does not
    // exist or is a drive without a disc, or, with none named, nothing was
    // found. Whether what is there plays is the engine's to find out.
    [[nodiscard]] bool knowsNoDisc(const QString &named) const;
    // The same, with the drives as a watch of them knows them; a place named
    // that is none of them is looked at as above.
    [[nodiscard]] bool knowsNoDisc(const QString &named, const KnownDrives &drives) const;

    // Drive names ("sr0") from the kernel's CD-ROM information table.
    [[nodiscard]] static QStringList driveNames(const QByteArray &cdromInfo);
    // Mount points from a mounts table, their octal escapes decoded, without
    // the kernel's own and the network's file systems.
    [[nodiscard]] static QStringList localMountPoints(const QByteArray &mounts);
    [[nodiscard]] static bool driveHoldsDisc(const QString &device);

private:
    [[nodiscard]] QStringList mountedVideoFolders() const;

    Sources m_sources;
};
