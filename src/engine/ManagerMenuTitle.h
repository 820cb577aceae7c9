#pragma once

// While a disc plays the menus of its video manager before it has opened any
// title set (a first play that jumps straight into the title menu does so),
// libdvdnav 6 answers dvdnav_current_title_info with an error: it asks for an
// open title set first. libVLC 3's DVD module then takes the menu for no menu
// and never draws the highlight of its buttons, neither at first nor after an
// arrow or the pointer. The engine's program defines that function itself
// (its link exports it, so libVLC's DVD module calls it): it gives
// libdvdnav's own answer, and "title 0, a menu" where libdvdnav refuses in the
// manager's menus.
namespace ManagerMenuTitle {

// Whether libVLC's DVD module in this process gets the engine's answer: false
// in a program that does not export it.
[[nodiscard]] bool answered();

} // namespace ManagerMenuTitle
