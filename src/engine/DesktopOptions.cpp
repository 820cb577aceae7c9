#include "engine/DesktopOptions.h"

#include <QRegularExpression>

namespace {

const QString kFallbackLanguage = QStringLiteral("ja");

bool isPlainLocale(const QString &locale)
{
    const QString name = locale.section(QLatin1Char('.'), 0, 0);
    return name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX");
}

// "en_US.UTF-8@euro" -> "en"; empty for anything that names no language.
QString languageOf(const QString &locale)
{
    static const QRegularExpression code(QStringLiteral("^([a-z]{2,3})(?:[_.@]|$)"));
    const QRegularExpressionMatch match = code.match(locale);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

namespace DesktopOptions {

QString userLanguage(const QProcessEnvironment &environment)
{
    QString locale;
    for (const char *variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = environment.value(QString::fromLatin1(variable));
        if (!locale.isEmpty())
            break;
    }
    if (isPlainLocale(locale))
        return kFallbackLanguage;
    // LANGUAGE is a list of preferences; the first that names a language wins.
    const QStringList preferences = environment.value(QStringLiteral("LANGUAGE")).split(QLatin1Char(':'));
    for (const QString &preference : preferences) {
        const QString language = languageOf(preference);
        if (!language.isEmpty())
            return language;
    }
    const QString language = languageOf(locale);
    return language.isEmpty() ? kFallbackLanguage : language;
}

QStringList engineArguments(const QProcessEnvironment &environment)
{
    const QString language = userLanguage(environment);
    return {
        QStringLiteral("--menu-language=") + language,
        QStringLiteral("--audio-language=") + language,
        // No --sub-language: libVLC would show the subtitles of that language
        // whatever the audio; the engine chooses them (SubtitleChoice).
        // The window keeps the screensaver off while a title plays, in the
        // program's own name; libVLC would do it as "vlc", menus included.
        QStringLiteral("--no-disable-screensaver"),
    };
}

} // namespace DesktopOptions
