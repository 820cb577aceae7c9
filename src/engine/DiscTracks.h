#pragma once

#include "protocol/EngineState.h"
#include "protocol/StreamChoice.h"

#include <QString>

#include <vlc/vlc.h>

// The audio and the subtitles of the title playing, on libVLC's player.
// libVLC names the audio it plays by the stream's MPEG id; the disc's title
// set says which language each of its audio streams is in. The audio is the
// disc's own unless the viewer chose another; the subtitles are those the
// viewer chose, else those a household player would show for that audio
// (SubtitleChoice).
class DiscTracks
{
public:
    // userLanguage: the language of the user's locale ("ja").
    explicit DiscTracks(QString userLanguage);

    // The player from now on (null: none).
    void setPlayer(libvlc_media_player_t *player) { m_player = player; }
    // The viewer's choice for the disc open, from now on.
    void setChoice(const StreamChoice &choice) { m_choice = choice; }

    // The audio stream playing (from 0), -1 for none or one of no DVD stream.
    [[nodiscard]] int audioStream() const;
    // The language of the audio playing, as the disc names it; empty in the
    // menus, or where the disc does not say.
    [[nodiscard]] QString audioLanguage(const EngineState &state) const;
    // The subtitle stream shown (from 0), -1 for none.
    [[nodiscard]] int subtitleStream() const;
    // Plays the audio the viewer chose, in a title that has it.
    void chooseAudio(const EngineState &state);
    // Shows the subtitles chosen or those for the audio playing, in a title.
    void chooseSubtitles(const EngineState &state);

    // The DVD audio stream (from 0) that an elementary stream id of libVLC's
    // DVD demuxers stands for; -1 for none.
    [[nodiscard]] static int dvdAudioStream(int esId);
    // libVLC's elementary stream id of a DVD subtitle stream (from 0).
    [[nodiscard]] static int subtitleEsId(int stream);

private:
    [[nodiscard]] const DiscInfo::TitleSet *titleSetPlaying(const EngineState &state) const;

    QString m_userLanguage;
    libvlc_media_player_t *m_player = nullptr;
    StreamChoice m_choice;
};
