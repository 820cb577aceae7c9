#include "engine/DiscTracks.h"

#include <gtest/gtest.h>

namespace {

// The elementary stream ids libVLC's DVD demuxers give a disc's audio
// streams, by coding, and the stream of the title set each stands for.
TEST(DiscTracks, TellsTheDiscsAudioStreamOfLibvlcsStreamId)
{
    struct Row {
        int esId;
        int stream;
    };
    const Row rows[] = {
        {0xBD80, 0}, {0xBD81, 1}, {0xBD87, 7}, // AC-3
        {0xBD88, 0}, {0xBD8F, 7},              // DTS
        {0xBDA0, 0}, {0xBDA7, 7},              // LPCM
        {0xC0, 0},   {0xC7, 7},                // MPEG audio
        // None of the audio streams a title set names: subtitles, SDDS, video, none.
        {0xBD90, -1}, {0xBDA8, -1}, {0xC8, -1}, {0xBD20, -1}, {0xBD7F, -1}, {0xE0, -1}, {-1, -1},
    };
    for (const Row &row : rows)
        EXPECT_EQ(DiscTracks::dvdAudioStream(row.esId), row.stream) << std::hex << row.esId;
}

} // namespace
