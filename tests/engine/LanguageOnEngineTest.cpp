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

} // namespace
