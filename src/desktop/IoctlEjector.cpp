/*
 * Opens the drive's device file and asks the kernel to eject. The choice of drive is made on the
 * caller's thread, the blocking work runs on the pool's one thread, and the outcome is queued back
 * to this object's thread, so done does not run inside eject.
 */
#include "desktop/IoctlEjector.h"

#include "desktop/DesktopLog.h"
#include "protocol/DiscLocator.h"
#include "session/CommandText.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

IoctlEjector::IoctlEjector(QString cdromInfoPath, QString deviceDirectory, QObject *parent)
    : QObject(parent), m_cdromInfoPath(std::move(cdromInfoPath)), m_deviceDirectory(std::move(deviceDirectory))
{
    // One thread, so ejects asked for in quick succession run one after another.
    m_pool.setMaxThreadCount(1);
}

IoctlEjector::~IoctlEjector()
{
    // The task uses this object to post its answer, so the object must outlive it.
    m_pool.waitForDone();
}

void IoctlEjector::eject(const QString &device, Outcome done)
{
    QString drive = device;
    if (drive.isEmpty()) {
        QFile info(m_cdromInfoPath);
        // The read is capped at 1 MiB; a table that cannot be opened counts as no drives.
        const QStringList names = info.open(QIODevice::ReadOnly) ? DiscLocator::driveNames(info.read(1 << 20)) : QStringList();
        // The kernel lists the newest drive first.
        if (!names.isEmpty())
            drive = m_deviceDirectory + QLatin1Char('/') + names.constLast();
    }
    if (drive.isEmpty()) {
        QMetaObject::invokeMethod(this, [done = std::move(done)] { done(CommandText::noDrive()); }, Qt::QueuedConnection);
        return;
    }
    m_pool.start([this, drive, done = std::move(done)]() mutable {
        const std::optional<QString> refusal = ejectDrive(drive);
        qCDebug(lcDesktop, "eject %s by ioctl: %s", qPrintable(drive), refusal ? qPrintable(*refusal) : "out");
        QMetaObject::invokeMethod(this, [done = std::move(done), refusal] { done(refusal); }, Qt::QueuedConnection);
    });
}

std::optional<QString> IoctlEjector::ejectDrive(const QString &device)
{
    // O_NONBLOCK lets the open succeed with no disc in the drive or the tray open.
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENXIO || error == ENODEV || error == ENOTDIR)
            return CommandText::noDrive();
        if (error == EACCES || error == EPERM)
            return CommandText::ejectNotAllowed();
        return CommandText::ejectFailed(systemText(error));
    }
    const int result = ::ioctl(fd, CDROMEJECT, 0);
    // Kept before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    if (result == 0)
        return std::nullopt;
    switch (error) {
    case EBUSY:
        return CommandText::discInUse();
    // The file opened but does not know the request, as with an ordinary file or another kind of
    // device.
    case ENOTTY:
    case EINVAL:
        return CommandText::notADrive(device);
    case EACCES:
    case EPERM:
        return CommandText::ejectNotAllowed();
    default:
        return CommandText::ejectFailed(systemText(error));
    }
}
