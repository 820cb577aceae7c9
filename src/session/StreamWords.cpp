/*
 * Builds the Japanese texts for a chosen audio stream, subtitle stream or angle, and the fixed
 * ones for when there is none. audio() and subtitles() look the stream up in the title set, gather
 * its number, language and details as separate words, and let joined() leave out whatever is not
 * known. Streams count from 0 in the calls and from 1 in the words. The lists of a title set may
 * differ in length, so each is checked on its own.
 */
#include "session/StreamWords.h"

#include <QHash>
#include <QStringList>

namespace StreamWords {

namespace {

QString ofHowMany(const char *what, int number, qsizetype count)
{
    return QStringLiteral("%1 %2/%3").arg(QString::fromUtf8(what)).arg(number).arg(count);
}

QString coding(DiscInfo::AudioFormat::Coding coding)
{
    using Coding = DiscInfo::AudioFormat::Coding;
    // No default case, so that a compiler can warn when a coding is added without a word here.
    // Unknown falls through to the empty string, which joined() drops.
    switch (coding) {
    case Coding::Ac3:
        return QStringLiteral("AC-3");
    case Coding::Mpeg:
        return QStringLiteral("MPEG");
    case Coding::Lpcm:
        return QStringLiteral("LPCM");
    case Coding::Dts:
        return QStringLiteral("DTS");
    case Coding::Unknown:
        break;
    }
    return {};
}

QString channels(int count)
{
    // 0 gives no word at all. 6 and 8 count the low-frequency channel, hence 5.1 and 7.1; a count
    // without a name, such as 3, reads "3ch".
    switch (count) {
    case 0:
        return {};
    case 1:
        return QStringLiteral("モノラル");
    case 2:
        return QStringLiteral("ステレオ");
    case 6:
        return QStringLiteral("5.1");
    case 8:
        return QStringLiteral("7.1");
    default:
        return QStringLiteral("%1ch").arg(count);
    }
}

// The words joined by spaces, the empty ones left out.
QString joined(const QStringList &words)
{
    // Joining the empty words as well would leave double spaces where a language or coding is not
    // known.
    QStringList present;
    for (const QString &word : words) {
        if (!word.isEmpty())
            present.append(word);
    }
    return present.join(QLatin1Char(' '));
}

} // namespace

QString languageName(const QString &code)
{
    // Static, so the table is built on the first call only.
    static const QHash<QString, QString> names = {
        {QStringLiteral("ja"), QStringLiteral("日本語")},     {QStringLiteral("en"), QStringLiteral("英語")},
        {QStringLiteral("fr"), QStringLiteral("フランス語")}, {QStringLiteral("de"), QStringLiteral("ドイツ語")},
        {QStringLiteral("es"), QStringLiteral("スペイン語")}, {QStringLiteral("it"), QStringLiteral("イタリア語")},
        {QStringLiteral("zh"), QStringLiteral("中国語")},     {QStringLiteral("ko"), QStringLiteral("韓国語")},
        {QStringLiteral("pt"), QStringLiteral("ポルトガル語")}, {QStringLiteral("ru"), QStringLiteral("ロシア語")},
        {QStringLiteral("nl"), QStringLiteral("オランダ語")}, {QStringLiteral("sv"), QStringLiteral("スウェーデン語")},
        {QStringLiteral("da"), QStringLiteral("デンマーク語")}, {QStringLiteral("no"), QStringLiteral("ノルウェー語")},
        {QStringLiteral("fi"), QStringLiteral("フィンランド語")}, {QStringLiteral("pl"), QStringLiteral("ポーランド語")},
        {QStringLiteral("th"), QStringLiteral("タイ語")},     {QStringLiteral("ar"), QStringLiteral("アラビア語")},
        {QStringLiteral("hi"), QStringLiteral("ヒンディー語")},
    };
    return names.value(code, code);
}

QString audio(const DiscInfo::TitleSet &set, int stream)
{
    // stream must be 0 or more. One past the end of the formats gets a default format, and the
    // language is looked up separately.
    const DiscInfo::AudioFormat format = stream < set.audioFormats.size() ? set.audioFormats[stream]
                                                                          : DiscInfo::AudioFormat{};
    const QString language = stream < set.audioLanguages.size() ? set.audioLanguages[stream] : QString();
    // The total is the number of languages listed, not of formats. Stream 0 of 2, "ja", LPCM with
    // 2 channels gives "音声 1/2 日本語 LPCM ステレオ".
    return joined({ofHowMany("音声", stream + 1, set.audioLanguages.size()), languageName(language),
                   coding(format.coding), channels(format.channels)});
}

QString subtitles(const DiscInfo::TitleSet &set, int stream)
{
    // Has to come first: a negative stream would pass the size checks below and index before the
    // start of the lists.
    if (stream < 0)
        return QStringLiteral("字幕 オフ");
    const QString language = stream < set.subtitleLanguages.size() ? set.subtitleLanguages[stream] : QString();
    // A stream beyond the end of this list counts as not forced.
    const bool forced = stream < set.subtitlesForced.size() && set.subtitlesForced[stream];
    return joined({ofHowMany("字幕", stream + 1, set.subtitleLanguages.size()), languageName(language),
                   forced ? QStringLiteral("（強制字幕）") : QString()});
}

QString angle(int angle, int count)
{
    // Angles already count from 1, so nothing is added as it is for streams.
    return ofHowMany("アングル", angle, count);
}

QString noAudio()
{
    return QStringLiteral("音声はありません");
}

QString noSubtitles()
{
    return QStringLiteral("字幕はありません");
}

QString noAngles()
{
    return QStringLiteral("アングルはありません");
}

} // namespace StreamWords
