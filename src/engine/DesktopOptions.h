#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// What the engine takes from the user's desktop rather than from the disc:
// the language the disc's menus and audio are asked for in and its subtitles
// are chosen by, and that the screensaver is the window's business, not
// libVLC's.
namespace DesktopOptions {

// The language of the user's locale as an ISO 639 code ("ja", "en"), read as
// glibc reads it for messages: LANGUAGE, unless the locale is C, then LC_ALL,
// LC_MESSAGES and LANG. Japanese where the locale is C or POSIX or not set,
// as a Japanese desktop's player would choose.
[[nodiscard]] QString userLanguage(const QProcessEnvironment &environment);

// The libVLC options for all of it, for the given environment.
[[nodiscard]] QStringList engineArguments(const QProcessEnvironment &environment);

} // namespace DesktopOptions
