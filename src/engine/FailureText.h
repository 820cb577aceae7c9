#pragma once

#include "engine/DiscKind.h"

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
// A place that holds no DVD: a folder without one, a file that is no disc
// image, an image of a disc that is no DVD-Video.
[[nodiscard]] QString noDvdFolder();
[[nodiscard]] QString noDiscImage();
[[nodiscard]] QString noDvdVideo();
// What the user is told of a place that does not open as a DVD: that it holds
// none, or, where it does, that it cannot be read (with the reader's detail).
[[nodiscard]] QString notOpened(DiscKind::Kind kind, const QString &detail);
[[nodiscard]] QString encrypted();
[[nodiscard]] QString playbackFailed(const QString &detail);
[[nodiscard]] QString nothingShown();
[[nodiscard]] QString endedWithoutTitle();

} // namespace FailureText
