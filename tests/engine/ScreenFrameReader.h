#pragma once

#include <QRgb>

#include <memory>
#include <optional>

struct _XDisplay;

// Reads off the screen which frame of the time-code disc's title a window
// shows (scripts/discs/timecode.sh draws the frame's number as two rows of
// cells across the picture and a white square in each corner). The window's
// contents are taken with XGetImage, its child windows' (libVLC's) included,
// on a connection of the reader's own.
class ScreenFrameReader
{
public:
    static constexpr int kFrameMs = 40; // 25 frames a second
    static constexpr int kChapterMs = 10000;

    struct Reading {
        enum class Kind {
            Missing, // the window could not be read
            Black,
            Frame,   // a title frame, in its place and at its scale
            Other,   // something else: a menu, or a frame out of place or scale
        };
        Kind kind = Kind::Missing;
        int frame = -1;
        // Some of the points looked at have one of the title's colours:
        // with Other, a title frame is shown out of place or scale.
        bool titleColours = false;

        [[nodiscard]] qint64 ms() const { return static_cast<qint64>(frame) * kFrameMs; }
    };

    ScreenFrameReader();
    ~ScreenFrameReader();
    ScreenFrameReader(const ScreenFrameReader &) = delete;
    ScreenFrameReader &operator=(const ScreenFrameReader &) = delete;

    [[nodiscard]] Reading read(unsigned long window) const;

private:
    struct DisplayCloser {
        void operator()(_XDisplay *display) const;
    };
    std::unique_ptr<_XDisplay, DisplayCloser> m_display;
};
