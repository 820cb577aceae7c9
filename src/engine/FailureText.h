#pragma once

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
[[nodiscard]] QString titleMenuUnreachable();
[[nodiscard]] QString unknownMenu(qint32 menuId);
[[nodiscard]] QString badSpeed();
[[nodiscard]] QString noChapterInMenu();
[[nodiscard]] QString fullScreenUnavailable();
[[nodiscard]] QString nothingShown();
[[nodiscard]] QString engineNotAnswering();
[[nodiscard]] QString endedWithoutTitle();

} // namespace FailureText
