#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Which subtitles a title shows, as a household player chooses them: none
// where the audio is in the user's language (or the disc does not say which
// language it is in), else those in the user's language where the disc has
// them. Forced captions (a stream of the lines shown whatever the choice, such
// as a sign in another language) in the audio's language show in any case.
namespace SubtitleChoice {

struct Streams {
    QStringList languages; // the title set's subtitle streams in order, by language code
    QList<bool> forced;    // which of them carry forced captions only
};

// The subtitle stream (from 0) to show, or nothing for none.
[[nodiscard]] std::optional<int> choose(const QString &userLanguage, const QString &audioLanguage,
                                        const Streams &streams);

// The forced captions in the audio's language, shown when the viewer has
// turned subtitles off; nothing where the disc has none.
[[nodiscard]] std::optional<int> forcedCaptions(const QString &audioLanguage, const Streams &streams);

} // namespace SubtitleChoice
