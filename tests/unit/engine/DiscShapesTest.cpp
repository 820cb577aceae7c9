#include "QtPrinters.h"

#include "engine/DiscReader.h"
#include "engine/DiscKind.h"
#include "engine/DiscNavigation.h"
#include "engine/FailureText.h"
#include "engine/SubtitleChoice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kShapes = QStringLiteral(LUMBREL_TEST_DISCS "/shapes");

DiscFacts readOrFail(const QString &path)
{
    QString error;
    std::optional<DiscFacts> info = DiscReader::read(path, &error);
    EXPECT_TRUE(info.has_value()) << path.toStdString() << ": " << error.toStdString();
    return info.value_or(DiscFacts{});
}

TEST(DiscShapes, TheFactsOfEachShapeAreRead)
{
    const DiscFacts playAll = readOrFail(kShapes + "/playall");
    ASSERT_EQ(playAll.titles.size(), 4);
    EXPECT_TRUE(playAll.hasTitleMenu);
    EXPECT_FALSE(playAll.titleSetHasRootMenu(1));
    for (int title = 2; title <= 4; ++title)
        EXPECT_NEAR(playAll.titleLengthMs(title), 8000, 200) << title;

    // Two title sets with menus of their own; the second's title NTSC 16:9,
    // fourteen chapters of two cells each.
    const DiscFacts warning = readOrFail(kShapes + "/warning");
    ASSERT_EQ(warning.titleSets.size(), 2);
    EXPECT_TRUE(warning.titleSetHasRootMenu(1));
    EXPECT_TRUE(warning.titleSetHasRootMenu(2));
    EXPECT_EQ(warning.titleSetOf(2), 2);
    EXPECT_EQ(warning.chapterCount(2), 14);
    EXPECT_TRUE(warning.isWide(2, 0));
    EXPECT_FALSE(warning.isWide(1, 0));
    EXPECT_EQ(warning.framesPerSecond(2), 30);
    ASSERT_EQ(warning.chapterStartsMs[1].size(), 14);
    EXPECT_NEAR(warning.chapterStartsMs[1][13], 26000, 300);

    const DiscFacts longTitle = readOrFail(kShapes + "/long");
    // Past the hour: 62 minutes and a few seconds.
    EXPECT_GE(longTitle.titleLengthMs(1), 62 * 60 * 1000);
    EXPECT_LT(longTitle.titleLengthMs(1), 63 * 60 * 1000);
    EXPECT_EQ(longTitle.chapterCount(1), 7);
}

TEST(DiscShapes, ChaptersOfAMultiAngleTitleAreCountedOnOneAngle)
{
    // Chapter 1, then an angle block of two four-second cells, then chapter 3.
    const DiscFacts angles = readOrFail(kShapes + "/angles");
    ASSERT_EQ(angles.titles.size(), 1);
    ASSERT_EQ(angles.chapterStartsMs[0].size(), 3);
    EXPECT_NEAR(angles.chapterStartsMs[0][1], 4000, 200);
    EXPECT_NEAR(angles.chapterStartsMs[0][2], 8000, 200);
    EXPECT_NEAR(angles.titleLengthMs(1), 12000, 300);
    EXPECT_EQ(angles.titleSets[0].audioLanguages, (QStringList{"ja", "en", "fr"}));
    EXPECT_EQ(angles.titleSets[0].subtitleLanguages, (QStringList{"en", "de"}));
    EXPECT_EQ(angles.titleSets[0].subtitlesForced, (QList<bool>{false, false}));
    // Its angle block gives the title two angles; the other discs' titles have one.
    EXPECT_EQ(angles.titles[0].angles, 2);
    // Angle 2's cell lies after angle 1's, which is four seconds long.
    const QList<OtherAngleCell> otherAngles = angles.otherAngleCells(1);
    ASSERT_EQ(otherAngles.size(), 1);
    EXPECT_NEAR(otherAngles[0].firstAngleMs, 4000, 200);
    EXPECT_LT(otherAngles[0].firstSector, otherAngles[0].lastSector);
    EXPECT_TRUE(angles.otherAngleCells(2).isEmpty());
    EXPECT_EQ(readOrFail(kShapes + "/playall").titles[0].angles, 1);
}

