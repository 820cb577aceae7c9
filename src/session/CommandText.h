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

} // namespace CommandText
