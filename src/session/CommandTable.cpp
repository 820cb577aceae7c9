/*
 * Holds the player's commands as constant data and hands out references to it. entries() owns the
 * rows, entry() finds one by using the id as an index, and menu() and buttons() hold ids alone, so
 * a caller goes through entry() for the caption, glyph or keys. Each table is made once and lives
 * until the program ends, so the references may be kept. A new command needs its id and its row at
 * the same position, and a place in menu() or buttons() where it is to show there.
 */
#include "session/CommandTable.h"

namespace CommandTable {

// Made on the first call and shared by the later ones. A row names the fields that differ from
// Entry's defaults, in the order Entry declares them, as designated initialisers demand: a row
// without asks leaves it empty, and one without enabled stays available.
const QList<Entry> &entries()
{
    using Asks = DiscSession::Command;
    using Keys = QList<QKeyCombination>;
    // The four jumps all ask for Asks::Jump and differ in jumpMs: Left gives -10'000, ten seconds
    // back, and Up 60'000, a minute on. The modifier tells commands on one key apart: Left jumps
    // back while Ctrl+Left rewinds, and M opens the root menu while Ctrl+M mutes. PlayPause, the
    // volume and the stream commands leave asks empty, so their rows name no session command to
    // check them by.
    static const QList<Entry> table = {
        {.id = Id::PlayPause, .keys = Keys{Qt::Key_Space}, .keysDo = "play or pause", .mpris = true},
        {.id = Id::FullScreen,
         .menuItem = "Mnu_File_Fullscreen",
         .caption = "フルスクリーン表示(&F)",
         .keys = Keys{Qt::Key_F, Qt::Key_F11},
         .keysDo = "full screen on and off (Esc leaves it)"},
        {.id = Id::NextChapter,
         .menuItem = "Mnu_File_Next_Chapter",
         .caption = "次のチャプター(&>)",
         .glyph = ">l",
         .toolTip = "次のチャプター",
         .keys = Keys{Qt::Key_PageDown, Qt::Key_N},
         .keysDo = "next chapter",
         .asks = Asks::NextChapter,
         .mpris = true},
        {.id = Id::PreviousChapter,
         .menuItem = "Mnu_File_Prev_Chapter",
         .caption = "前のチャプター(&<)",
         .glyph = "l<",
         .toolTip = "前のチャプター",
         .keys = Keys{Qt::Key_PageUp, Qt::Key_P},
         .keysDo = "previous chapter",
         .asks = Asks::PreviousChapter,
         .mpris = true},
        {.id = Id::Stop,
         .menuItem = "Mnu_File_Stop",
         .caption = "停止(&E)",
         .glyph = "\u25A1",
         .toolTip = "停止",
         .keys = Keys{Qt::Key_S},
         .keysDo = "stop",
         .asks = Asks::Stop,
         .mpris = true},
        {.id = Id::RootMenu,
         .menuItem = "Mnu_File_Root_Menu",
         .caption = "ルートメニュー(&R)",
         .glyph = "\u039E",
         .toolTip = "ルートメニュー",
         .keys = Keys{Qt::Key_M},
         .keysDo = "the disc's root menu",
         .asks = Asks::RootMenu},
        {.id = Id::TitleMenu,
         .menuItem = "Mnu_File_Menu",
         .caption = "タイトルメニュー(&T)",
         .glyph = "T",
         .toolTip = "タイトルメニュー",
         .keys = Keys{Qt::Key_T},
         .keysDo = "the disc's title menu",
         .asks = Asks::TitleMenu},
        {.id = Id::Rewind,
         .menuItem = "Mnu_File_Back",
         .caption = "巻き戻し(&B)",
         .glyph = "<<",
         .toolTip = "巻き戻し",
         .keys = Keys{Qt::CTRL | Qt::Key_Left},
         .keysDo = "rewind",
         .asks = Asks::Rewind},
        {.id = Id::FastForward,
         .menuItem = "Mnu_File_Skip",
         .caption = "早送り(&N)",
         .glyph = ">>",
         .toolTip = "早送り",
         .keys = Keys{Qt::CTRL | Qt::Key_Right},
         .keysDo = "fast forward",
         .asks = Asks::FastForward},
        {.id = Id::JumpBack,
         .keys = Keys{Qt::Key_Left},
         .keysDo = "10 seconds back, in a title",
         .titleKeys = true,
         .jumpMs = -10'000,
         .asks = Asks::Jump},
        {.id = Id::JumpForward,
         .keys = Keys{Qt::Key_Right},
         .keysDo = "10 seconds on, in a title",
         .titleKeys = true,
         .jumpMs = 10'000,
         .asks = Asks::Jump},
        {.id = Id::JumpMinuteForward,
         .keys = Keys{Qt::Key_Up},
         .keysDo = "a minute on, in a title",
         .titleKeys = true,
         .jumpMs = 60'000,
         .asks = Asks::Jump},
        {.id = Id::JumpMinuteBack,
         .keys = Keys{Qt::Key_Down},
         .keysDo = "a minute back, in a title",
         .titleKeys = true,
         .jumpMs = -60'000,
         .asks = Asks::Jump},
        {.id = Id::VolumeUp,
         .keys = Keys{Qt::CTRL | Qt::Key_Up, Qt::Key_Plus, Qt::KeypadModifier | Qt::Key_Plus},
         .keysDo = "volume up",
         .repeats = true},
        {.id = Id::VolumeDown,
         .keys = Keys{Qt::CTRL | Qt::Key_Down, Qt::Key_Minus, Qt::KeypadModifier | Qt::Key_Minus},
         .keysDo = "volume down",
         .repeats = true},
        {.id = Id::Mute, .keys = Keys{Qt::CTRL | Qt::Key_M}, .keysDo = "mute and back"},
        {.id = Id::AudioStream, .keys = Keys{Qt::Key_A}, .keysDo = "the next audio stream"},
        {.id = Id::Subtitles, .keys = Keys{Qt::Key_J}, .keysDo = "subtitles: off, then each stream"},
        {.id = Id::Angle, .keys = Keys{Qt::Key_G}, .keysDo = "the next angle"},
        {.id = Id::Eject,
         .menuItem = "Mnu_File_Eject",
         .caption = "イジェクト(&J)",
         .keys = Keys{Qt::Key_E},
         .keysDo = "eject the disc",
         .asks = Asks::Eject},
        {.id = Id::Play,
         .menuItem = "Mnu_File_Play",
         .caption = "再生(&S)",
         .glyph = ">",
         .toolTip = "再生",
         .asks = Asks::Play,
         .mpris = true},
        {.id = Id::Pause,
         .menuItem = "Mnu_File_Pause",
         .caption = "一時停止(&K)",
         .glyph = "ll",
         .toolTip = "一時停止",
         .asks = Asks::Pause,
         .mpris = true},
        {.id = Id::Help, .menuItem = "Mnu_File_Help", .caption = "トピックの検索(&H) ...", .enabled = false},
        {.id = Id::About, .menuItem = "Mnu_File_About", .caption = "バージョン情報(&A)"},
        {.id = Id::Exit, .menuItem = "Mnu_File_Exit", .caption = "Lumbrel の終了(&X)", .mpris = true},
    };
    return table;
}

// Reads the row directly, with no search: Id::PlayPause is 0 and gives the first row, Id::Stop is
// 4 and gives the fifth. A row inserted, removed or moved without the same change in Id makes
// other ids read the wrong rows.
const Entry &entry(Id id)
{
    const QList<Entry> &table = entries();
    // Each id has its row, and the rows stand in the order of the ids.
    return table[static_cast<qsizetype>(id)];
}

// Six groups with a separator between them, none at either end. Test an item for holding a value,
// not its id for zero, since Id::PlayPause is 0. Every id listed has a menuItem and a caption in
// its row; a command of the keys alone, such as Mute, has null pointers there.
const QList<std::optional<Id>> &menu()
{
    constexpr std::nullopt_t separator = std::nullopt;
    static const QList<std::optional<Id>> items = {
        Id::Play,        Id::Pause,           Id::Stop,        Id::Eject, separator,
        Id::NextChapter, Id::PreviousChapter, Id::FastForward, Id::Rewind, separator,
        Id::RootMenu,    Id::TitleMenu,       separator,
        Id::FullScreen,  separator,
        Id::Help,        Id::About,           separator,
        Id::Exit,
    };
    return items;
}

// Each id here has a glyph and a tooltip in its row. The array's length is part of its type: a
// tenth id would not compile without a larger kButtonCount, while one too few would compile and
// leave the last place at value 0, Id::PlayPause, which has no glyph.
const std::array<Id, kButtonCount> &buttons()
{
    static constexpr std::array<Id, kButtonCount> bar = {
        Id::Play,   Id::Pause,       Id::Stop,     Id::PreviousChapter, Id::NextChapter,
        Id::Rewind, Id::FastForward, Id::RootMenu, Id::TitleMenu,
    };
    return bar;
}

} // namespace CommandTable
