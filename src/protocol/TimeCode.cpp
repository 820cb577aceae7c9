/*
 * Packs and unpacks the playing time by shifts and masks: fromMilliseconds splits a length and
 * hands the parts to pack, and the readers take the bytes out again. clockText chains both ways,
 * so its text comes from the same formatter as the others.
 */
#include "protocol/TimeCode.h"

#include <algorithm>

namespace TimeCode {

qint32 pack(int hours, int minutes, int seconds, int frames)
{
    // Clamped, so that no part spills into its neighbour's byte: 300 hours pack as 255.
    const auto byte = [](int value) { return static_cast<quint32>(std::clamp(value, 0, 255)); };
    return static_cast<qint32>(byte(hours) | byte(minutes) << 8 | byte(seconds) << 16 | byte(frames) << 24);
}

qint32 fromMilliseconds(qint64 milliseconds, int framesPerSecond)
{
    milliseconds = std::max<qint64>(milliseconds, 0);
    const qint64 totalSeconds = milliseconds / 1000;
    // Rounds down: 999 ms at 30 frames a second is frame 29, not 30.
    const int frames = static_cast<int>((milliseconds % 1000) * framesPerSecond / 1000);
    return pack(static_cast<int>(totalSeconds / 3600), static_cast<int>(totalSeconds / 60 % 60),
                static_cast<int>(totalSeconds % 60), frames);
}

qint64 wholeSeconds(qint32 timeCode)
{
    // Unsigned, so that shifting a code with its top bit set brings in no sign bits.
    const auto code = static_cast<quint32>(timeCode);
    return static_cast<qint64>(code & 0xFF) * 3600 + ((code >> 8) & 0xFF) * 60 + ((code >> 16) & 0xFF);
}

QString toText(qint32 timeCode)
{
    const auto part = [timeCode](int shift) {
        return QStringLiteral("%1").arg((static_cast<quint32>(timeCode) >> shift) & 0xFF, 2, 10, QLatin1Char('0'));
    };
    return part(0) + QLatin1Char(':') + part(8) + QLatin1Char(':') + part(16) + QLatin1Char(':') + part(24);
}

QString toClockText(qint32 timeCode)
{
    return toText(timeCode).left(8);
}

QString clockText(qint64 milliseconds)
{
    // The frames are left out: any frame rate gives the same text.
    return toClockText(fromMilliseconds(milliseconds, 1));
}

} // namespace TimeCode
