#pragma once

#include <QtGlobal>

#include <optional>

// The way to where the viewer left a disc, taken as soon as the disc lets it.
// libVLC's DVD module takes a title only once the disc has begun, and a disc
// may refuse a title until its first play (a warning, a logo) has run: the
// title is asked at each title the disc enters on its own until the place's
// title begins, a few times at most; the time in it as that title begins,
// before its first picture (the title's start is never shown), or, asked
// while it plays, at libVLC's next time of it. A title with an angle block is
// sought only once libVLC has told a time of it: libdvdnav, seeking in such a
// title, reads the title's first unit from the disc before it has opened the
// title's files, which a seek as the title begins makes it do through no
// file at all (the helper's end). Anything the viewer asks meanwhile ends
// the way there. It only decides; the engine asks libVLC.
class ResumeJump
{
public:
    // How many titles the disc may enter on its own (a first play, its
    // warnings, the menu they lead to) before the way is given up.
    static constexpr int kMostTries = 4;

    struct Call {
        enum class Kind {
            None,
            Title, // libvlc_media_player_set_title(title)
            Time,  // libvlc_media_player_set_time(ms), in the title playing
        };
        Kind kind = Kind::None;
        int title = 0;
        qint64 ms = 0;
        bool operator==(const Call &) const = default;
    };

    // When the time in the place's title may be asked.
    enum class Seek {
        AsItBegins,  // at the title's change, before libVLC reads any of it
        OnceItPlays, // at libVLC's first time of it
    };

    // The place: a title (from 1) and the time in it.
    void ask(int title, qint64 ms, Seek seek = Seek::AsItBegins);
    // The viewer asked something else, or the disc stopped.
    void cancel() { m_place.reset(); }
    [[nodiscard]] bool pending() const { return m_place.has_value(); }

    // The disc entered a title (0: the menus) by itself or as asked.
    [[nodiscard]] Call titleBegan(int title);
    // libVLC told a time of the title playing.
    [[nodiscard]] Call timeTold(int title);

private:
    struct Place {
        int title = 1;
        qint64 ms = 0;
        Seek seek = Seek::AsItBegins;
        int tries = 0;
    };
    std::optional<Place> m_place;
};
