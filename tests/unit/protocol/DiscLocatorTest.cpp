#include "QtPrinters.h"
#include "protocol/DiscLocator.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(DiscLocator, ReadsDriveNamesAndMountPoints)
{
    const QByteArray info = "CD-ROM information, Id: cdrom.c 3.20 2003/12/17\n\n"
                            "drive name:\t\tsr1\tsr0\ndrive speed:\t\t24\t24\n";
    EXPECT_EQ(DiscLocator::driveNames(info), (QStringList{"sr1", "sr0"}));
    EXPECT_TRUE(DiscLocator::driveNames("").isEmpty());

    const QByteArray mounts = "proc /proc proc rw 0 0\n"
                              "/dev/sr0 /media/user/MY\\040DISC udf ro 0 0\n"
                              "server:/x /net/x nfs4 rw 0 0\n"
                              "/dev/sdb1 /media/stick vfat rw 0 0\n";
    EXPECT_EQ(DiscLocator::localMountPoints(mounts), (QStringList{"/media/user/MY DISC", "/media/stick"}));
}

TEST(DiscLocator, OffersDrivesWithADiscFirstThenDvdFolders)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString mountWithDisc = dir.filePath(QStringLiteral("with disc"));
    const QString mountWithout = dir.filePath(QStringLiteral("plain"));
    ASSERT_TRUE(QDir().mkpath(mountWithDisc + "/VIDEO_TS"));
    ASSERT_TRUE(QDir().mkpath(mountWithout));

    QFile info(dir.filePath(QStringLiteral("cdrom-info")));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write("drive name:\t\tsr1\tsr0\n");
    info.close();
    QFile mounts(dir.filePath(QStringLiteral("mounts")));
    ASSERT_TRUE(mounts.open(QIODevice::WriteOnly));
    mounts.write("/dev/a " + QFile::encodeName(mountWithout) + " ext4 rw 0 0\n");
    mounts.write("/dev/b " + QFile::encodeName(mountWithDisc).replace(" ", "\\040") + " ext4 rw 0 0\n");
    mounts.close();

    DiscLocator::Sources sources;
    sources.cdromInfoPath = info.fileName();
    sources.mountsPath = mounts.fileName();
    sources.deviceDirectory = QStringLiteral("/dev");
    QStringList asked;
    sources.driveHoldsDisc = [&asked](const QString &device) {
        asked.append(device);
        return device == QLatin1String("/dev/sr1");
    };
    EXPECT_EQ(DiscLocator(sources).candidates(), (QStringList{"/dev/sr1", mountWithDisc}));
    EXPECT_EQ(asked, (QStringList{"/dev/sr0", "/dev/sr1"}));

    sources.driveHoldsDisc = [](const QString &) { return false; };
    sources.mountsPath = dir.filePath(QStringLiteral("absent"));
    EXPECT_TRUE(DiscLocator(sources).candidates().isEmpty());
}

TEST(DiscLocator, KnowsThereIsNoDiscOnlyWhereNothingCanBePlayed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString image = dir.filePath(QStringLiteral("film.iso"));
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QFile info(dir.filePath(QStringLiteral("cdrom-info")));
    ASSERT_TRUE(info.open(QIODevice::WriteOnly));
    info.write("drive name:\t\tsr0\n");
    info.close();

    // "/dev/null" stands for a drive: a device, not a file.
    bool driveHoldsDisc = false;
    DiscLocator::Sources sources;
    sources.cdromInfoPath = info.fileName();
    sources.mountsPath = dir.filePath(QStringLiteral("no mounts"));
    sources.driveHoldsDisc = [&driveHoldsDisc](const QString &) { return driveHoldsDisc; };
    const DiscLocator locator(sources);
    struct Row {
        const char *what;
        QString named;
        bool drive; // whether the drive holds a disc
        bool noDisc;
    };
    const Row rows[] = {
        {"none named, the drive empty", QString(), false, true},
        {"none named, a disc in the drive", QString(), true, false},
        {"an image", image, false, false},
        {"a folder", dir.path(), false, false},
        {"a path that does not exist", dir.filePath(QStringLiteral("gone.iso")), true, true},
        {"a drive named, empty", QStringLiteral("/dev/null"), false, true},
        {"a drive named, with a disc", QStringLiteral("/dev/null"), true, false},
    };
    for (const Row &row : rows) {
        driveHoldsDisc = row.drive;
        EXPECT_EQ(locator.knowsNoDisc(row.named), row.noDisc) << row.what;
    }

    // Without a drive table, a mounted DVD folder is a disc.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("mounted/VIDEO_TS"))));
    QFile mounts(dir.filePath(QStringLiteral("mounts")));
    ASSERT_TRUE(mounts.open(QIODevice::WriteOnly));
    mounts.write("/dev/b " + QFile::encodeName(dir.filePath(QStringLiteral("mounted"))) + " udf ro 0 0\n");
    mounts.close();
    sources.cdromInfoPath = dir.filePath(QStringLiteral("no drives"));
    sources.mountsPath = mounts.fileName();
    EXPECT_FALSE(DiscLocator(sources).knowsNoDisc(QString()));
}

} // namespace
