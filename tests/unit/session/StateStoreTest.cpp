#include "QtPrinters.h"

#include "session/StateStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(StateStore, KeepsWhatIsSetFromOneRunToTheNext)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString where = dir.filePath(QStringLiteral("deeper/lumbrel"));
    {
        StateStore store(where);
        EXPECT_FALSE(store.value(QStringLiteral("disc")));
        EXPECT_TRUE(store.setValue(QStringLiteral("disc"), QStringLiteral("/media/映画")));
        EXPECT_TRUE(store.setValue(QStringLiteral("drive"), QStringLiteral("/dev/sr0")));
        EXPECT_TRUE(store.remove(QStringLiteral("drive")));
    }
    const StateStore next(where);
    EXPECT_EQ(next.value(QStringLiteral("disc")), QStringLiteral("/media/映画"));
    EXPECT_FALSE(next.value(QStringLiteral("drive")));
}

TEST(StateStore, LivesInTheUsersStateDirectory)
{
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/srv/state");
    EXPECT_EQ(StateStore().filePath(), QStringLiteral("/srv/state/lumbrel/state.json"));
    // Relative or empty, the variable is not the user's state directory.
    for (const char *ignored : {"relative/state", ""}) {
        qputenv("XDG_STATE_HOME", ignored);
        EXPECT_EQ(StateStore::defaultDirectory(), QDir::homePath() + QStringLiteral("/.local/state/lumbrel")) << ignored;
    }
    qputenv("XDG_STATE_HOME", saved);
}

TEST(StateStore, AFileThatMakesNoSenseIsAnEmptyOneAndIsWrittenAnew)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const QByteArray &bytes : {QByteArray("{\"disc\": "), QByteArray("[1, 2]"), QByteArray("{\"disc\": 7}")}) {
        QFile file(dir.filePath(QStringLiteral("state.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        StateStore store(dir.path());
        EXPECT_FALSE(store.value(QStringLiteral("disc"))) << bytes.constData();
        EXPECT_TRUE(store.setValue(QStringLiteral("disc"), QStringLiteral("/dev/sr1")));
        EXPECT_EQ(StateStore(dir.path()).value(QStringLiteral("disc")), QStringLiteral("/dev/sr1")) << bytes.constData();
    }
}

TEST(StateStore, SaysWhenItCannotWrite)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A file where its folder would be.
    QFile blocker(dir.filePath(QStringLiteral("taken")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    StateStore store(dir.filePath(QStringLiteral("taken/lumbrel")));
    EXPECT_FALSE(store.setValue(QStringLiteral("disc"), QStringLiteral("/dev/sr0")));
    // Kept for this run all the same.
    EXPECT_EQ(store.value(QStringLiteral("disc")), QStringLiteral("/dev/sr0"));
}

} // namespace
