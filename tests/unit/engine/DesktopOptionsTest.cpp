/*
 * Pins how a process environment becomes a language code, and how that code reaches the arguments
 * meant for libVLC. Both tests fill a QProcessEnvironment by hand and pass it in, so the expected
 * values come from the listed variables and not from the shell that runs the tests.
 */
#include "QtPrinters.h"

#include "engine/DesktopOptions.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace {

TEST(DesktopOptions, TheUserLanguageIsReadAsGlibcReadsTheLocale)
{
    using Variables = std::initializer_list<std::pair<const char *, const char *>>;
    struct Row {
        Variables variables;
        const char *language;
    };
    // LC_ALL outranks LC_MESSAGES, which outranks LANG, and an empty LC_ALL counts as unset.
    // Country, encoding and modifier are cut off: "sr_RS@latin" gives "sr". With no variable set,
    // or under the C or POSIX locale, the answer is "ja".
    const Row rows[] = {
        {{}, "ja"},
        {{{"LANG", "C"}}, "ja"},
        {{{"LANG", "POSIX"}}, "ja"},
        {{{"LANG", "C.UTF-8"}}, "ja"},
        {{{"LANG", "ja_JP.UTF-8"}}, "ja"},
        {{{"LANG", "en_US.UTF-8"}}, "en"},
        {{{"LANG", "sr_RS@latin"}}, "sr"},
        {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, "fr"},
        {{{"LC_ALL", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}, {"LANG", "en_US.UTF-8"}}, "de"},
        {{{"LC_ALL", ""}, {"LANG", "es_ES.UTF-8"}}, "es"},
        // LANGUAGE comes first, its first usable entry; not under the C locale.
        {{{"LANGUAGE", "fr:en"}, {"LANG", "en_US.UTF-8"}}, "fr"},
        {{{"LANGUAGE", ":de_AT:en"}, {"LANG", "en_US.UTF-8"}}, "de"},
        {{{"LANGUAGE", "fr"}, {"LANG", "C"}}, "ja"},
        {{{"LANGUAGE", "fr"}, {"LC_ALL", "C"}, {"LANG", "en_US.UTF-8"}}, "ja"},
        {{{"LANG", "Japanese"}}, "ja"},
    };
    for (const Row &row : rows) {
        // Built anew for each row, so that a variable set by one row cannot decide the result of
        // the next.
        QProcessEnvironment environment;
        QString described;
        for (const auto &[name, value] : row.variables) {
            environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
            described += QStringLiteral("%1=%2 ").arg(QLatin1String(name), QLatin1String(value));
        }
        EXPECT_EQ(DesktopOptions::userLanguage(environment), QString::fromLatin1(row.language)) << described.toStdString();
    }
}

TEST(DesktopOptions, TheDiscIsAskedForTheLanguageAndLibVlcLeavesTheScreensaverAlone)
{
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("LANG"), QStringLiteral("en_GB.UTF-8"));
    // The one LANG value feeds both language options, shortened from en_GB.UTF-8 to "en".
    const QStringList arguments = DesktopOptions::engineArguments(environment);
    for (const char *expected : {"--menu-language=en", "--audio-language=en", "--no-disable-screensaver"})
        EXPECT_TRUE(arguments.contains(QString::fromLatin1(expected))) << expected;
    // The subtitles are the engine's choice, not libVLC's by language alone.
    EXPECT_FALSE(arguments.filter(QStringLiteral("--sub-language")).size() > 0) << arguments.join(' ').toStdString();
}

} // namespace
