#pragma once

#include "protocol/DiscInfo.h"

#include <QString>

// The short words that say which stream the viewer has just chosen, or why
// there was none to choose, in Japanese: the language, the coding and the
// channels, and which of how many ("音声 2/3 英語 AC-3 5.1").
namespace StreamWords {

// A language code's Japanese name ("en": 英語); the code itself where the
// name is not known, and empty where there is no code.
[[nodiscard]] QString languageName(const QString &code);
// Audio stream (from 0) of the title set's.
[[nodiscard]] QString audio(const DiscInfo::TitleSet &set, int stream);
// Subtitle stream (from 0) of the title set's, or off for a stream below 0.
[[nodiscard]] QString subtitles(const DiscInfo::TitleSet &set, int stream);
// Angle (from 1) of count.
[[nodiscard]] QString angle(int angle, int count);

[[nodiscard]] QString noAudio();
[[nodiscard]] QString noSubtitles();
[[nodiscard]] QString noAngles();

} // namespace StreamWords
