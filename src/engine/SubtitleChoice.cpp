#include "engine/SubtitleChoice.h"

namespace SubtitleChoice {

namespace {

std::optional<int> find(const Streams &streams, const QString &language, bool forced)
{
    for (int stream = 0; stream < streams.languages.size(); ++stream) {
        const bool isForced = stream < streams.forced.size() && streams.forced[stream];
        if (isForced == forced && !language.isEmpty() && streams.languages[stream] == language)
            return stream;
    }
    return std::nullopt;
}

} // namespace

std::optional<int> forcedCaptions(const QString &audioLanguage, const Streams &streams)
{
    return find(streams, audioLanguage, true);
}

std::optional<int> choose(const QString &userLanguage, const QString &audioLanguage, const Streams &streams)
{
    const std::optional<int> forced = forcedCaptions(audioLanguage, streams);
    if (audioLanguage.isEmpty() || audioLanguage == userLanguage)
        return forced;
    if (const std::optional<int> subtitles = find(streams, userLanguage, false))
        return subtitles;
    return forced;
}

} // namespace SubtitleChoice
