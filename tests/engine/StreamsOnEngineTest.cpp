#include "EngineFixture.h"
#include "SoundRecorder.h"
#include "TimeCodeDisc.h"

#include "session/CommandText.h"

#include <QSignalSpy>

namespace {

// The streams disc (scripts/discs/streams.sh): English stereo at 440 Hz,
// Japanese mono at 660 Hz, French 5.1 at 990 Hz, all AC-3; subtitles in English (a red
// box in the middle of the picture) and German (a green one). The tests run in the C
// locale, where the disc's Japanese audio plays first and no subtitles show.
const QList<int> kTones = {440, 660, 990};

// The helper plays into the test's own sound server (tests/with-sound-server.sh).
QStringList withSound()
{
    return {QStringLiteral("--aout=pulse")};
}

struct StreamsFixture : EngineFixture {
    QSignalSpy words{session.get(), &DiscSession::noticed};

    explicit StreamsFixture(const QString &disc = kDiscs + "/streams") : EngineFixture(disc, {}, withSound()) {}

    // Presses a key on the picture, as the viewer does, and gives the word it brought.
    QString press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const qsizetype before = words.size();
        QTest::keyClick(player, key, modifiers);
        return words.size() > before ? words.last().at(0).toString() : QString();
    }

    void playTitle()
    {
        click(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return state().inTitle() && timeReports > 0; }, kOpenTimeoutMs));
    }
};

// Waits for the tone to be what the sound server plays.
bool hears(SoundRecorder &sound, int tone)
{
    const bool heard = QTest::qWaitFor([&] { return sound.toneHeard(kTones) == tone; }, kStepTimeoutMs);
    if (!heard)
        ADD_FAILURE() << "expected " << tone << " Hz, heard " << sound.toneHeard(kTones) << " Hz at level "
                      << sound.level();
    return heard;
}

TEST(Streams, TheAudioChosenIsTheAudioHeardFromTheDiscsOwnOnAndAfterStopAndPlay)
{
    SoundRecorder sound;
    ASSERT_TRUE(sound.recording());
    StreamsFixture fixture;
    fixture.playTitle();
    ASSERT_TRUE(hears(sound, 660));
    EXPECT_EQ(fixture.state().audioStream, 1);

    EXPECT_EQ(fixture.press(Qt::Key_A), QStringLiteral("音声 3/3 フランス語 AC-3 5.1"));
    ASSERT_TRUE(hears(sound, 990));
    EXPECT_EQ(fixture.press(Qt::Key_A), QStringLiteral("音声 1/3 英語 AC-3 ステレオ"));
    ASSERT_TRUE(hears(sound, 440));
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.state().audioStream == 0; }, kStepTimeoutMs));

    // The choice holds for the disc after Stop and Play.
    fixture.press(Qt::Key_S);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.state().phase == EngineState::Phase::Stopped; }, kStepTimeoutMs));
    EXPECT_TRUE(QTest::qWaitFor([&] { return sound.level() < 0.001; }, kStepTimeoutMs));
    fixture.playTitle();
    ASSERT_TRUE(hears(sound, 440));
    // libVLC may start on the disc's own before it takes the choice: the
    // choice is what then stays.
    QElapsedTimer clock;
    clock.start();
    bool stayed = true;
    (void)QTest::qWaitFor(
        [&] {
            stayed = stayed && sound.toneHeard(kTones) == 440;
            return clock.elapsed() > 1500;
        },
        kStepTimeoutMs);
    EXPECT_TRUE(stayed);

    // The volume and the mute on the same sound: half the volume is quieter,
    // the mute silent, and the sound comes back after it.
    const double full = sound.level();
    ASSERT_GT(full, 0.05);
    fixture.session->setVolume(50);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sound.level() < full / 2 && sound.level() > 0.001; }, kStepTimeoutMs))
        << "level " << sound.level() << " after " << full;
    fixture.press(Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sound.level() < 0.0005; }, kStepTimeoutMs)) << "level " << sound.level();
    fixture.press(Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(hears(sound, 440));
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
}

