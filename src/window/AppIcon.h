#pragma once

#include <QIcon>

namespace AppIcon {

// The program's icon, an optical disc over a disc drive, at 16 and 32 pixels.
[[nodiscard]] QIcon icon();

} // namespace AppIcon
