#pragma once

#include <QString>

// What the engine tells the window when a disc fails, for the user: plain
// Japanese, with the DVD libraries' or libVLC's own detail where it helps.
namespace FailureText {

// The engine's own detail of a failure (a DVD library's or libVLC's message),
// as the user is told it: in Japanese where its cause is known, empty where it
// says no more than the failure's text, as it came otherwise.
[[nodiscard]] QString detailForUser(const QString &engineDetail);

[[nodiscard]] QString noDisc();
[[nodiscard]] QString discMissing(const QString &path);
[[nodiscard]] QString unreadable(const QString &detail);
[[nodiscard]] QString encrypted();
[[nodiscard]] QString playbackFailed(const QString &detail);
[[nodiscard]] QString nothingShown();
[[nodiscard]] QString endedWithoutTitle();

} // namespace FailureText
