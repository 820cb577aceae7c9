/*
 * Checks how one disc is settled on from a named path or from a finder callback. A named path is
 * the only candidate; with an empty path the finder supplies candidates, which are tried in order
 * until one opens. The result carries either the disc's info and path or a failure text, so each
 * test looks at one side or the other.
 */
#include "QtPrinters.h"

#include "engine/DiscChoice.h"
#include "engine/FailureText.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kDiscs = QStringLiteral(LUMBREL_TEST_DISCS);

QStringList nothingFound()
{
    return {};
}

TEST(DiscChoice, PlaysTheDiscNamedOrTellsWhyNot)
{
    const QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    // Fails the test if the finder is called at all: a named path must not fall back to a search,
    // even when it cannot be opened.
    const auto unused = [] {
        ADD_FAILURE() << "looked for discs with one named";
        return QStringList{};
    };

    const DiscChoice::Choice image = DiscChoice::choose(kDiscs + "/lumbrel-demo.iso", unused);
    ASSERT_TRUE(image.info.has_value()) << image.failure.toStdString();
    EXPECT_EQ(image.path, kDiscs + "/lumbrel-demo.iso");
    EXPECT_EQ(image.info->chapterCount(1), 4);

    const QString missing = empty.path() + "/gone.iso";
    const DiscChoice::Choice gone = DiscChoice::choose(missing, unused);
    EXPECT_FALSE(gone.info.has_value());
    EXPECT_EQ(gone.failure, FailureText::discMissing(missing));

    const DiscChoice::Choice folder = DiscChoice::choose(empty.path(), unused);
    EXPECT_FALSE(folder.info.has_value());
    EXPECT_EQ(folder.failure, FailureText::noDvdFolder());
}

TEST(DiscChoice, TakesTheFirstDiscFoundThatOpens)
{
    const QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    // The empty folder comes first but does not open, so the second entry must be taken.
    const DiscChoice::Choice first =
        DiscChoice::choose({}, [&] { return QStringList{empty.path(), kDiscs + "/folder"}; });
    ASSERT_TRUE(first.info.has_value()) << first.failure.toStdString();
    EXPECT_EQ(first.path, kDiscs + "/folder");

    EXPECT_EQ(DiscChoice::choose({}, &nothingFound).failure, FailureText::noDisc());
    // None that opens: told by the first one found.
    const QString notAnImage = empty.path() + "/notes.iso";
    QFile file(notAnImage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 64 KiB reaches past byte 32768, where an ISO 9660 volume descriptor would begin, but holds
    // only the letter x.
    file.write(QByteArray(64 * 1024, 'x'));
    file.close();
    EXPECT_EQ(DiscChoice::choose({}, [&] { return QStringList{empty.path(), notAnImage}; }).failure,
              FailureText::noDvdFolder());
    // The same two candidates in reverse order give the other text, so position decides which
    // failure is told.
    EXPECT_EQ(DiscChoice::choose({}, [&] { return QStringList{notAnImage, empty.path()}; }).failure,
              FailureText::noDiscImage());
}

} // namespace
