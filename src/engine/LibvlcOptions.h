#pragma once

#include "engine/VideoOutputChoice.h"
#include "engine/VlcHandles.h"

#include <QStringList>

// The options libVLC is started with, and its start.
namespace LibvlcOptions {

// The libVLC options every player uses, before any of its own.
[[nodiscard]] QStringList base();

// The video output that suits the display, or the one LUMBREL_VIDEO_OUTPUT asks for.
[[nodiscard]] VideoOutputChoice::Choice videoOutput();

// libVLC started with these options; none when it would not start.
[[nodiscard]] Vlc::Instance newInstance(const QStringList &options);

} // namespace LibvlcOptions
