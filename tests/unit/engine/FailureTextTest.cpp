#include "QtPrinters.h"

#include "engine/FailureText.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// What the DVD libraries and libVLC were seen to say, and what the user reads.
TEST(FailureText, EngineDetailIsToldInJapaneseOrLeftOutWhereItOnlyRepeats)
{
    struct Row {
        const char *engine;
        QString user;
    };
    const Row rows[] = {
        {"DVDOpenFilePath:findDVDFile /VIDEO_TS/VIDEO_TS.BUP failed", QStringLiteral("ファイル VIDEO_TS.BUP が見つかりません。")},
        {"DVDOpenFileUDF:UDFFindFile /VIDEO_TS/VTS_01_0.IFO failed", QStringLiteral("ファイル VTS_01_0.IFO が見つかりません。")},
        {"Invalid IFO for title 0 (VIDEO_TS.BUP).", QStringLiteral("ファイル VIDEO_TS.BUP の内容が正しくありません。")},
        {"Can't seek to block 4711", QStringLiteral("ディスクの一部（セクター）を読み取れません。")},
        {"read_blocks failed", QStringLiteral("ディスクの一部（セクター）を読み取れません。")},
        {"DVDRead could not read 1/1 blocks at 0x02", QStringLiteral("ディスクの一部（セクター）を読み取れません。")},
        {"cannot get next block (Error reading from DVD.)", QStringLiteral("ディスクの一部（セクター）を読み取れません。")},
        {"Encrypted DVD support unavailable", QStringLiteral("暗号化（CSS）されたデータを復号できません。")},
        // Said already by the text it would go with.
        {"Could not open /media/cdrom", QString()},
        {"DVDRead could not open the disc \"/dev/sr0\".", QString()},
        {"Process crashed", QString()},
        {"  ", QString()},
        // A cause not known: the engine's words, for telling it to someone.
        {"vout display error: no suitable output", QStringLiteral("vout display error: no suitable output")},
    };
    for (const Row &row : rows)
        EXPECT_EQ(FailureText::detailForUser(QString::fromUtf8(row.engine)), row.user) << row.engine;
}

TEST(FailureText, BoxesCarryTheDetailOnlyWhereItAddsSomething)
{
    const QString unreadable = FailureText::unreadable(QStringLiteral("DVDOpenFilePath:findDVDFile /VIDEO_TS/VIDEO_TS.BUP failed"));
    EXPECT_TRUE(unreadable.endsWith(QStringLiteral("\n\n詳細: ファイル VIDEO_TS.BUP が見つかりません。"))) << unreadable.toStdString();
    EXPECT_FALSE(FailureText::unreadable(QStringLiteral("Could not open /dev/sr0")).contains(QStringLiteral("詳細")));
    // A detail already in Japanese (the disc reader's) passes unchanged.
    const QString reader = QStringLiteral("ナビゲーション情報 VIDEO_TS.IFO が壊れています（ファイル VIDEO_TS.BUP が見つかりません。）");
    EXPECT_TRUE(FailureText::unreadable(reader).endsWith(reader));
}

} // namespace
