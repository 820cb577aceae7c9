/*
 * Pins down two stateless helpers by exact expected values: packing playback times into a single
 * integer, and turning disc paths into dvdnav addresses and command-line arguments into paths.
 */
#include "QtPrinters.h"
#include "engine/DvdAddress.h"
#include "engine/TimeCode.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

TEST(TimeCode, PacksHoursMinutesSecondsAndFramesIntoOneWord)
{
    // Hours sit in the lowest byte and frames in the highest, so packed codes don't sort by time.
    const qint32 code = TimeCode::pack(1, 2, 3, 4);
    EXPECT_EQ(code, 0x04030201);
    EXPECT_EQ(TimeCode::toText(code), QStringLiteral("01:02:03:04"));
    EXPECT_EQ(TimeCode::toText(TimeCode::pack(0, 0, 0, 0)), QStringLiteral("00:00:00:00"));
    EXPECT_EQ(TimeCode::wholeSeconds(code), 3723);
    // Frames are dropped, not rounded: 29 frames add no second.
    EXPECT_EQ(TimeCode::wholeSeconds(TimeCode::pack(99, 59, 59, 29)), 99 * 3600 + 59 * 60 + 59);
}

TEST(TimeCode, CountsFramesAtTheDiscsRate)
{
    struct Row {
        qint64 milliseconds;
        int framesPerSecond;
        const char *text;
    };
    // Part frames are cut off: 999 ms at 30 is 29.97, giving frame 29, and 500 ms at 25 is 12.5,
    // giving 12. A negative time becomes zero.
    const Row rows[] = {
        {0, 30, "00:00:00:00"},       {999, 30, "00:00:00:29"},      {1000, 25, "00:00:01:00"},
        {3723500, 25, "01:02:03:12"}, {59999, 30, "00:00:59:29"},    {-40, 30, "00:00:00:00"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(TimeCode::toText(TimeCode::fromMilliseconds(row.milliseconds, row.framesPerSecond)),
                  QString::fromLatin1(row.text))
            << row.milliseconds;
}

TEST(DvdAddress, EncodesEveryCharacterThatCouldChangeTheAddress)
{
    EXPECT_EQ(DvdAddress::engineAddress(QStringLiteral("/media/disc")), QByteArray("dvdnav:///media/disc"));
    // The percent sign is itself encoded, so a literal %41 in a file name becomes %2541 and
    // doesn't decode to A. Slashes stay as separators.
    EXPECT_EQ(DvdAddress::engineAddress(QStringLiteral("/tmp/a b#1:2%41?x")),
              QByteArray("dvdnav:///tmp/a%20b%231%3A2%2541%3Fx"));
    EXPECT_EQ(DvdAddress::engineAddress(QStringLiteral("/映画/ディスク.iso")),
              QByteArray("dvdnav:///%E6%98%A0%E7%94%BB/%E3%83%87%E3%82%A3%E3%82%B9%E3%82%AF.iso"));
}

TEST(DvdAddress, TakesPathsAndFileUrisFromTheCommandLine)
{
    EXPECT_EQ(DvdAddress::pathFromArgument(QStringLiteral("/dev/sr0")), QStringLiteral("/dev/sr0"));
    EXPECT_EQ(DvdAddress::pathFromArgument(QStringLiteral("file:///media/My%20Disc")), QStringLiteral("/media/My Disc"));
    EXPECT_EQ(DvdAddress::pathFromArgument(QStringLiteral("file://localhost/tmp/x%23y.iso")),
              QStringLiteral("/tmp/x#y.iso"));
    EXPECT_EQ(DvdAddress::pathFromArgument(QStringLiteral("disc.iso")), QDir::current().absoluteFilePath("disc.iso"));
    // Other schemes, hosts other than localhost and an empty argument give no path at all.
    EXPECT_FALSE(DvdAddress::pathFromArgument(QStringLiteral("http://example.org/disc.iso")).has_value());
    EXPECT_FALSE(DvdAddress::pathFromArgument(QStringLiteral("file://otherhost/disc.iso")).has_value());
    EXPECT_FALSE(DvdAddress::pathFromArgument(QString()).has_value());
}

} // namespace
