#pragma once

#include "protocol/DiscInfo.h"
#include "protocol/EngineProtocol.h"

#include <QtGlobal>

#include <optional>

// The disc's menus as the engine reaches them: the ways round where libVLC's
// DVD module does not go where a household player goes (DiscNavigation), the
// menu calls that wait for a title to begin, and which command a refusal of
// the disc's answers. It only decides; the engine asks libVLC. Times are in
// milliseconds of one monotonic clock.
class MenuJumps
{
public:
    // How long after a jump its refusal is still taken as the answer to it.
    static constexpr qint64 kRefusalWindowMs = 3000;

    // What libVLC is asked next.
    struct Call {
        enum class Kind {
            None,
            Title,             // libvlc_media_player_set_title(number)
            Chapter,           // libvlc_media_player_set_chapter(number)
            ReopenAtTitleMenu, // the disc opened again, straight into its title menu
        };
        Kind kind = Kind::None;
        int number = 0;
        bool operator==(const Call &) const = default;
    };
    // What a refusal of the disc's leads to.
    struct Answer {
        Call retry;                                 // the jump tried another way
        std::optional<EngineProtocol::Refusal> told; // else the window told
    };

    // A disc starts: its menus are its own.
    void mediaStarting();
    // The root menu asked from a title (0: the menus) of a title set (0: none yet).
    [[nodiscard]] Call rootMenu(int title, int titleSet, qint64 now);
    [[nodiscard]] Call titleMenu(const DiscInfo &disc, int title, qint64 now);
    void chapterAsked(qint64 now);
    // libVLC tells that a title began (0: the menus).
    [[nodiscard]] Call titleBegan(int title);
    // libVLC's disc module refused a jump.
    [[nodiscard]] Answer refused(const DiscInfo *disc, qint64 now);
    // Stopped: no menu call waits any more.
    void cancel();

    // Whose menus title 0 shows: a title set's, or 0 for the disc's own.
    [[nodiscard]] int menusOfTitleSet() const { return m_menusOfTitleSet; }

private:
    void expectRefusal(EngineProtocol::Refusal refusal, qint64 now);

    bool m_titleMenuPending = false; // the title menu's call, once title 0 is there
    bool m_rootMenuByReopen = false; // a refused root menu is reached by opening the disc again
    // The title set whose root menu is called once the disc, opened again,
    // is in its menus; 0 for none.
    int m_rootMenuAfterReopen = 0;
    int m_menusOfTitleSet = 0;
    // What to tell the window if the disc refuses the last jump, and since when.
    std::optional<EngineProtocol::Refusal> m_refusal;
    qint64 m_refusalSince = 0;
};
