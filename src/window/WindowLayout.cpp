/*
 * Places the window's controls by writing their geometry properties one at a time, each write in
 * its own step() so that a PropertyRefused from one leaves the others to run. InitLayout sets the
 * bar, the status line, the buttons and the fonts; ResizeLayout fits the video panel and the
 * picture to the form and puts the bar and the status line beneath them. Both read back properties
 * that earlier steps have set, so the order of the steps matters.
 */
#include "window/WindowLayout.h"

#include "window/ControlProperties.h"

#include <QObject>
#include <QWidget>

#include <cmath>

namespace {

using ControlProperties::geometryProperty;
using ControlProperties::innerHeight;
using ControlProperties::innerWidth;
using ControlProperties::setGeometryProperty;

// One statement of a layout routine: whatever it throws is forgotten.
template <typename Statement>
void step(Statement statement)
{
    // Only PropertyRefused is swallowed; any other exception still leaves the layout routine.
    try {
        statement();
    } catch (const PropertyRefused &) {
    }
}

// Whole pixels, halves to the even neighbour.
qint32 roundToPixels(double value)
{
    // nearbyint follows the current rounding mode, by default to even: 2.5 gives 2, 3.5 gives 4.
    return static_cast<qint32>(std::nearbyint(value));
}

// Sizes are single-precision numbers in the window toolkit.
double single(double value)
{
    return static_cast<float>(value);
}

} // namespace

void WindowLayout::MoveControl(QObject *control, qint32 left, qint32 top, qint32 width, qint32 height)
{
    step([&] { setGeometryProperty(control, QStringLiteral("left"), left); });
    step([&] { setGeometryProperty(control, QStringLiteral("top"), top); });
    step([&] { setGeometryProperty(control, QStringLiteral("width"), width); });
    step([&] { setGeometryProperty(control, QStringLiteral("height"), height); });
}

int WindowLayout::fontPointSize(double twipsPerPixelX)
{
    // At 15 twips a pixel this is floor(9.5) = 9 points; at 12 it is floor(7.7) = 7.
    return static_cast<int>(std::floor(9.0 * twipsPerPixelX / 15.0 + 0.5));
}

void WindowLayout::InitLayout(const LayoutControls &c, double twipsPerPixelX)
{
    // MoveControl forgets its own refusals, so this step guards the reads in its arguments: if one
    // is refused, the bar is not moved at all.
    step([&] {
        MoveControl(c.buttonBar, 0, roundToPixels(geometryProperty(c.screen, QStringLiteral("height"))),
                    roundToPixels(innerWidth(c.form)), kBarHeight);
    });
    step([&] {
        MoveControl(c.status, 3,
                    roundToPixels(geometryProperty(c.screen, QStringLiteral("height"))
                                  + geometryProperty(c.buttonBar, QStringLiteral("height"))),
                    roundToPixels(innerWidth(c.form)), kStatusHeight);
    });
    for (std::size_t index = 0; index < c.buttons.size(); ++index)
        step([&] { MoveControl(c.buttons[index], kButtonLefts[index], kButtonTop, kButtonSize, kButtonSize); });

    const auto count = static_cast<qint16>(c.allControls.size());
    for (qint16 index = 0; index < count; ++index)
        step([&] { ControlProperties::setFontSize(c.allControls[index], fontPointSize(twipsPerPixelX)); });
}

void WindowLayout::ResizeLayout(const LayoutControls &c)
{
    const auto height = [](const QObject *control) { return geometryProperty(control, QStringLiteral("height")); };

    step([&] { setGeometryProperty(c.screen, QStringLiteral("width"), innerWidth(c.form)); });
    step([&] {
        // With an inner height of 600, a status line of 20 and a bar of 31, the panel gets 546.
        setGeometryProperty(c.screen, QStringLiteral("height"),
                            single(innerHeight(c.form) - height(c.status) - height(c.buttonBar) - 3));
    });
    step([&] { setGeometryProperty(c.player, QStringLiteral("width"), single(innerWidth(c.screen))); });
    step([&] { setGeometryProperty(c.player, QStringLiteral("height"), single(innerHeight(c.screen))); });
    // Reads the panel's height back instead of reusing the sum above, so that after a refused
    // height the bar still meets the panel's real edge.
    step([&] { setGeometryProperty(c.buttonBar, QStringLiteral("top"), height(c.screen)); });
    step([&] { setGeometryProperty(c.status, QStringLiteral("width"), innerWidth(c.form)); });
    step([&] { setGeometryProperty(c.status, QStringLiteral("top"), height(c.screen) + height(c.buttonBar) + 8); });
}
