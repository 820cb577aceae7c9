#include "engine/DiscTracks.h"

#include "engine/SubtitleChoice.h"

#include <utility>

namespace {

// libVLC's elementary stream id of the DVD subtitle stream 0 (private stream
// 1, sub-stream 0x20); stream n is this plus n.
constexpr int kFirstSubtitleEsId = 0xBD20;

} // namespace

DiscTracks::DiscTracks(QString userLanguage) : m_userLanguage(std::move(userLanguage)) {}

QString DiscTracks::audioLanguage(const EngineState &state) const
{
    if (state.title < 1 || !state.disc || !m_player)
        return {};
    const int stream = dvdAudioStream(libvlc_audio_get_track(m_player));
    return state.disc->audioLanguage(state.titleSet, stream);
}

void DiscTracks::chooseSubtitles(const EngineState &state)
{
    // In the menus the disc's own navigation shows its buttons' pictures.
    if (!m_player || !state.disc || state.title < 1 || state.phase == EngineState::Phase::Stopped)
        return;
    const int set = state.titleSet;
    if (set < 1 || set > state.disc->titleSets.size())
        return;
    const DiscInfo::TitleSet &facts = state.disc->titleSets[set - 1];
    const std::optional<int> stream = SubtitleChoice::choose(m_userLanguage, state.audioLanguage,
                                                             {facts.subtitleLanguages, facts.subtitlesForced});
    const int wanted = stream ? subtitleEsId(*stream) : -1;
    // The stream may not be there yet: its arrival asks again.
    if (libvlc_video_get_spu(m_player) != wanted)
        libvlc_video_set_spu(m_player, wanted);
}

int DiscTracks::dvdAudioStream(int esId)
{
    // AC-3, DTS and LPCM come in private stream 1 under sub-stream ids 0x80,
    // 0x88 and 0xA0 up, MPEG audio as streams 0xC0 up.
    struct Range {
        int first;
        int count;
    };
    for (const Range range : {Range{0xBD80, 8}, Range{0xBD88, 8}, Range{0xBDA0, 8}, Range{0xC0, 8}}) {
        if (esId >= range.first && esId < range.first + range.count)
            return esId - range.first;
    }
    return -1;
}

int DiscTracks::subtitleEsId(int stream)
{
    return kFirstSubtitleEsId + stream;
}