// The viewer's choice holds into the menus and out of them, but a menu that
// chooses the audio itself (this disc's title menu sets the French) has the
// last word, as the disc was made; the keys then step on from there.
TEST(Streams, TheDiscsOwnMenuMayChooseOverTheViewer)
{
    SoundRecorder sound;
    ASSERT_TRUE(sound.recording());
    StreamsFixture fixture;
    fixture.playTitle();
    ASSERT_TRUE(hears(sound, 660));
    EXPECT_EQ(fixture.press(Qt::Key_J), QStringLiteral("字幕 1/2 英語"));
    EXPECT_EQ(fixture.press(Qt::Key_A), QStringLiteral("音声 3/3 フランス語 AC-3 5.1"));
    EXPECT_EQ(fixture.press(Qt::Key_A), QStringLiteral("音声 1/3 英語 AC-3 ステレオ"));
    ASSERT_TRUE(hears(sound, 440));

    fixture.press(Qt::Key_T);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.state().inMenu(); }, kStepTimeoutMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.state().inTitle(); }, kStepTimeoutMs));
    ASSERT_TRUE(hears(sound, 990));
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.state().audioStream == 2; }, kStepTimeoutMs));
    // The subtitles the menu left alone stay as the viewer chose them.
    EXPECT_EQ(fixture.session->streamChoice(), (StreamChoice{.audio = std::nullopt, .subtitle = 0, .angle = std::nullopt}));
    EXPECT_EQ(fixture.press(Qt::Key_A), QStringLiteral("音声 1/3 英語 AC-3 ステレオ"));
    ASSERT_TRUE(hears(sound, 440));
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
}

enum class Subtitle { Unknown, None, English, German };

// The subtitle box in the middle of the picture: red for English, green for
// German, the disc's grey ground where none shows.
Subtitle subtitleShown(const EngineFixture &fixture)
{
    const std::optional<QColor> colour = fixture.colourAt(0.5, 250.0 / 480.0);
    if (!colour)
        return Subtitle::Unknown;
    if (colour->red() > 150 && colour->green() < 80)
        return Subtitle::English;
    if (colour->green() > 100 && colour->red() < 80)
        return Subtitle::German;
    return std::abs(colour->red() - colour->green()) < 20 && colour->red() < 120 ? Subtitle::None : Subtitle::Unknown;
}

bool shows(const EngineFixture &fixture, Subtitle subtitle)
{
    const bool shown = QTest::qWaitFor([&] { return subtitleShown(fixture) == subtitle; }, kStepTimeoutMs);
    if (!shown)
        ADD_FAILURE() << "expected subtitle " << static_cast<int>(subtitle) << ", shown "
                      << static_cast<int>(subtitleShown(fixture));
    return shown;
}

TEST(Streams, SubtitlesStepFromOffThroughEachStreamAndBack)
{
    StreamsFixture fixture;
    fixture.playTitle();
    ASSERT_TRUE(shows(fixture, Subtitle::None));
    EXPECT_EQ(fixture.press(Qt::Key_J), QStringLiteral("字幕 1/2 英語"));
    ASSERT_TRUE(shows(fixture, Subtitle::English));
    EXPECT_EQ(fixture.press(Qt::Key_J), QStringLiteral("字幕 2/2 ドイツ語"));
    ASSERT_TRUE(shows(fixture, Subtitle::German));
    EXPECT_EQ(fixture.state().subtitleStream, 1);
    EXPECT_EQ(fixture.press(Qt::Key_J), QStringLiteral("字幕 オフ"));
    ASSERT_TRUE(shows(fixture, Subtitle::None));
    // No angle block on this disc.
    EXPECT_EQ(fixture.press(Qt::Key_G), QStringLiteral("アングルはありません"));
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
}

