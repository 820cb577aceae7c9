/*
 * Looks for playable discs in two kernel tables, one of optical drives and one of mounts. Drive
 * names become device paths, kept when the drive reports a disc; mount points are kept when a DVD
 * folder lies at their top. A table that cannot be read counts as empty, so it adds no places and
 * raises no error. The knowsNoDisc pair uses the same steps to answer for one named place or for
 * the whole machine.
 */
#include "protocol/DiscLocator.h"

#include <QDir>
#include <QFile>
#include <QSet>

#include <cerrno>

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray readSmallFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Files under /proc report a size of zero, so the read is bounded by a fixed 1 MiB instead.
    return file.read(1 << 20);
}

// "\040" and friends stand for characters the mounts table cannot hold.
QString decodeMountField(const QByteArray &field)
{
    QByteArray decoded;
    decoded.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // An escape needs three characters after the backslash. In "My\040Disc" the digits 040 are
        // octal for 32, a space; i moves on by 3 and the loop's own step passes the fourth
        // character. A backslash without valid digits is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const QByteArray digits = field.mid(i + 1, 3);
            bool ok = false;
            const int value = digits.toInt(&ok, 8);
            if (ok && digits.size() == 3) {
                decoded.append(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        decoded.append(field[i]);
    }
    // UTF-8 is decoded last, over the joined bytes, because one character may span several of
    // them.
    return QString::fromUtf8(decoded);
}

bool isSkippedFileSystem(const QByteArray &type)
{
    // Types match whole and exactly. Mounts listed here are not looked into, so an NFS or CIFS
    // server that does not answer cannot hold up the search.
    static const QSet<QByteArray> skipped = {
        "proc",  "sysfs",     "devtmpfs", "devpts",  "tmpfs",  "cgroup", "cgroup2", "securityfs",
        "pstore", "debugfs",  "tracefs",  "mqueue",  "hugetlbfs", "configfs", "fusectl", "bpf",
        "autofs", "binfmt_misc", "overlay", "nsfs",  "rpc_pipefs", "efivarfs", "ramfs", "squashfs",
        "nfs",   "nfs4",      "cifs",     "smb3",    "smbfs",  "9p",     "fuse.sshfs", "ceph", "afs",
    };
    return skipped.contains(type);
}

bool hasVideoFolder(const QString &directory)
{
    const QDir dir(directory);
    return dir.exists(QStringLiteral("VIDEO_TS")) || dir.exists(QStringLiteral("video_ts"));
}

} // namespace

QStringList DiscLocator::driveNames(const QByteArray &cdromInfo)
{
    for (const QByteArray &line : cdromInfo.split('\n')) {
        if (!line.startsWith("drive name:"))
            continue;
        QStringList names;
        // The 11 characters cut off are "drive name:", and simplified() turns the tabs between
        // names into single spaces. A name with a slash is dropped because names are joined to the
        // device directory.
        for (const QByteArray &name : line.mid(11).simplified().split(' '))
            if (!name.isEmpty() && !name.contains('/'))
                names.append(QString::fromLatin1(name));
        return names;
    }
    return {};
}

QStringList DiscLocator::localMountPoints(const QByteArray &mounts)
{
    QStringList points;
    for (const QByteArray &line : mounts.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // The fields are device, mount point and type; the size test also passes over the empty
        // piece after the last newline.
        if (fields.size() < 3 || isSkippedFileSystem(fields[2]))
            continue;
        points.append(decodeMountField(fields[1]));
    }
    return points;
}

bool DiscLocator::driveHoldsDisc(const QString &device)
{
    // O_NONBLOCK lets the open succeed on a drive that is empty or has its tray out, so that its
    // status can be asked.
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A failed ioctl returns -1, which differs from CDS_DISC_OK, so a device that is no CD drive
    // counts as holding no disc.
    const int status = ::ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT);
    ::close(fd);
    return status == CDS_DISC_OK;
}

QStringList DiscLocator::candidates() const
{
    QStringList found;
    // The kernel lists the newest drive first; offer them in the order they were found.
    QStringList drives = driveNames(readSmallFile(m_sources.cdromInfoPath));
    std::reverse(drives.begin(), drives.end());
    for (const QString &name : drives) {
        const QString device = m_sources.deviceDirectory + QLatin1Char('/') + name;
        if (m_sources.driveHoldsDisc(device))
            found.append(device);
    }
    // The mounts table may name one directory twice, when something is mounted over it, hence the
    // duplicate test.
    for (const QString &point : mountedVideoFolders())
        if (!found.contains(point))
            found.append(point);
    return found;
}

QStringList DiscLocator::mountedVideoFolders() const
{
    QStringList found;
    for (const QString &point : localMountPoints(readSmallFile(m_sources.mountsPath)))
        if (hasVideoFolder(point))
            found.append(point);
    return found;
}

bool DiscLocator::knowsNoDisc(const QString &named) const
{
    if (named.isEmpty())
        return candidates().isEmpty();
    struct stat status {};
    // Only a missing path proves there is no disc; another failure, such as a denied permission,
    // answers false.
    if (::stat(QFile::encodeName(named).constData(), &status) != 0)
        return errno == ENOENT || errno == ENOTDIR;
    if (S_ISBLK(status.st_mode) || S_ISCHR(status.st_mode))
        return !m_sources.driveHoldsDisc(named);
    return false;
}

bool DiscLocator::knowsNoDisc(const QString &named, const KnownDrives &drives) const
{
    if (named.isEmpty())
        return drives.withDisc.isEmpty() && mountedVideoFolders().isEmpty();
    // Names are compared as text, so a symbolic link to a known drive does not match and is looked
    // up below, where the drive itself is asked.
    if (drives.devices.contains(named))
        return !drives.withDisc.contains(named);
    return knowsNoDisc(named);
}
