#pragma once

#include <QString>

// Why a command cannot be carried out, for the user: plain Japanese.
namespace CommandText {

[[nodiscard]] QString engineUnavailable();
[[nodiscard]] QString notPlaying();
[[nodiscard]] QString chapterInMenu();
[[nodiscard]] QString speedInMenu();
[[nodiscard]] QString jumpInMenu();
[[nodiscard]] QString jumpUnderWay();
// A jump asked during fast forward or rewind, which goes on.
[[nodiscard]] QString jumpInTrickPlay();
[[nodiscard]] QString lastChapter();
[[nodiscard]] QString chapterRefused();
[[nodiscard]] QString noRootMenu();
[[nodiscard]] QString noTitleMenu();
[[nodiscard]] QString unknownMenu(qint32 menuId);
[[nodiscard]] QString badSpeed();
[[nodiscard]] QString noChapterInMenu();
[[nodiscard]] QString fullScreenUnavailable();
// Taking the disc out of its drive.
[[nodiscard]] QString noDrive();
[[nodiscard]] QString notADrive(const QString &device);
[[nodiscard]] QString discInUse();
[[nodiscard]] QString ejectNotAllowed();
[[nodiscard]] QString ejectFailed(const QString &detail);
[[nodiscard]] QString discEjected();
// Said as a disc inserted is taken; name: its volume label, where it has one.
[[nodiscard]] QString discInserted(const QString &name);
// A stream chosen in a menu: the disc's menu chooses there.
[[nodiscard]] QString notInTitle();
// Said as Play takes the disc back where the viewer left it, at ms into the title.
[[nodiscard]] QString resumingFrom(qint64 ms);

// A word for the viewer: playback passed over a stretch of the title that
// could not be read, this long.
[[nodiscard]] QString unreadableSkipped(qint64 skippedMs);

} // namespace CommandText
