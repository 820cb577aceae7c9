#pragma once

#include <QString>
#include <QtGlobal>

// The playing time as a DVD time code: hours, minutes, seconds and frames packed
// into 32 bits, one byte each, hours in the lowest byte.
namespace TimeCode {

[[nodiscard]] qint32 pack(int hours, int minutes, int seconds, int frames);
// Milliseconds of playing time at the disc's frame rate (30 for NTSC, 25 for PAL).
[[nodiscard]] qint32 fromMilliseconds(qint64 milliseconds, int framesPerSecond);
// The whole seconds of playing time, frames left out.
[[nodiscard]] qint64 wholeSeconds(qint32 timeCode);
// "hh:mm:ss:ff".
[[nodiscard]] QString toText(qint32 timeCode);
// "hh:mm:ss", the frames left out.
[[nodiscard]] QString toClockText(qint32 timeCode);
// A length of playing time as toClockText tells it.
[[nodiscard]] QString clockText(qint64 milliseconds);

} // namespace TimeCode
