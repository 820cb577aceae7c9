/*
 * Takes one X11 snapshot of a window and decides from a few sampled points whether it shows a
 * numbered title frame. Points are given in 720 x 576 source coordinates, scaled to the window and
 * averaged, then judged by brightness. A frame counts only if the four corners and all twelve
 * cells agree; otherwise the result tells an unlit picture from a lit one. Nothing is kept between
 * reads but the display connection.
 */
#include "ScreenFrameReader.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <utility>

namespace {

// The disc's frame, in source pixels.
constexpr double kSourceWidth = 720;
constexpr double kSourceHeight = 576;
constexpr int kCells = 12;
constexpr int kCellWidth = 60;
constexpr int kFirstRowMiddle = 248;
constexpr int kSecondRowMiddle = 328;
constexpr int kCornerMiddle = 16;
constexpr int kWhite = 160; // luma above: white
constexpr int kBlack = 96;  // luma below: black
constexpr int kDark = 24;   // luma below: unlit

// The four chapters' backgrounds.
constexpr std::array<QRgb, 4> kTitleColours = {0x802020, 0x206020, 0x202080, 0x806010};

struct ImageDeleter {
    void operator()(XImage *image) const { XDestroyImage(image); }
};

// Points past the border are clamped onto it, so nine samples are summed even in a corner. The
// shifts expect eight-bit channels with red at bit 16, green at bit 8 and blue at bit 0.
QRgb pixel(XImage *image, int x, int y)
{
    // The average of the 3 x 3 pixels around the point: MPEG-2 and scaling
    // leave the edges soft.
    int red = 0, green = 0, blue = 0, count = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const int px = std::clamp(x + dx, 0, image->width - 1), py = std::clamp(y + dy, 0, image->height - 1);
            const unsigned long value = XGetPixel(image, px, py);
            red += static_cast<int>((value & image->red_mask) >> 16);
            green += static_cast<int>((value & image->green_mask) >> 8);
            blue += static_cast<int>(value & image->blue_mask);
            ++count;
        }
    return qRgb(red / count, green / count, blue / count);
}

int luma(QRgb colour)
{
    return (qRed(colour) * 299 + qGreen(colour) * 587 + qBlue(colour) * 114) / 1000;
}

// The three channel differences are added up: (140, 40, 40) is 12 + 8 + 8 = 28 from 0x802020 and
// matches; a sum of 60 no longer does.
bool isTitleColour(QRgb colour)
{
    for (const QRgb known : kTitleColours) {
        if (std::abs(qRed(known) - qRed(colour)) + std::abs(qGreen(known) - qGreen(colour))
                + std::abs(qBlue(known) - qBlue(colour))
            < 60)
            return true;
    }
    return false;
}

} // namespace

void ScreenFrameReader::DisplayCloser::operator()(_XDisplay *display) const
{
    XCloseDisplay(display);
}

// If no display can be opened the pointer stays null, and read() then answers Missing.
ScreenFrameReader::ScreenFrameReader() : m_display(XOpenDisplay(nullptr)) {}

ScreenFrameReader::~ScreenFrameReader() = default;

ScreenFrameReader::Reading ScreenFrameReader::read(unsigned long window) const
{
    Reading reading;
    XWindowAttributes attributes{};
    // XGetImage raises an X error on a window that is not viewable, so the map state is checked
    // first.
    if (!m_display || window == 0 || !XGetWindowAttributes(m_display.get(), window, &attributes)
        || attributes.map_state != IsViewable || attributes.width < 16 || attributes.height < 16)
        return reading;
    const std::unique_ptr<XImage, ImageDeleter> image(XGetImage(
        m_display.get(), window, 0, 0, static_cast<unsigned>(attributes.width),
        static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap));
    if (!image)
        return reading;
    // In a window 1440 wide, source x 30, the middle of cell 0, is read at 60.
    const auto at = [&](double sourceX, double sourceY) {
        return pixel(image.get(), static_cast<int>(sourceX * attributes.width / kSourceWidth),
                     static_cast<int>(sourceY * attributes.height / kSourceHeight));
    };

    bool lit = false;
    // Each sampled point goes through here, because lit and titleColours gather over all of them:
    // one point is enough to set either.
    const auto look = [&](QRgb colour) {
        lit = lit || luma(colour) >= kDark;
        reading.titleColours = reading.titleColours || isTitleColour(colour);
        return luma(colour);
    };
    // A grid over the whole picture, for what is there at all.
    for (int row = 1; row < 8; ++row)
        for (int column = 1; column < 8; ++column)
            look(at(kSourceWidth * column / 8, kSourceHeight * row / 8));

    bool frame = true;
    for (const auto &[x, y] : {std::pair{kCornerMiddle, kCornerMiddle}, {720 - kCornerMiddle, kCornerMiddle},
                               {kCornerMiddle, 576 - kCornerMiddle}, {720 - kCornerMiddle, 576 - kCornerMiddle}})
        frame = look(at(x, y)) > kWhite && frame;
    int number = 0;
    for (int cell = 0; cell < kCells; ++cell) {
        const double middle = cell * kCellWidth + kCellWidth / 2.0;
        const int first = look(at(middle, kFirstRowMiddle)), second = look(at(middle, kSecondRowMiddle));
        // A cell is a pair of opposites, white over black for 1 and black over white for 0. Equal
        // rows, or a luma from 96 to 160, give neither.
        const bool one = first > kWhite && second < kBlack;
        const bool zero = first < kBlack && second > kWhite;
        if (cell == 0)
            frame = frame && one;
        else if (one || zero)
            number = number * 2 + (one ? 1 : 0);
        else
            frame = false;
    }
    if (frame) {
        reading.kind = Reading::Kind::Frame;
        reading.frame = number;
    } else {
        reading.kind = lit ? Reading::Kind::Other : Reading::Kind::Black;
    }
    return reading;
}
