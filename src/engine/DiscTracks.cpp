#include "engine/DiscTracks.h"

#include "engine/SubtitleChoice.h"

#include <memory>
#include <utility>

namespace {

// libVLC's elementary stream id of the DVD subtitle stream 0 (private stream
// 1, sub-stream 0x20); stream n is this plus n.
constexpr int kFirstSubtitleEsId = 0xBD20;
constexpr int kSubtitleStreams = 32;

struct TrackListDeleter {
    void operator()(libvlc_track_description_t *list) const { libvlc_track_description_list_release(list); }
};

} // namespace

DiscTracks::DiscTracks(QString userLanguage) : m_userLanguage(std::move(userLanguage)) {}

const DiscInfo::TitleSet *DiscTracks::titleSetPlaying(const EngineState &state) const
{
    // In the menus the disc's own navigation chooses.
    if (!m_player || !state.disc || state.title < 1 || state.phase == EngineState::Phase::Stopped)
        return nullptr;
    return state.disc->titleSet(state.titleSet);
}

int DiscTracks::audioStream() const
{
    return m_player ? dvdAudioStream(libvlc_audio_get_track(m_player)) : -1;
}

QString DiscTracks::audioLanguage(const EngineState &state) const
{
    if (state.title < 1 || !state.disc || !m_player)
        return {};
    return state.disc->audioLanguage(state.titleSet, audioStream());
}

int DiscTracks::subtitleStream() const
{
    const int stream = m_player ? libvlc_video_get_spu(m_player) - kFirstSubtitleEsId : -1;
    return stream >= 0 && stream < kSubtitleStreams ? stream : -1;
}

void DiscTracks::chooseAudio(const EngineState &state)
{
    const DiscInfo::TitleSet *facts = titleSetPlaying(state);
    if (!facts || !m_choice.audio || *m_choice.audio >= facts->audioLanguages.size())
        return;
    if (audioStream() == *m_choice.audio)
        return;
    // libVLC knows the streams by their MPEG ids, which tell the coding; the
    // stream may not be there yet: its arrival asks again.
    const std::unique_ptr<libvlc_track_description_t, TrackListDeleter> tracks(
        libvlc_audio_get_track_description(m_player));
    for (const libvlc_track_description_t *track = tracks.get(); track; track = track->p_next) {
        if (dvdAudioStream(track->i_id) == *m_choice.audio) {
            libvlc_audio_set_track(m_player, track->i_id);
            return;
        }
    }
}

void DiscTracks::chooseSubtitles(const EngineState &state)
{
    const DiscInfo::TitleSet *facts = titleSetPlaying(state);
    if (!facts)
        return;
    const SubtitleChoice::Streams streams{facts->subtitleLanguages, facts->subtitlesForced};
    std::optional<int> stream;
    if (!m_choice.subtitle || *m_choice.subtitle >= facts->subtitleLanguages.size())
        stream = SubtitleChoice::choose(m_userLanguage, state.audioLanguage, streams);
    else if (*m_choice.subtitle == StreamChoice::kSubtitlesOff)
        stream = SubtitleChoice::forcedCaptions(state.audioLanguage, streams);
    else
        stream = *m_choice.subtitle;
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
