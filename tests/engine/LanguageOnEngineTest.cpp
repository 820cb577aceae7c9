#include "EngineFixture.h"

#include <QByteArray>

#include <map>

namespace {

// The locale the helper is started in, for one test; the test's own is put back.
class LocaleForTheHelper
{
public:
    explicit LocaleForTheHelper(const char *lang)
    {
        for (const char *variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            if (qEnvironmentVariableIsSet(variable))
                m_saved[variable] = qgetenv(variable);
            qunsetenv(variable);
        }
        qputenv("LANG", lang);
    }
    ~LocaleForTheHelper()
    {
        qunsetenv("LANG");
        for (const auto &[variable, value] : m_saved)
            qputenv(variable, value);
    }
    LocaleForTheHelper(const LocaleForTheHelper &) = delete;
    LocaleForTheHelper &operator=(const LocaleForTheHelper &) = delete;

private:
    std::map<const char *, QByteArray> m_saved;
};

// The disc has English audio first and Japanese second: a player that asked
// for nothing would take the English.
TEST(Language, TheAudioOfTheUsersLanguagePlaysJapaneseWhereTheLocaleSaysNone)
{
    struct Row {
        const char *lang;
        const char *audio;
    };
    for (const Row &row : {Row{"C", "ja"}, Row{"ja_JP.UTF-8", "ja"}, Row{"en_US.UTF-8", "en"}}) {
        const LocaleForTheHelper locale(row.lang);
        EngineFixture fixture(kDiscs + "/languages");
        fixture.click(0);
        // libVLC may start on the first stream and then turn to the one
        // asked for: the choice has settled once the title has played a while.
        const bool chosen = QTest::qWaitFor(
            [&] {
                const EngineState &state = fixture.state();
                return state.inTitle() && !state.audioLanguage.isEmpty() && fixture.seconds() >= 2;
            },
            kOpenTimeoutMs);
        const EngineState &state = fixture.state();
        ASSERT_TRUE(chosen) << row.lang << ": phase " << static_cast<int>(state.phase) << ", title " << state.title
                            << ", audio \"" << state.audioLanguage.toStdString() << '"';
        EXPECT_EQ(fixture.state().audioLanguage, QString::fromLatin1(row.audio)) << row.lang;
        EXPECT_TRUE(fixture.boxes.boxes.isEmpty()) << row.lang;
    }
}

// Three audio streams (ja, en, fr) and subtitles in English (a white box
// low in the picture) and German (a black one): subtitles show only where the
// audio is not in the user's language and the disc has them in it.
TEST(Language, SubtitlesShowOnlyWhereTheAudioIsNotInTheUsersLanguage)
{
    enum class Subtitle { None, English, German };
    struct Row {
        const char *lang;
        const char *audio;
        Subtitle subtitle;
    };
    const Row rows[] = {
        {"C", "ja", Subtitle::None},
        {"en_US.UTF-8", "en", Subtitle::None},
        {"fr_FR.UTF-8", "fr", Subtitle::None},
        {"de_DE.UTF-8", "ja", Subtitle::German},
    };
    const auto shown = [](const EngineFixture &fixture) {
        const std::optional<QColor> colour = fixture.colourAt(0.5, 400.0 / 480.0);
        if (!colour)
            return Subtitle::None;
        if (colour->lightness() > 200)
            return Subtitle::English;
        return colour->lightness() < 30 ? Subtitle::German : Subtitle::None;
    };
    for (const Row &row : rows) {
        const LocaleForTheHelper locale(row.lang);
        EngineFixture fixture(kDiscs + "/shapes/angles");
        fixture.click(0);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const EngineState &state = fixture.state();
                return state.inTitle() && !state.audioLanguage.isEmpty() && fixture.seconds() >= 1;
            },
            kOpenTimeoutMs))
            << row.lang;
        EXPECT_EQ(fixture.state().audioLanguage, QString::fromLatin1(row.audio)) << row.lang;
        // Each cell's subtitle shows from 0.3 s to 3.9 s of it: watch a second of it.
        QElapsedTimer clock;
        clock.start();
        bool always = true;
        const bool seen = QTest::qWaitFor(
            [&] {
                always = always && shown(fixture) == row.subtitle;
                return clock.elapsed() > 1000 && fixture.seconds() < 4;
            },
            kStepTimeoutMs);
        EXPECT_TRUE(seen) << row.lang;
        EXPECT_TRUE(always) << row.lang << ": the subtitle shown is " << static_cast<int>(shown(fixture));
        EXPECT_TRUE(fixture.boxes.boxes.isEmpty()) << row.lang;
    }
}

} // namespace
