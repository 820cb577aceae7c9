#pragma once

#include "session/DriveEjector.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <optional>

// Ejects by the drive's own CDROMEJECT ioctl, where UDisks2 is not there to
// do it: on a thread of its own, since a drive takes a second or more.
class IoctlEjector final : public QObject, public DriveEjector
{
    Q_OBJECT

public:
    // cdromInfoPath: the kernel's table of drives, for the first drive.
    explicit IoctlEjector(QString cdromInfoPath = QStringLiteral("/proc/sys/dev/cdrom/info"),
                          QString deviceDirectory = QStringLiteral("/dev"), QObject *parent = nullptr);
    // Waits for an eject under way: its answer has no one to go to.
    ~IoctlEjector() override;

    void eject(const QString &device, Outcome done) override;

    // Ejects at once, blocking: nothing when the disc is out, else why not.
    [[nodiscard]] static std::optional<QString> ejectDrive(const QString &device);

private:
    QString m_cdromInfoPath;
    QString m_deviceDirectory;
    QThreadPool m_pool;
};
