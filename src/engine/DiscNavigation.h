#pragma once

#include "protocol/DiscInfo.h"

// Where libVLC's DVD module does not go where a household player goes, the
// way the engine takes instead.
namespace DiscNavigation {

// How the title menu is reached from where the disc is.
enum class TitleMenuRoute {
    None,            // the disc has no title menu
    MenuCall,        // in the menus: libVLC calls it directly (title 0, chapter 2)
    ThroughRootMenu, // from a title: libVLC enters the menus by the title set's root menu first
    Reopen,          // from a title whose title set has no menus: libVLC cannot enter the
                     // menus, so the disc is opened again, straight into its title menu
};

[[nodiscard]] TitleMenuRoute titleMenuRoute(const DiscInfo &disc, int title);

// Whether the disc went by itself from one title into another of the same
// title set (titles chained by their post commands, as "Play All" does). libVLC
// starts its clock again only where the title set changes, or on a jump of its
// own: into another title of the same set its pictures come with time stamps
// that start again, which it takes for late. It then drops what it holds
// (the last half second of the title before) and may wait longer for every
// picture from then on, by as much as it was late. Played again from its
// start at once, the title comes from its first frame, with libVLC's clock
// started afresh.
[[nodiscard]] bool needsClockRestart(const DiscInfo &disc, int fromTitle, int toTitle);

} // namespace DiscNavigation
