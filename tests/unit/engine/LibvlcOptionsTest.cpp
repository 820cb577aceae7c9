/*
 * Checks which discs get the short disc-caching option: folders, an image file, a link to it and a
 * path that does not exist do, a block device does not. The paths are made in a temporary
 * directory, and the drive is the first block device found in /dev.
 */
#include "QtPrinters.h"
#include "engine/LibvlcOptions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

const QString kShortCache = QStringLiteral(":disc-caching=100");

TEST(LibvlcOptions, ADiscReadFromAFileHoldsLessBeforeItPlaysThanOneInADrive)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("folder/VIDEO_TS")));
    QFile image(dir.filePath(QStringLiteral("disc.iso")));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    image.close();
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("disc.iso")), dir.filePath(QStringLiteral("link.iso"))));

    // gone.iso is never created: a path with nothing behind it gets the short cache too, as a file
    // does.
    for (const QString &name : {QStringLiteral("folder"), QStringLiteral("folder/VIDEO_TS"), QStringLiteral("disc.iso"),
                                QStringLiteral("link.iso"), QStringLiteral("gone.iso")})
        EXPECT_TRUE(LibvlcOptions::mediaOptions(dir.filePath(name)).contains(kShortCache)) << name.toStdString();

    // A drive, where this machine has one under a name of its own.
    QString drive;
    for (const QString &name : QDir(QStringLiteral("/dev")).entryList(QDir::System)) {
        struct stat status {};
        const QString path = QStringLiteral("/dev/") + name;
        // QDir::System also lists character devices, sockets and pipes, so the mode decides; stat
        // asks for it without opening the device.
        if (::stat(QFile::encodeName(path).constData(), &status) == 0 && S_ISBLK(status.st_mode)) {
            drive = path;
            break;
        }
    }
    if (drive.isEmpty())
        GTEST_SKIP() << "no block device here to stand for a drive";
    EXPECT_FALSE(LibvlcOptions::mediaOptions(drive).contains(kShortCache)) << drive.toStdString();
}

} // namespace
