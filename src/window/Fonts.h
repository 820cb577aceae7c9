#pragma once

#include <QFont>

namespace Fonts {

// "ＭＳ Ｐゴシック" when the system has it, else an installed Japanese
// proportional Gothic face of the same kind.
[[nodiscard]] QFont pGothic();

// Makes the face pGothic() resolves to the program's own, at the desktop's
// size, so that menus, tooltips and boxes set their kana and Latin letters in
// the same proportional face as the window's controls.
void useForApplication();

} // namespace Fonts