TEST(Streams, TheAngleChosenIsTheAngleShownInTheAngleBlock)
{
    // Chapter 1 (red), the angle block as chapter 2 (angle 1 green, angle 2
    // yellow), chapter 3 (blue), four seconds each.
    StreamsFixture fixture(kDiscs + "/shapes/angles");
    fixture.playTitle();
    ASSERT_EQ(fixture.state().chapter, 0);
    EXPECT_EQ(fixture.state().angle, 1);
    EXPECT_EQ(fixture.press(Qt::Key_G), QStringLiteral("アングル 2/2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.state().angle == 2; }, kStepTimeoutMs));
    bool firstAngle = false;
    const bool second = QTest::qWaitFor(
        [&] {
            firstAngle = firstAngle || fixture.picture() == Picture::Chapter2;
            return fixture.picture() == Picture::Chapter4;
        },
        kOpenTimeoutMs);
    EXPECT_TRUE(second) << "the picture shows " << name(fixture.picture());
    EXPECT_FALSE(firstAngle);
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());

    // The status line tells the time the viewer sees: angle 2's cell counted
    // in place of angle 1's, chapter 2 from 4 s while it shows (a second's
    // leeway for the line's whole seconds as the picture turns), and chapter 3
    // from 8 s after it. The line and the picture turn within a frame of each
    // other, so the line is held to that a quarter second after each turn.
    constexpr qint64 kLineFollowsMs = 250;
    QElapsedTimer sinceTurn;
    sinceTurn.start();
    QStringList toldInAngle2;
    const bool after = QTest::qWaitFor(
        [&] {
            if (fixture.picture() == Picture::Chapter4 && sinceTurn.elapsed() >= kLineFollowsMs)
                toldInAngle2.append(fixture.status());
            return fixture.picture() == Picture::Chapter3;
        },
        kOpenTimeoutMs);
    ASSERT_TRUE(after) << "the picture shows " << name(fixture.picture());
    ASSERT_FALSE(toldInAngle2.isEmpty());
    for (const QString &told : toldInAngle2) {
        const std::optional<Status> status = parseStatus(told);
        ASSERT_TRUE(status) << told.toStdString();
        EXPECT_TRUE(status->chapter == 2 && status->seconds >= 3 && status->seconds <= 8) << told.toStdString();
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return parseStatus(fixture.status()).value_or(Status{}).chapter == 3; },
                                kLineFollowsMs))
        << fixture.status().toStdString();
    ASSERT_TRUE(parseStatus(fixture.status()).has_value());
    const Status chapter3 = *parseStatus(fixture.status());
    EXPECT_GE(chapter3.seconds, 7);
    EXPECT_LE(chapter3.seconds, 9);
}

// Where there is nothing to choose, a word and nothing more: no box, and the
// disc plays on as it was.
TEST(Streams, AStreamKeyWithNothingToChooseSaysSoAndDoesNothing)
{
    StreamsFixture fixture(kDiscs + "/folder");
    // The keys' shortcuts answer in the active window only.
    ASSERT_TRUE(QTest::qWaitForWindowActive(fixture.window.get()));
    EXPECT_EQ(fixture.press(Qt::Key_A), CommandText::notPlaying());
    fixture.click(0);
    ASSERT_TRUE(fixture.waitForPicture(Picture::TitleMenu, kOpenTimeoutMs));
    EXPECT_EQ(fixture.press(Qt::Key_J), CommandText::notInTitle());
    EXPECT_EQ(fixture.session->streamChoice(), StreamChoice{});
    fixture.player->setFocus();
    QTest::keyClick(fixture.player, Qt::Key_Return);
    ASSERT_TRUE(fixture.waitForPicture(Picture::Chapter1));
    // One audio stream: A steps to it again; no subtitles, no angles.
    EXPECT_EQ(fixture.press(Qt::Key_A), QStringLiteral("音声 1/1 日本語 AC-3 モノラル"));
    EXPECT_EQ(fixture.press(Qt::Key_J), QStringLiteral("字幕はありません"));
    EXPECT_EQ(fixture.press(Qt::Key_G), QStringLiteral("アングルはありません"));
    EXPECT_TRUE(fixture.waitForPicture(Picture::Chapter1));
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
}

} // namespace

// The viewer's angle stays for the disc after Stop and Play: played afresh
// (the place forgotten) and resumed in the angle block alike.
TEST(Streams, TheAngleChosenStaysAfterStopAndPlay)
{
    StreamsFixture fixture(kDiscs + "/shapes/angles");
    fixture.playTitle();
    EXPECT_EQ(fixture.press(Qt::Key_G), QStringLiteral("アングル 2/2"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.picture() == Picture::Chapter4; }, kOpenTimeoutMs))
        << "the picture shows " << name(fixture.picture());

    // Stopped in the angle block and played again: back there, in angle 2.
    fixture.press(Qt::Key_S);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.state().phase == EngineState::Phase::Stopped; }, kStepTimeoutMs));
    fixture.playTitle();
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.picture() == Picture::Chapter4; }, kOpenTimeoutMs))
        << "resumed, the picture shows " << name(fixture.picture());

    // Stopped twice, the place is forgotten: from the start, into angle 2 again.
    fixture.press(Qt::Key_S);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.state().phase == EngineState::Phase::Stopped; }, kStepTimeoutMs));
    fixture.press(Qt::Key_S);
    fixture.playTitle();
    bool firstAngle = false;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            firstAngle = firstAngle || fixture.picture() == Picture::Chapter2;
            return fixture.picture() == Picture::Chapter4;
        },
        kOpenTimeoutMs))
        << "played afresh, the picture shows " << name(fixture.picture());
    EXPECT_FALSE(firstAngle);
    EXPECT_EQ(fixture.state().angle, 2);
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
}
