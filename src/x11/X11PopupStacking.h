#pragma once

class QWindow;

// Where the X server is an XWayland inside a Wayland compositor, the
// compositor may stack the windows no window manager sees (popup menus among
// them) under full-screen ones: a menu opened over the full-screen picture
// would show under it and still take the keys. A popup whose X window is a
// child of the window it is opened over is drawn with that window, above
// the picture, whatever the compositor stacks.
namespace X11PopupStacking {

// Whether the X server is an XWayland: its screens are the compositor's outputs.
[[nodiscard]] bool onXWayland();

// Whether a popup opened over owner must be drawn inside it to be seen.
[[nodiscard]] bool mustBeInside(const QWindow &owner);
// Moves the popup, open now, inside owner, where it shows on the screen.
void moveInside(QWindow &popup, QWindow &owner);
// Back on the screen's root, once the popup has closed.
void release(QWindow &popup);

} // namespace X11PopupStacking
