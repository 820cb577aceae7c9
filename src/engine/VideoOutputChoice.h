#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Which of libVLC's video outputs the engine gives the picture to. OpenGL
// scales best and costs nothing where a GPU driver draws it; where OpenGL is
// Mesa's software rasteriser (Xvfb, most virtual machines, VNC and RDP
// desktops, machines without a GPU driver) it costs a whole core in full
// screen and loads libLLVM, and libVLC's X11 outputs (XVideo where the server
// has it, else plain X11 scaled by swscale) cost a seventh of that.
namespace VideoOutputChoice {

enum class Output { OpenGl, X11 };

// LUMBREL_VIDEO_OUTPUT: "auto" (or unset), "gl" or "x11".
enum class Setting { Auto, OpenGl, X11 };

// What the X server says of its OpenGL, without loading an OpenGL driver to
// ask: a direct-rendering driver shows as DRI3 or DRI2, NVIDIA's own driver as
// its GLX extension.
struct DisplayFacts {
    bool reachable = false;
    bool dri3 = false;
    bool dri2 = false;
    bool nvidiaGlx = false;
};

struct Choice {
    Output output = Output::OpenGl;
    QString reason; // for the one line written at start-up
};

// Nothing for a value that is none of the three.
[[nodiscard]] std::optional<Setting> parseSetting(const QString &value);
[[nodiscard]] Choice choose(Setting setting, const DisplayFacts &facts);
// The facts of $DISPLAY.
[[nodiscard]] DisplayFacts probeDisplay();
// The libVLC options that make libVLC take the output.
[[nodiscard]] QStringList libvlcOptions(Output output);
// The options each disc's media is given for the output: what the picture's
// window would reset on the player (its choice of decoder).
[[nodiscard]] QStringList mediaOptions(Output output);
[[nodiscard]] QString name(Output output);

} // namespace VideoOutputChoice
