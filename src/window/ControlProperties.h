#pragma once

#include <QString>

#include <stdexcept>

class QObject;

// A property assignment the window refused, as the layout routines expect to
// meet it: a negative size, or a control that has no such property.
class PropertyRefused : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Geometry and font properties of the window's controls, set by name and in
// pixels of the parent's inner area, the way the layout routines address them.
// Qt would clamp or accept silently what a control cannot take; these setters
// refuse it with PropertyRefused instead, so that a refused step can be skipped.
namespace ControlProperties {

// "left", "top", "width" or "height"; anything else is refused.
void setGeometryProperty(QObject *control, const QString &name, double value);
[[nodiscard]] double geometryProperty(const QObject *control, const QString &name);

// The inner (client) size of a window or panel: without its border.
[[nodiscard]] double innerWidth(const QObject *control);
[[nodiscard]] double innerHeight(const QObject *control);

// Point size of the control's font; refused by controls that show no text of
// their own (the timer, menu items, the DVD picture).
void setFontSize(QObject *control, int points);

// Marks a widget as one that takes no font.
void markFontless(QObject *control);

} // namespace ControlProperties
