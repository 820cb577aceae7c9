#pragma once

#include <QString>

// Why a command cannot be carried out, for the user: plain Japanese.
namespace CommandText {

[[nodiscard]] QString engineUnavailable();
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

// A word for the viewer: playback passed over a stretch of the title that
// could not be read, this long.
[[nodiscard]] QString unreadableSkipped(qint64 skippedMs);

} // namespace CommandText
