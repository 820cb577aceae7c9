#pragma once

#include <optional>

// The streams the viewer chose for the disc playing, over those the disc and
// the language of the locale choose by themselves: the window keeps them for
// the disc and sends them with each Open and each change, and the engine
// holds them in every title, after Stop and Play and out of the menus. Each
// one not chosen is the disc's own.
struct StreamChoice {
    // No subtitles; forced captions still show.
    static constexpr int kSubtitlesOff = -1;

    std::optional<int> audio{};    // the audio stream, from 0
    std::optional<int> subtitle{}; // the subtitle stream, from 0, or kSubtitlesOff
    std::optional<int> angle{};    // the angle, from 1

    friend bool operator==(const StreamChoice &, const StreamChoice &) = default;
};
