#include "engine/SubtitleChoice.h"

namespace SubtitleChoice {

std::optional<int> choose(const QString &userLanguage, const QString &audioLanguage, const Streams &streams)
{
    const auto find = [&streams](const QString &language, bool forced) -> std::optional<int> {
        for (int stream = 0; stream < streams.languages.size(); ++stream) {
            const bool isForced = stream < streams.forced.size() && streams.forced[stream];
            if (isForced == forced && !language.isEmpty() && streams.languages[stream] == language)
                return stream;
        }
        return std::nullopt;
    };
    const std::optional<int> forcedCaptions = find(audioLanguage, true);
    if (audioLanguage.isEmpty() || audioLanguage == userLanguage)
        return forcedCaptions;
    if (const std::optional<int> subtitles = find(userLanguage, false))
        return subtitles;
    return forcedCaptions;
}

} // namespace SubtitleChoice
