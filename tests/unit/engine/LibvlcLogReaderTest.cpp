#include "QtPrinters.h"

#include "engine/LibvlcLogReader.h"

#include <gtest/gtest.h>

namespace {

using Kind = LibvlcLogReader::Line::Kind;

// Lines as libVLC 3 was seen to log them on the test discs, and what the
// engine takes from each.
TEST(LibvlcLogReader, TakesTheVideoOutputTheRefusedJumpAndTheFailuresDetail)
{
    struct Row {
        int level;
        const char *module;
        const char *format;
        const char *text;
        Kind kind;
        QString taken;
    };
    const char *moduleInUse = "using %s module \"%s\"";
    const Row rows[] = {
        // The output that shows the picture, whichever it is.
        {LIBVLC_DEBUG, "main", moduleInUse, "using vout display module \"xcb_x11\"", Kind::VideoOutput,
         QStringLiteral("xcb_x11")},
        {LIBVLC_DEBUG, "main", moduleInUse, "using vout display module \"gl\"", Kind::VideoOutput,
         QStringLiteral("gl")},
        // Other modules loaded, and the same words in another line, are not it.
        {LIBVLC_DEBUG, "main", moduleInUse, "using audio output module \"pulse\"", Kind::Nothing, {}},
        {LIBVLC_DEBUG, "main", "%s", "using vout display module \"gl\"", Kind::Nothing, {}},
        // The disc module's refusal is a warning; anyone else's warning says
        // nothing of the disc.
        {LIBVLC_WARNING, "dvdnav", "cannot set title/chapter", "cannot set title/chapter", Kind::RefusedJump, {}},
        {LIBVLC_WARNING, "avcodec", "cannot set title/chapter", "cannot set title/chapter", Kind::Nothing, {}},
        {LIBVLC_WARNING, nullptr, "%s", "late picture skipped", Kind::Nothing, {}},
        // The disc modules' other warnings and anyone's errors say why a disc fails.
        {LIBVLC_WARNING, "dvdread", "%s", " Encrypted DVD support unavailable\n", Kind::Detail,
         QStringLiteral("Encrypted DVD support unavailable")},
        {LIBVLC_ERROR, "main", "%s", "video output creation failed", Kind::Detail,
         QStringLiteral("video output creation failed")},
        {LIBVLC_ERROR, "dvdnav", "%s", "cannot set title/chapter", Kind::Detail,
         QStringLiteral("cannot set title/chapter")},
        // Notices are no failures, not even the disc modules'.
        {LIBVLC_NOTICE, "dvdnav", "%s", "DVDRead could not open the disc", Kind::Nothing, {}},
    };
    for (const Row &row : rows) {
        const LibvlcLogReader::Line line = LibvlcLogReader::read(row.level, row.module, row.format, row.text);
        EXPECT_EQ(line.kind, row.kind) << row.text;
        EXPECT_EQ(line.text, row.taken) << row.text;
        // A line that tells something is never passed over unread.
        if (row.kind != Kind::Nothing) {
            EXPECT_TRUE(LibvlcLogReader::worthReading(row.level, row.module, row.format)) << row.text;
        }
    }
}

TEST(LibvlcLogReader, LeavesLibvlcsDebugChatterUnprinted)
{
    EXPECT_FALSE(LibvlcLogReader::worthReading(LIBVLC_DEBUG, "main", "picture %p displayed late"));
    EXPECT_FALSE(LibvlcLogReader::worthReading(LIBVLC_DEBUG, "dvdnav", "DVDNAV_NAV_PACKET"));
    EXPECT_FALSE(LibvlcLogReader::worthReading(LIBVLC_WARNING, "avcodec", "more than %d seconds of late video"));
}

} // namespace
