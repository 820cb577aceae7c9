#pragma once

#include "session/DiscSession.h"

#include <QKeyCombination>
#include <QList>

#include <array>
#include <optional>

// Every command of the player, told once: what each is called in the command
// menu, how its button on the bar shows, its keys, what it asks of the disc
// session, and whether the desktop's media controls may run it. The bar, the
// menu, the keys, the command line's help and the media controls are all made
// from this table, and the manual pages' lists of keys are checked against it.
namespace CommandTable {

// In the order the keys are told (--help, the manual pages).
enum class Id {
    PlayPause,
    FullScreen,
    NextChapter,
    PreviousChapter,
    Stop,
    RootMenu,
    TitleMenu,
    Rewind,
    FastForward,
    JumpBack,
    JumpForward,
    JumpMinuteForward,
    JumpMinuteBack,
    VolumeUp,
    VolumeDown,
    Mute,
    AudioStream,
    Subtitles,
    Angle,
    Eject,
    Play,
    Pause,
    Help,
    About,
    Exit,
};

struct Entry {
    Id id;
    // The command menu's item: its object name and its caption with the
    // access key; none for a command of the keys alone.
    const char *menuItem = nullptr;
    const char *caption = nullptr;
    // The bar's button: its glyph and its tooltip; none without a button.
    const char *glyph = nullptr;
    const char *toolTip = nullptr;
    // Keys with the keypad's modifier go with the others of their character
    // and are not told apart.
    QList<QKeyCombination> keys{};
    const char *keysDo = nullptr; // what the keys do, for --help
    bool repeats = false;         // a held key runs it again
    // The keys reach the command in a title only: in a disc menu they steer
    // it, and with neither the focus moves on with them. No shortcut takes
    // them; the picture's keys do (DvdPlayer::jumpWithKey).
    bool titleKeys = false;
    qint64 jumpMs = 0; // a jump in time: how far, back below 0
    // What it asks of the session: the session says whether it can be done now.
    std::optional<DiscSession::Command> asks{};
    bool mpris = false;   // the desktop's media controls may run it
    bool enabled = true;  // an item shown but never available
};

[[nodiscard]] const QList<Entry> &entries();
[[nodiscard]] const Entry &entry(Id id);

// The command menu from top to bottom; a separator where there is no command.
[[nodiscard]] const QList<std::optional<Id>> &menu();
// The bar's buttons, by index.
inline constexpr int kButtonCount = 9;
[[nodiscard]] const std::array<Id, kButtonCount> &buttons();

} // namespace CommandTable
