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
// A stream chosen in a menu: the disc's menu chooses there.
[[nodiscard]] QString notInTitle();
// Said as Play takes the disc back where the viewer left it, at ms into the title.
[[nodiscard]] QString resumingFrom(qint64 ms);

} // namespace CommandText
