/*
 * Checks where the window's controls end up after a resize, how single geometry and font
 * assignments are refused or rounded, and how font size follows the screen's twips per pixel. The
 * resize cases go through a table of window sizes and compare rectangles read back with placed().
 * Tests that need the whole window build their own WindowFixture, so no size or font carries over
 * from one to the next. The last test depends on an environment variable and skips itself without
 * it.
 */
#include "WindowFixture.h"

#include "window/ControlProperties.h"
#include "feedback/ScreenMetrics.h"
#include "window/WindowLayout.h"

#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Geometry of a control in its parent's inner area, as the layout sets it.
QRect placed(const QWidget *control)
{
    using ControlProperties::geometryProperty;
    // Left and top don't count the parent's border, so the picture reads 0, 0 here while its
    // geometry() starts at the panel's contentsRect().
    return QRect(static_cast<int>(geometryProperty(control, "left")), static_cast<int>(geometryProperty(control, "top")),
                 static_cast<int>(geometryProperty(control, "width")),
                 static_cast<int>(geometryProperty(control, "height")));
}

// One resize case: client is the size given to the window, the rectangles are what placed() must
// return afterwards. The name also becomes part of the test's name, so it must be unique.
struct SizeRow {
    const char *name;
    QSize client;
    QRect screen, picture, bar, status;
};

class ResizeLayout : public ::testing::TestWithParam<SizeRow>
{
};

// At 15 twips per pixel the window starts at 311 × 258; each row then resizes it.
TEST_P(ResizeLayout, PlacesPanelPictureBarAndStatusLine)
{
    const SizeRow row = GetParam();
    WindowFixture fixture;
    ASSERT_EQ(ScreenMetrics::twipsPerPixelX(fixture.window.get()), 15.0);
    // Shown before resizing because Qt delivers the resize event at once to a visible widget but
    // holds it back for a hidden one.
    fixture.window->show();
    fixture.window->resize(row.client);
    // Stops here if the window did not take the size, since the rectangles below would then mean
    // nothing.
    ASSERT_EQ(fixture.window->size(), row.client);

    const LayoutControls &c = fixture.window->layoutControls();
    EXPECT_EQ(placed(c.screen), row.screen) << row.name;
    EXPECT_EQ(placed(c.player), row.picture) << row.name;
    EXPECT_EQ(placed(c.buttonBar), row.bar) << row.name;
    EXPECT_EQ(placed(c.status), row.status) << row.name;
    // The picture fills the panel's inner area exactly (none, when the panel
    // is no bigger than its border).
    const QRect inner = c.screen->contentsRect();
    EXPECT_EQ(c.player->geometry(), QRect(inner.topLeft(), inner.size().expandedTo(QSize(0, 0)))) << row.name;
    // Buttons must not move with the window, so the same positions are expected for each row.
    for (std::size_t index = 0; index < c.buttons.size(); ++index)
        EXPECT_EQ(placed(c.buttons[index]), QRect(WindowLayout::kButtonLefts[index], 3, 28, 28)) << index;
}

