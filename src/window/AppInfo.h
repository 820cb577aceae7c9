#pragma once

#include <QString>

// Fixed facts about the program: its title and the values set at build time.
namespace AppInfo {

// The caption of the main window and of every failure box.
[[nodiscard]] QString title();
// The contact address shown in the about box, a build setting.
[[nodiscard]] QString contactAddress();
// The version of the program file, as the desktop metadata carries it.
[[nodiscard]] QString fileVersion();

} // namespace AppInfo
