#include "engine/MenuJumps.h"

#include "engine/DiscNavigation.h"

#include <algorithm>
#include <utility>

namespace {

// The disc's menus are title 0.
constexpr int kMenuTitle = 0;
// In the menus, libVLC takes this chapter number as the title menu's call.
constexpr int kMenuCallTitleMenu = 2;
// The title libVLC's DVD module plays for a moment as it opens a disc
// straight into its menus, whose title set's menus it then has.
constexpr int kTitleOpeningMenus = 1;

using Call = MenuJumps::Call;

} // namespace

void MenuJumps::mediaStarting()
{
    m_menusOfTitleSet = 0;
}

Call MenuJumps::rootMenu(int title, int titleSet, qint64 now)
{
    m_titleMenuPending = false;
    m_rootMenuAfterReopen = 0;
    m_menusOfTitleSet = std::max(titleSet, 1);
    // In the manager's menus before any title set (the first play went
    // straight there) libdvdnav has no title set whose root menu it could
    // call, and libVLC refuses. Entering a title first would not do: libVLC
    // ends the still of the next picture that holds whenever it is told to
    // play a title, and that is the root menu's, so the disc would end as
    // the menu's pictures do. Opening the disc again straight into its menus
    // gives libdvdnav a title set without that.
    m_rootMenuByReopen = title < 1 && titleSet < 1;
    expectRefusal(EngineProtocol::Refusal::RootMenu, now);
    return {Call::Kind::Title, kMenuTitle};
}

Call MenuJumps::titleMenu(const DiscInfo &disc, int title, qint64 now)
{
    expectRefusal(EngineProtocol::Refusal::TitleMenu, now);
    m_menusOfTitleSet = 0;
    m_rootMenuAfterReopen = 0;
    m_rootMenuByReopen = false;
    switch (DiscNavigation::titleMenuRoute(disc, title)) {
    case DiscNavigation::TitleMenuRoute::None:
        return {};
    case DiscNavigation::TitleMenuRoute::MenuCall:
        return {Call::Kind::Chapter, kMenuCallTitleMenu};
    case DiscNavigation::TitleMenuRoute::ThroughRootMenu:
        // The chapter call once title 0 is there.
        m_titleMenuPending = true;
        return {Call::Kind::Title, kMenuTitle};
    case DiscNavigation::TitleMenuRoute::Reopen:
        m_titleMenuPending = false;
        return {Call::Kind::ReopenAtTitleMenu, 0};
    }
    return {};
}

void MenuJumps::chapterAsked(qint64 now)
{
    expectRefusal(EngineProtocol::Refusal::Chapter, now);
}

Call MenuJumps::titleBegan(int title)
{
    if (title >= 1) {
        m_menusOfTitleSet = 0;
        m_rootMenuAfterReopen = 0;
    }
    if (title == kMenuTitle && m_rootMenuAfterReopen) {
        m_menusOfTitleSet = std::exchange(m_rootMenuAfterReopen, 0);
        return {Call::Kind::Title, kMenuTitle};
    }
    if (title == kMenuTitle && m_titleMenuPending) {
        m_titleMenuPending = false;
        return {Call::Kind::Chapter, kMenuCallTitleMenu};
    }
    return {};
}

MenuJumps::Answer MenuJumps::refused(const DiscInfo *disc, qint64 now)
{
    // The disc would not go where the last command asked: the user is told,
    // and it plays on where it is.
    if (!m_refusal || now - m_refusalSince > kRefusalWindowMs)
        return {};
    if (std::exchange(m_rootMenuByReopen, false) && disc) {
        // The root menu, refused before any title set: the disc opened again
        // straight into its menus, and the call made once they are there.
        if (const int set = disc->titleSetOf(kTitleOpeningMenus)) {
            m_rootMenuAfterReopen = set;
            m_refusalSince = now;
            return {.retry = {Call::Kind::ReopenAtTitleMenu, 0}, .told = std::nullopt};
        }
    }
    m_titleMenuPending = false;
    m_rootMenuAfterReopen = 0;
    return {.retry = {}, .told = std::exchange(m_refusal, std::nullopt)};
}

void MenuJumps::cancel()
{
    m_titleMenuPending = false;
    m_rootMenuByReopen = false;
    m_rootMenuAfterReopen = 0;
}

void MenuJumps::expectRefusal(EngineProtocol::Refusal refusal, qint64 now)
{
    m_refusal = refusal;
    m_refusalSince = now;
}