TEST(DiscShapes, EachAudioStreamsCodingAndChannelsAreRead)
{
    using Coding = DiscInfo::AudioFormat::Coding;
    const DiscFacts streams = readOrFail(QStringLiteral(LUMBREL_TEST_DISCS "/streams"));
    ASSERT_EQ(streams.titleSets.size(), 1);
    EXPECT_EQ(streams.titleSets[0].audioLanguages, (QStringList{"en", "ja", "fr"}));
    EXPECT_EQ(streams.titleSets[0].audioFormats,
              (QList<DiscInfo::AudioFormat>{{Coding::Ac3, 2}, {Coding::Ac3, 1}, {Coding::Ac3, 6}}));
    EXPECT_EQ(streams.titleSets[0].subtitleLanguages, (QStringList{"en", "de"}));
}

TEST(DiscNavigation, TheTitleMenuIsReachedFromWhereverTheDiscIs)
{
    const DiscFacts playAll = readOrFail(kShapes + "/playall");
    const DiscFacts warning = readOrFail(kShapes + "/warning");
    const DiscFacts angles = readOrFail(kShapes + "/angles");
    using Route = DiscNavigation::TitleMenuRoute;
    struct Row {
        const DiscInfo *disc;
        int title;
        Route route;
    };
    const Row rows[] = {
        {&playAll, 0, Route::MenuCall},         {&playAll, 2, Route::Reopen},
        {&warning, 1, Route::ThroughRootMenu},  {&warning, 2, Route::ThroughRootMenu},
        {&warning, -1, Route::MenuCall},        {&angles, 1, Route::None},
    };
    for (const Row &row : rows)
        EXPECT_EQ(DiscNavigation::titleMenuRoute(*row.disc, row.title), row.route) << row.title;
}

TEST(DiscNavigation, OnlyTitlesChainedWithinATitleSetRestartTheClock)
{
    const DiscFacts playAll = readOrFail(kShapes + "/playall");
    const DiscFacts warning = readOrFail(kShapes + "/warning");
    EXPECT_TRUE(DiscNavigation::needsClockRestart(playAll, 2, 3));
    EXPECT_TRUE(DiscNavigation::needsClockRestart(playAll, 4, 1));
    EXPECT_FALSE(DiscNavigation::needsClockRestart(playAll, 3, 3)); // libVLC repeats the title on seeks
    EXPECT_FALSE(DiscNavigation::needsClockRestart(playAll, 0, 2)); // from the menus
    EXPECT_FALSE(DiscNavigation::needsClockRestart(playAll, 2, 0)); // into the menus
    EXPECT_FALSE(DiscNavigation::needsClockRestart(warning, 1, 2)); // another title set: libVLC's own restart
    EXPECT_FALSE(DiscNavigation::needsClockRestart(playAll, 2, 9)); // no such title
}

