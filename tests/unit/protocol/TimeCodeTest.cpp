/*
 * Checks how a time code is packed into one 32-bit word, built from milliseconds at a frame rate,
 * and written as text. The hours sit in the lowest byte and the frames in the highest, and a part
 * of a frame or second is cut off, not rounded.
 */
#include "QtPrinters.h"
#include "protocol/TimeCode.h"

#include <gtest/gtest.h>

namespace {

TEST(TimeCode, PacksHoursMinutesSecondsAndFramesIntoOneWord)
{
    const qint32 code = TimeCode::pack(1, 2, 3, 4);
    EXPECT_EQ(code, 0x04030201);
    EXPECT_EQ(TimeCode::toText(code), QStringLiteral("01:02:03:04"));
    EXPECT_EQ(TimeCode::toText(TimeCode::pack(0, 0, 0, 0)), QStringLiteral("00:00:00:00"));
    EXPECT_EQ(TimeCode::wholeSeconds(code), 3723);
    EXPECT_EQ(TimeCode::wholeSeconds(TimeCode::pack(99, 59, 59, 29)), 99 * 3600 + 59 * 60 + 59);
}

TEST(TimeCode, CountsFramesAtTheDiscsRate)
{
    struct Row {
        qint64 milliseconds;
        int framesPerSecond;
        const char *text;
    };
    // 999 ms at 30 frames a second is 29.97 frames and gives 29; 500 ms at 25 is 12.5 and gives
    // 12. A negative time gives zero.
    const Row rows[] = {
        {0, 30, "00:00:00:00"},       {999, 30, "00:00:00:29"},      {1000, 25, "00:00:01:00"},
        {3723500, 25, "01:02:03:12"}, {59999, 30, "00:00:59:29"},    {-40, 30, "00:00:00:00"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(TimeCode::toText(TimeCode::fromMilliseconds(row.milliseconds, row.framesPerSecond)),
                  QString::fromLatin1(row.text))
            << row.milliseconds;
}

TEST(TimeCode, TellsTheClockWithoutItsFrames)
{
    EXPECT_EQ(TimeCode::toClockText(TimeCode::pack(1, 2, 3, 4)), QStringLiteral("01:02:03"));
    EXPECT_EQ(TimeCode::toClockText(0), QStringLiteral("00:00:00"));
    // A title's length: the frames of its last second do not round it up.
    EXPECT_EQ(TimeCode::clockText(3723999), QStringLiteral("01:02:03"));
    EXPECT_EQ(TimeCode::clockText(62 * 60 * 1000), QStringLiteral("01:02:00"));
}

} // namespace
