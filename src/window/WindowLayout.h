#pragma once

#include <QList>

#include <array>

class QObject;
class QWidget;

// The controls the layout places, as the window hands them over.
struct LayoutControls {
    QWidget *form = nullptr;      // FrmMain
    QWidget *screen = nullptr;    // picScreen, the video panel
    QWidget *player = nullptr;    // MSWebDVD1, the picture
    QWidget *buttonBar = nullptr; // picPlayer
    QWidget *status = nullptr;    // Label1
    std::array<QWidget *, 9> buttons{};
    QList<QObject *> allControls; // every control, in the window's control order
};

// Places the window's controls in pixels. Every step stands on its own: a
// step the window refuses (a negative size, a control without the property) is
// skipped, and the next step still runs.
class WindowLayout
{
public:
    // Sets the four geometry properties in order; a refused one is skipped.
    static void MoveControl(QObject *control, qint32 left, qint32 top, qint32 width, qint32 height);

    // Run once from the window's Load: the bar, the status line, the buttons and
    // the font size. twipsPerPixelX is the screen's horizontal factor.
    static void InitLayout(const LayoutControls &controls, double twipsPerPixelX);

    // Run from every Resize of the window.
    static void ResizeLayout(const LayoutControls &controls);

    // Int(9 × f / 15 + 0.5): about 12-pixel text at any resolution setting.
    [[nodiscard]] static int fontPointSize(double twipsPerPixelX);

    static constexpr std::array<qint32, 9> kButtonLefts = {3, 30, 57, 90, 117, 144, 171, 205, 232};
    static constexpr qint32 kButtonTop = 3;
    static constexpr qint32 kButtonSize = 28;
    static constexpr qint32 kBarHeight = 31;
    static constexpr qint32 kStatusHeight = 20;
};
