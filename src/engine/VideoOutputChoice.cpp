#include "engine/VideoOutputChoice.h"

#include <X11/Xlib.h>

#include <memory>

namespace VideoOutputChoice {

std::optional<Setting> parseSetting(const QString &value)
{
    const QString word = value.trimmed().toLower();
    if (word.isEmpty() || word == QLatin1String("auto"))
        return Setting::Auto;
    if (word == QLatin1String("gl") || word == QLatin1String("opengl"))
        return Setting::OpenGl;
    if (word == QLatin1String("x11"))
        return Setting::X11;
    return std::nullopt;
}

Choice choose(Setting setting, const DisplayFacts &facts)
{
    switch (setting) {
    case Setting::OpenGl:
        return {Output::OpenGl, QStringLiteral("LUMBREL_VIDEO_OUTPUT=gl")};
    case Setting::X11:
        return {Output::X11, QStringLiteral("LUMBREL_VIDEO_OUTPUT=x11")};
    case Setting::Auto:
        break;
    }
    if (facts.nvidiaGlx)
        return {Output::OpenGl, QStringLiteral("the display has NVIDIA's OpenGL driver")};
    if (facts.dri3 || facts.dri2)
        return {Output::OpenGl, QStringLiteral("the display has a direct-rendering OpenGL driver (%1)")
                                    .arg(facts.dri3 ? QStringLiteral("DRI3") : QStringLiteral("DRI2"))};
    if (!facts.reachable)
        return {Output::X11, QStringLiteral("the display could not be asked about its OpenGL")};
    return {Output::X11, QStringLiteral("the display's OpenGL is software (no DRI3, DRI2 or NVIDIA GLX)")};
}

DisplayFacts probeDisplay()
{
    struct Closer {
        void operator()(Display *display) const { XCloseDisplay(display); }
    };
    const std::unique_ptr<Display, Closer> display(XOpenDisplay(nullptr));
    DisplayFacts facts;
    if (!display)
        return facts;
    facts.reachable = true;
    const auto has = [&](const char *extension) {
        int opcode = 0, event = 0, error = 0;
        return XQueryExtension(display.get(), extension, &opcode, &event, &error) == True;
    };
    facts.dri3 = has("DRI3");
    facts.dri2 = has("DRI2");
    facts.nvidiaGlx = has("NV-GLX");
    return facts;
}

QStringList libvlcOptions(Output output)
{
    switch (output) {
    case Output::OpenGl:
        return {};
    case Output::X11:
        // The picture's window resets libVLC's --vout option, but not these:
        // with both OpenGL outputs off, libVLC takes the next that opens.
        return {QStringLiteral("--gl=none"), QStringLiteral("--gles2=none")};
    }
    return {};
}

QStringList mediaOptions(Output output)
{
    switch (output) {
    case Output::OpenGl:
        return {};
    case Output::X11:
        // The X11 outputs take pictures in main memory, so a hardware decoder
        // would have to copy each one back. libVLC would still try VA-API
        // and VDPAU at each title's start, and keep both modules loaded,
        // before it decodes as it then does anyway.
        return {QStringLiteral(":avcodec-hw=none")};
    }
    return {};
}

QString name(Output output)
{
    switch (output) {
    case Output::OpenGl:
        return QStringLiteral("OpenGL");
    case Output::X11:
        return QStringLiteral("X11 (XVideo or plain X11)");
    }
    return {};
}

} // namespace VideoOutputChoice
