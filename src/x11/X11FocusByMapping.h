#pragma once

class QWindow;

// weston's X window manager gives the keys to a window only as the window is
// mapped or clicked: it ignores _NET_ACTIVE_WINDOW, and any focus a client
// sets it puts back. When the window with the keys goes, the next one has
// them only once the compositor's closing animation has ended.
namespace X11FocusByMapping {

// Whether the window manager is weston's.
[[nodiscard]] bool windowManagerNeedsIt();

// Maps the top-level window afresh where it lies, so that it has the keys.
// weston places a window mapped again by its frame's outer corner, a shadow's
// width above and left of where it was; it is told the window's place first,
// as a window manager tells its clients.
void remapInPlace(QWindow &window);

} // namespace X11FocusByMapping
