/*
 * Divides 1440 twips per inch by the logical dots per inch of the widget's screen, one axis at a
 * time; a null widget, or one without a screen, is measured on the primary screen.
 */
#include "feedback/ScreenMetrics.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

constexpr double kTwipsPerInch = 1440.0;

const QScreen *screenOf(const QWidget *widget)
{
    const QScreen *screen = widget ? widget->screen() : nullptr;
    return screen ? screen : QGuiApplication::primaryScreen();
}

} // namespace

namespace ScreenMetrics {

double twipsPerPixelX(const QWidget *widget)
{
    const QScreen *screen = screenOf(widget);
    // Without any screen the factor for 96 dots per inch stands in, so callers can still divide by
    // it.
    return screen ? kTwipsPerInch / screen->logicalDotsPerInchX() : 15.0;
}

double twipsPerPixelY(const QWidget *widget)
{
    const QScreen *screen = screenOf(widget);
    return screen ? kTwipsPerInch / screen->logicalDotsPerInchY() : 15.0;
}

} // namespace ScreenMetrics
