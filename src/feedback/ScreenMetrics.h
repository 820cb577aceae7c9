#pragma once

class QWidget;

// The screen's twips-per-pixel factors: the twips (1/1440 inch) in one pixel,
// 15 at 96 dots per inch, 12 at 120.
namespace ScreenMetrics {

[[nodiscard]] double twipsPerPixelX(const QWidget *widget);
[[nodiscard]] double twipsPerPixelY(const QWidget *widget);

} // namespace ScreenMetrics