TEST(SubtitleChoice, SubtitlesShowOnlyWhereTheAudioIsNotInTheUsersLanguage)
{
    const SubtitleChoice::Streams enDe{{"en", "de"}, {false, false}};
    const SubtitleChoice::Streams withForced{{"ja", "en", "ja"}, {false, false, true}};
    struct Row {
        const char *user;
        const char *audio;
        const SubtitleChoice::Streams *streams;
        std::optional<int> shown;
    };
    const Row rows[] = {
        {"ja", "ja", &enDe, std::nullopt}, // the audio is the user's: no subtitles
        {"en", "en", &enDe, std::nullopt},
        {"de", "ja", &enDe, 1},            // the user's language where the audio is not
        {"en", "fr", &enDe, 0},
        {"es", "ja", &enDe, std::nullopt}, // none in the user's language
        {"en", "", &enDe, std::nullopt},   // the disc does not say: as it is
        {"ja", "ja", &withForced, 2},      // forced captions in the audio's language show
        {"en", "ja", &withForced, 1},
        {"de", "ja", &withForced, 2},
        {"en", "en", &withForced, std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(SubtitleChoice::choose(QString::fromLatin1(row.user), QString::fromLatin1(row.audio), *row.streams),
                  row.shown)
            << row.user << " / " << row.audio;
    // Subtitles turned off by the viewer still leave the forced captions of
    // the audio's language, and only those.
    EXPECT_EQ(SubtitleChoice::forcedCaptions(QStringLiteral("ja"), withForced), 2);
    EXPECT_EQ(SubtitleChoice::forcedCaptions(QStringLiteral("en"), withForced), std::nullopt);
    EXPECT_EQ(SubtitleChoice::forcedCaptions(QStringLiteral("en"), enDe), std::nullopt);
}

TEST(DiscKind, PlacesThatHoldNoDvdAreToldApartFromDamagedDvds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString empty = dir.filePath(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkpath(empty));
    const QString photos = dir.filePath(QStringLiteral("photos"));
    ASSERT_TRUE(QDir().mkpath(photos + "/VIDEO_TS"));
    const auto write = [](const QString &path, const QByteArray &data) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
    };
    write(photos + "/VIDEO_TS/cat.jpg", "not a video");
    const QString lower = dir.filePath(QStringLiteral("lower"));
    ASSERT_TRUE(QDir().mkpath(lower + "/video_ts"));
    write(lower + "/video_ts/video_ts.ifo", QByteArray(2048, '\0'));
    const QString random = dir.filePath(QStringLiteral("random.iso"));
    QByteArray noise(300 * 2048, '\0');
    for (int index = 0; index < noise.size(); ++index)
        noise[index] = static_cast<char>((static_cast<qint64>(index) * 7919 + 13) % 251);
    write(random, noise);
    // An ISO 9660 image of a data disc: its volume descriptor, no VIDEO_TS.
    const QString data = dir.filePath(QStringLiteral("data.iso"));
    QByteArray image(300 * 2048, '\0');
    image.replace(16 * 2048, 6, QByteArray("\x01" "CD001", 6));
    write(data, image);

    using Kind = DiscKind::Kind;
    const QString discs = QStringLiteral(LUMBREL_TEST_DISCS);
    struct Row {
        QString path;
        Kind kind;
    };
    const Row rows[] = {
        {empty, Kind::NoDvdFolder},
        {photos, Kind::NoDvdFolder},
        {random, Kind::NoDiscImage},
        {data, Kind::NoDvdVideo},
        {lower, Kind::Dvd},              // a DVD folder in lower case, damaged or not
        {discs + "/damaged", Kind::Dvd}, // a damaged DVD is a DVD
        {discs + "/folder", Kind::Dvd},
        {discs + "/folder/VIDEO_TS", Kind::Dvd},
        {discs + "/lumbrel-demo.iso", Kind::Dvd},
        {QStringLiteral("/dev/null"), Kind::Dvd}, // a device: the reader tells
    };
    for (const Row &row : rows)
        EXPECT_EQ(DiscKind::of(row.path), row.kind) << row.path.toStdString();

    // Each has a text of its own, none the damaged disc's; a real DVD keeps it.
    const QString damaged = FailureText::unreadable(QString());
    QStringList texts;
    for (const Kind kind : {Kind::NoDvdFolder, Kind::NoDiscImage, Kind::NoDvdVideo}) {
        const QString text = FailureText::notOpened(kind, QStringLiteral("ナビゲーション情報 VIDEO_TS.IFO が壊れています"));
        EXPECT_FALSE(text.contains(QStringLiteral("傷"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("壊れ"))) << text.toStdString();
        EXPECT_FALSE(texts.contains(text));
        texts.append(text);
    }
    EXPECT_TRUE(FailureText::notOpened(Kind::Dvd, QString()).startsWith(damaged));
}

} // namespace
