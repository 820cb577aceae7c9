/*
 * Reads and writes a widget's position, size and font size for callers that hold only a QObject.
 * The getters and setters go through widgetOf(), which throws PropertyRefused for an object that
 * is not a widget. Positions are shifted by innerOrigin() both when set and when read, so a value
 * comes back as it was given, apart from rounding. The one piece of state is a dynamic property on
 * the control itself, written by markFontless() and checked by setFontSize().
 */
#include "window/ControlProperties.h"

#include <QFrame>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr char kFontlessProperty[] = "lumbrelFontless";

QWidget *widgetOf(QObject *control, const QString &property)
{
    auto *widget = qobject_cast<QWidget *>(control);
    if (!widget)
        throw PropertyRefused("the control has no property " + property.toStdString());
    return widget;
}

const QWidget *widgetOf(const QObject *control, const QString &property)
{
    // Casting const away lets both overloads share one check; the widget is handed back as const.
    return widgetOf(const_cast<QObject *>(control), property);
}

// Children are placed in their parent's inner area, inside its border.
QPoint innerOrigin(const QWidget *widget)
{
    // A window has no parent area to be offset by. For a child whose parent has a 2-pixel border
    // the origin is (2, 2), so a left of 10 is stored as x = 12 and read back as 10.
    if (widget->isWindow() || !widget->parentWidget())
        return {};
    return widget->parentWidget()->contentsRect().topLeft();
}

int toPixels(double value)
{
    // The limit keeps the conversion to int below in range, and NaN needs its own test because it
    // compares false with any limit. In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    if (!std::isfinite(value) || std::fabs(value) > 1.0e7)
        throw PropertyRefused("value out of range");
    // Whole pixels, halves to the even neighbour, as the toolkit stores them.
    return static_cast<int>(std::nearbyint(value));
}

} // namespace

namespace ControlProperties {

void setGeometryProperty(QObject *control, const QString &name, double value)
{
    QWidget *widget = widgetOf(control, name);
    const int pixels = toPixels(value);
    const QPoint origin = innerOrigin(widget);
    const QRect geometry = widget->geometry();
    if (name == QLatin1String("left")) {
        widget->move(origin.x() + pixels, geometry.y());
    } else if (name == QLatin1String("top")) {
        widget->move(geometry.x(), origin.y() + pixels);
    } else if (name == QLatin1String("width") || name == QLatin1String("height")) {
        // Zero is accepted as a size, and only sizes are checked for sign: left and top may be
        // negative.
        if (pixels < 0)
            throw PropertyRefused("invalid property value: negative " + name.toStdString());
        if (name == QLatin1String("width"))
            widget->resize(pixels, geometry.height());
        else
            widget->resize(geometry.width(), pixels);
    } else {
        throw PropertyRefused("the control has no property " + name.toStdString());
    }
}

double geometryProperty(const QObject *control, const QString &name)
{
    const QWidget *widget = widgetOf(control, name);
    const QPoint origin = innerOrigin(widget);
    const QRect geometry = widget->geometry();
    if (name == QLatin1String("left"))
        return geometry.x() - origin.x();
    if (name == QLatin1String("top"))
        return geometry.y() - origin.y();
    if (name == QLatin1String("width"))
        return geometry.width();
    if (name == QLatin1String("height"))
        return geometry.height();
    throw PropertyRefused("the control has no property " + name.toStdString());
}

// A panel smaller than its border has no inner area, rather than a negative one.
double innerWidth(const QObject *control)
{
    // A panel 3 pixels wide with a 2-pixel border on each side would measure -1 and is reported as
    // 0.
    return std::max(widgetOf(control, QStringLiteral("ScaleWidth"))->contentsRect().width(), 0);
}

double innerHeight(const QObject *control)
{
    return std::max(widgetOf(control, QStringLiteral("ScaleHeight"))->contentsRect().height(), 0);
}

void setFontSize(QObject *control, int points)
{
    QWidget *widget = widgetOf(control, QStringLiteral("FontSize"));
    // A control that was never marked has no such property, which reads as false.
    if (widget->property(kFontlessProperty).toBool())
        throw PropertyRefused("the control has no property FontSize");
    if (points <= 0)
        throw PropertyRefused("invalid property value: font size");
    // Changing a copy of the current font keeps its family and style.
    QFont font = widget->font();
    font.setPointSize(points);
    widget->setFont(font);
}

void markFontless(QObject *control)
{
    control->setProperty(kFontlessProperty, true);
}

} // namespace ControlProperties