// Panel height is the window's height less 54, and the picture is 4 pixels smaller each way, but
// not below 0. Bar and status line hang on the panel's height, at +0 and +39: for 480 that gives
// 426, 426 and 465. At height 40 the panel would get -14, so it stays at 204 and the status line
// at 243, not at 25. The bar's width stays 311 throughout.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ResizeLayout,
    ::testing::Values(
        SizeRow{"initial", {311, 258}, {0, 0, 311, 204}, {0, 0, 307, 200}, {0, 204, 311, 31}, {3, 243, 311, 20}},
        SizeRow{"larger", {640, 480}, {0, 0, 640, 426}, {0, 0, 636, 422}, {0, 426, 311, 31}, {3, 465, 640, 20}},
        SizeRow{"smaller", {200, 150}, {0, 0, 200, 96}, {0, 0, 196, 92}, {0, 96, 311, 31}, {3, 135, 200, 20}},
        SizeRow{"narrower than the bar", {120, 258}, {0, 0, 120, 204}, {0, 0, 116, 200}, {0, 204, 311, 31},
                {3, 243, 120, 20}},
        // Below 54 pixels the panel's height would go negative: it keeps the last one.
        SizeRow{"lower than 54", {311, 40}, {0, 0, 311, 204}, {0, 0, 307, 200}, {0, 204, 311, 31}, {3, 243, 311, 20}},
        SizeRow{"exactly 54", {311, 54}, {0, 0, 311, 0}, {0, 0, 307, 0}, {0, 0, 311, 31}, {3, 39, 311, 20}},
        SizeRow{"zero", {0, 0}, {0, 0, 0, 204}, {0, 0, 0, 200}, {0, 204, 311, 31}, {3, 243, 0, 20}}),
    [](const ::testing::TestParamInfo<SizeRow> &info) {
        // GoogleTest accepts no spaces in parameter names, so "exactly 54" becomes "exactly_54".
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(ResizeLayout, PictureFillsThePanelAgainAfterAPanelTooSmallForItsBorder)
{
    WindowFixture fixture;
    fixture.window->show();
    // A panel 2 pixels wide is narrower than its 4 pixels of border, so the picture's width stops
    // at 0. Widening must then restore it in full.
    fixture.window->resize(2, 300);
    const LayoutControls &c = fixture.window->layoutControls();
    EXPECT_EQ(c.player->width(), 0);
    fixture.window->resize(400, 300);
    EXPECT_EQ(c.player->geometry(), c.screen->contentsRect());
}

TEST(MoveControl, EachAssignmentStandsOnItsOwn)
{
    QWidget parent;
    QWidget child(&parent);
    child.setGeometry(1, 2, 3, 4);
    // The refused width of -5 leaves 3 in place, while left, top and height still take effect.
    WindowLayout::MoveControl(&child, 10, 20, -5, 40);
    EXPECT_EQ(child.geometry(), QRect(10, 20, 3, 40));
    WindowLayout::MoveControl(&child, 11, 21, 31, -1);
    EXPECT_EQ(child.geometry(), QRect(11, 21, 31, 40));

    // A control without geometry refuses all four, and nothing is thrown.
    QTimer timer;
    EXPECT_NO_THROW(WindowLayout::MoveControl(&timer, 1, 2, 3, 4));
}

TEST(ControlProperties, RefuseWhatTheWindowCannotTake)
{
    QWidget widget;
    QTimer timer;
    EXPECT_THROW(ControlProperties::setGeometryProperty(&widget, "width", -1), PropertyRefused);
    EXPECT_THROW(ControlProperties::setGeometryProperty(&widget, "depth", 1), PropertyRefused);
    EXPECT_THROW(ControlProperties::setGeometryProperty(&timer, "left", 1), PropertyRefused);
    EXPECT_THROW(ControlProperties::setFontSize(&timer, 9), PropertyRefused);
    // A widget normally takes a font size; once marked, it refuses like the timer does.
    ControlProperties::markFontless(&widget);
    EXPECT_THROW(ControlProperties::setFontSize(&widget, 9), PropertyRefused);
    // Whole pixels, halves to the even neighbour.
    QWidget other;
    ControlProperties::setGeometryProperty(&other, "width", 12.5);
    EXPECT_EQ(other.width(), 12);
    ControlProperties::setGeometryProperty(&other, "width", 13.5);
    EXPECT_EQ(other.width(), 14);
}

TEST(InitLayout, FontSizeFollowsTheTwipsPerPixelFactor)
{
    // The expected sizes fit 9 points at 15 twips, scaled and rounded: 12 gives 7.2, so 7. A half
    // goes up here (7.5 gives 4.5, so 5), unlike the geometry's halves.
    const std::pair<double, int> rows[] = {{15.0, 9}, {12.0, 7}, {10.0, 6}, {7.5, 5}, {20.0, 12}};
    for (const auto &[twips, points] : rows)
        EXPECT_EQ(WindowLayout::fontPointSize(twips), points) << twips;
}

TEST(InitLayout, GivesEveryControlWithTextTheComputedSize)
{
    WindowFixture fixture;
    // Computed from the actual screen, so this test holds at any DPI.
    const int expected = WindowLayout::fontPointSize(ScreenMetrics::twipsPerPixelX(fixture.window.get()));
    EXPECT_EQ(fixture.control<QLabel>(QStringLiteral("Label1"))->font().pointSize(), expected);
    for (int index = 0; index < 9; ++index)
        EXPECT_EQ(fixture.button(index)->font().pointSize(), expected) << index;
}

// Run twice by the test suite: at 96 dpi, and at 120 dpi with Qt's high-DPI
// scaling off and the font DPI at 120 (LUMBREL_EXPECT_DPI tells which).
TEST(ScreenResolution, InitialSizeFontAndButtonsFollowTheSetting)
{
    const QByteArray expected = qgetenv("LUMBREL_EXPECT_DPI");
    if (expected.isEmpty())
        GTEST_SKIP() << "run by ctest with LUMBREL_EXPECT_DPI";
    WindowFixture fixture;
    // Any value other than 120 is checked against the 96 dpi numbers.
    const bool at120 = expected == "120";
    // An inch has 1440 twips: 1440 / 120 = 12 and 1440 / 96 = 15.
    EXPECT_EQ(ScreenMetrics::twipsPerPixelX(fixture.window.get()), at120 ? 12.0 : 15.0);
    EXPECT_EQ(fixture.window->size(), at120 ? QSize(389, 323) : QSize(311, 258));
    EXPECT_EQ(fixture.control<QLabel>(QStringLiteral("Label1"))->font().pointSize(), at120 ? 7 : 9);
    for (int index = 0; index < 9; ++index) {
        EXPECT_EQ(fixture.button(index)->size(), QSize(28, 28)) << index;
        EXPECT_EQ(fixture.button(index)->font().pointSize(), at120 ? 7 : 9) << index;
    }
    // The bar keeps the width the window had at start.
    EXPECT_EQ(fixture.window->layoutControls().buttonBar->width(), at120 ? 389 : 311);
    // The text stays about 12 pixels high either way.
    const QFontMetrics metrics(fixture.control<QLabel>(QStringLiteral("Label1"))->font());
    // 9 points at 96 dpi are 12 pixels, 7 points at 120 dpi about 11.7; the tolerance accepts 10
    // to 16 for differing fonts.
    EXPECT_NEAR(metrics.height(), 13, 3);
}

} // namespace
