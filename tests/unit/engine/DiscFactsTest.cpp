/*
 * Reads prepared discs through DiscReader and compares the facts it returns: lengths, chapters,
 * picture shape, languages and identity. A read gives either facts or an empty optional with a
 * reason in the error string, so tests check for a value before using it. The last test needs no
 * disc and hands hand-built sectors to the scrambling check.
 */
#include "QtPrinters.h"
#include "engine/DiscReader.h"


#include <gtest/gtest.h>

#include <array>

namespace {

const QString kDiscs = QStringLiteral(LUMBREL_TEST_DISCS);

TEST(DiscInfo, TellsThePicturesShapeOfMenusAndTitles)
{
    QString error;
    const std::optional<DiscFacts> wide = DiscReader::read(kDiscs + "/wide", &error);
    ASSERT_TRUE(wide.has_value()) << error.toStdString();
    // Title numbers start at 1, and 0 asks about the menus. The per-title lists start at 0, so
    // title 1's chapters are in chapterStartsMs[0].
    EXPECT_TRUE(wide->isWide(1, 0));
    EXPECT_TRUE(wide->isWide(0, 0));
    EXPECT_EQ(wide->framesPerSecond(1), 25);
    // Must stop the test on a mismatch, since the next line indexes the second chapter.
    ASSERT_EQ(wide->chapterStartsMs[0].size(), 2);
    EXPECT_NEAR(wide->chapterStartsMs[0][1], 4000, 200);
}

TEST(DiscInfo, ReadsTheAuthoredDiscAsFolderAndImage)
{
    QStringList ids;
    for (const QString &path : {kDiscs + "/folder", kDiscs + "/folder/VIDEO_TS", kDiscs + "/lumbrel-demo.iso"}) {
        QString error;
        const std::optional<DiscFacts> info = DiscReader::read(path, &error);
        ASSERT_TRUE(info.has_value()) << path.toStdString() << ": " << error.toStdString();
        ASSERT_EQ(info->titles.size(), 1);
        EXPECT_EQ(info->chapterCount(1), 4);
        EXPECT_EQ(info->titleSetOf(1), 1);
        EXPECT_TRUE(info->hasTitleMenu);
        EXPECT_TRUE(info->titleSetHasRootMenu(1));
        EXPECT_FALSE(info->titleSetHasRootMenu(2));
        EXPECT_EQ(info->framesPerSecond(1), 30);
        EXPECT_FALSE(info->scrambled);
        // Four chapters of ten seconds each.
        EXPECT_NEAR(info->titleLengthMs(1), 40000, 200) << path.toStdString();
        // The disc has a single title, so title 2 has no length and -1 is the answer.
        EXPECT_EQ(info->titleLengthMs(2), -1);
        // Where the chapters begin, for the status line's chapter of a moment.
        ASSERT_EQ(info->chapterStartsMs[0].size(), 4);
        // Start times count from the beginning of the title: chapter index 3 is expected at 30000
        // ms, give or take 200.
        for (int chapter = 0; chapter < 4; ++chapter)
            EXPECT_NEAR(info->chapterStartsMs[0][chapter], chapter * 10000, 200) << chapter;
        EXPECT_FALSE(info->isWide(1, 0));
        EXPECT_FALSE(info->isWide(0, 0));
        EXPECT_EQ(info->titleSets[0].audioLanguages, QStringList{QStringLiteral("ja")});
        // The image's volume label; a folder goes by its name.
        EXPECT_EQ(info->volumeName, path.endsWith(".iso") ? QStringLiteral("LUMBREL_DEMO") : QStringLiteral("folder"))
            << path.toStdString();
        // Kept beyond the loop because the ids can only be compared once all three paths have been
        // read.
        ids.append(info->discId);
    }
    // One disc, however it is held: the folder, its VIDEO_TS and the image.
    EXPECT_EQ(ids[0].size(), 32) << ids[0].toStdString();
    // The count equals the list's size only if every id matches the first.
    EXPECT_EQ(ids.count(ids[0]), ids.size()) << ids.join(QLatin1Char(' ')).toStdString();
    // A different disc must get a different id, which a constant would not. The error pointer may
    // be null when the reason is not wanted.
    const std::optional<DiscFacts> other = DiscReader::read(kDiscs + "/timecode", nullptr);
    ASSERT_TRUE(other.has_value());
    EXPECT_NE(other->discId, ids[0]);
}

TEST(DiscInfo, ReadsTheLanguageOfEachAudioStream)
{
    QString error;
    const std::optional<DiscFacts> info = DiscReader::read(kDiscs + "/languages", &error);
    ASSERT_TRUE(info.has_value()) << error.toStdString();
    EXPECT_EQ(info->audioLanguage(1, 0), QStringLiteral("en"));
    EXPECT_EQ(info->audioLanguage(1, 1), QStringLiteral("ja"));
    // A language that cannot be told comes back as an empty string.
    EXPECT_EQ(info->audioLanguage(1, 2), QString());
    EXPECT_EQ(info->audioLanguage(2, 0), QString());
}

TEST(DiscInfo, DamagedOrMissingDiscFailsWithAReason)
{
    for (const QString &path : {kDiscs + "/damaged", kDiscs + "/no-such-disc"}) {
        // Fresh for each path, so a reason left by the first failure cannot pass for the second's.
        QString error;
        EXPECT_FALSE(DiscReader::read(path, &error).has_value()) << path.toStdString();
        EXPECT_FALSE(error.isEmpty()) << path.toStdString();
    }
}

TEST(DiscInfo, TellsScrambledSectorsByTheirPesFlags)
{
    struct Row {
        unsigned char stream;
        unsigned char flags;
        bool scrambled;
    };
    // The verdict rests on bits 0x30 of the flags: 0x81 has neither, 0x91 has 0x10, 0xA1 has 0x20
    // and 0xB1 has both. The stream number can overrule them, as 0xBF shows.
    const Row rows[] = {
        {0xE0, 0x81, false}, // video, clear
        {0xE0, 0xB1, true},  // video, scrambled
        {0xBD, 0x91, true},  // private stream 1 (AC-3 audio), scrambled
        {0xC0, 0xA1, true},  // MPEG audio, scrambled
        {0xBF, 0xB1, false}, // private stream 2 (navigation) is never scrambled
    };
    for (const Row &row : rows) {
        // Zero-filled because the start codes need it: bytes 0 to 3 become 00 00 01 BA, the pack
        // header, and bytes 14 to 17 become 00 00 01 and the stream number. The flags follow the
        // two length bytes, at byte 20.
        std::array<unsigned char, 2048> sector{};
        sector[2] = 1;
        sector[3] = 0xBA;
        sector[16] = 1;
        sector[17] = row.stream;
        sector[20] = row.flags;
        // The cast makes a failure print the stream as a number, not as a character.
        EXPECT_EQ(DiscReader::sectorIsScrambled(sector.data()), row.scrambled) << int(row.stream);
    }
    // Both scrambling bits are set but there is no pack header, so the flags must not count.
    std::array<unsigned char, 2048> noPack{};
    noPack[20] = 0x30;
    EXPECT_FALSE(DiscReader::sectorIsScrambled(noPack.data()));
}

} // namespace
