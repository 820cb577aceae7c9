#include "QtPrinters.h"

#include "player/VlcDvdPlayer.h"

#include <gtest/gtest.h>

namespace {

TEST(PictureArea, IsTheLargestRectangleOfThePicturesShapeInTheMiddle)
{
    struct Row {
        QSize area;
        bool wide;
        QRect expected;
    };
    const Row rows[] = {
        {{307, 200}, false, {20, 0, 266, 200}},   // the window at its first size: bars at the sides
        {{307, 200}, true, {0, 14, 307, 172}},    // 16:9: bars above and below
        {{400, 600}, false, {0, 150, 400, 300}},  // tall
        {{1280, 800}, true, {0, 40, 1280, 720}},  // full screen
        {{1280, 800}, false, {107, 0, 1066, 800}},
        {{0, 0}, false, {0, 0, 0, 0}},            // minimised
    };
    for (const Row &row : rows)
        EXPECT_EQ(VlcDvdPlayer::pictureArea(row.area, row.wide), row.expected)
            << row.area.width() << " x " << row.area.height() << (row.wide ? " 16:9" : " 4:3");
}

} // namespace
