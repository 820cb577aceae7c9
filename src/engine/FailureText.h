#pragma once

#include "engine/DiscKind.h"

#include <QString>

// The DVD component's failure texts, for the user: plain Japanese, with the
// engine's own detail where it helps.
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
[[nodiscard]] QString engineUnavailable();
[[nodiscard]] QString engineEnded(bool crashed, int exitCode);
[[nodiscard]] QString engineOtherVersion();
[[nodiscard]] QString engineProtocolError();
[[nodiscard]] QString notPlaying();
[[nodiscard]] QString chapterInMenu();
[[nodiscard]] QString speedInMenu();
[[nodiscard]] QString lastChapter();
[[nodiscard]] QString chapterRefused();
[[nodiscard]] QString noRootMenu();
[[nodiscard]] QString noTitleMenu();
[[nodiscard]] QString unknownMenu(qint32 menuId);
[[nodiscard]] QString badSpeed();
[[nodiscard]] QString noChapterInMenu();
[[nodiscard]] QString fullScreenUnavailable();
[[nodiscard]] QString nothingShown();
[[nodiscard]] QString engineNotAnswering();
[[nodiscard]] QString endedWithoutTitle();

} // namespace FailureText
