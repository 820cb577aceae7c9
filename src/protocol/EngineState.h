#pragma once

#include "protocol/DiscInfo.h"

#include <QMetaType>

#include <memory>

// What the engine last reported of the disc, as the window's side keeps it.
struct EngineState {
    enum class Phase {
        Idle,    // no disc opened yet
        Opening, // looking for the disc and opening it
        Playing,
        Paused,
        Stopped, // stopped by the user, at the disc's end, or after a failure
    };

    Phase phase = Phase::Idle;
    int title = -1;       // 0: the disc's menus; 1 and up: a title
    int chapter = -1;     // in a title: the chapter, counted from 0
    double rate = 1.0;
    bool rewinding = false;
    int titleSet = 0;     // the title set last entered, 0 before any
    // The facts of the disc open, none while none is. Each side holds them
    // once a disc; the protocol sends them in a message of their own.
    std::shared_ptr<const DiscInfo> disc;
    bool wide = false;    // the picture's shape: 16:9 when wide, else 4:3
    QString videoOutput;  // libVLC's module that shows the picture, once one has opened
    // The language of the audio playing, as the disc names it ("ja", "en");
    // empty while none plays or the disc does not say.
    QString audioLanguage;
    // What plays in a title: the audio stream (from 0; -1 none or not
    // known), the subtitle stream shown (from 0; -1 none) and the angle
    // (from 1; 0 not known), as libVLC and the disc's registers have them.
    int audioStream = -1;
    int subtitleStream = -1;
    int angle = 0;
    bool picture = false; // libVLC has a video output for the disc opened last
    // The sound: its volume in percent of the disc's own level, and whether it
    // is muted. The engine keeps them across Stop, Play and another disc.
    static constexpr int kFullVolume = 100;
    int volume = kFullVolume;
    bool muted = false;
    // The number of the last change of the sound the engine carried out (0:
    // none yet), so that the window knows which of its requests a state
    // answers: the same volume may have been asked more than once.
    quint32 soundRequest = 0;

    // The same disc is the same facts object: states of one disc share it.
    friend bool operator==(const EngineState &, const EngineState &) = default;

    [[nodiscard]] bool hasDisc() const { return phase == Phase::Playing || phase == Phase::Paused; }
    [[nodiscard]] bool inTitle() const { return hasDisc() && title >= 1; }
    [[nodiscard]] bool inMenu() const { return hasDisc() && title == 0; }
};

Q_DECLARE_METATYPE(EngineState)
