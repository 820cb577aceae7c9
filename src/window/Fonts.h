#pragma once

#include <QFont>

namespace Fonts {

// "ＭＳ Ｐゴシック" when the system has it, else an installed Japanese
// proportional Gothic face of the same kind.
[[nodiscard]] QFont pGothic();

} // namespace Fonts
