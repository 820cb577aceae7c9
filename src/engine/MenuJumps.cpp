#include "engine/MenuJumps.h"

#include "engine/DiscNavigation.h"

#include <algorithm>
#include <utility>

namespace {

// The disc's menus are title 0.
constexpr int kMenuTitle = 0;
// In the menus, libVLC takes this chapter number as the title menu's call.
constexpr int kMenuCallTitleMenu = 2;

using Call = MenuJumps::Call;

} // namespace

void MenuJumps::mediaStarting()
{
    m_menusOfTitleSet = 0;
}

Call MenuJumps::rootMenu(int title, int titleSet, qint64 now)
{
    m_titleMenuPending = false;
    m_menusOfTitleSet = std::max(titleSet, 1);
    // From the manager's menus libVLC may refuse: then the set is entered first.
    m_rootMenuByTitle = title < 1;
    expectRefusal(EngineProtocol::Refusal::RootMenu, now);
    return {Call::Kind::Title, kMenuTitle};
}

Call MenuJumps::titleMenu(const DiscInfo &disc, int title, qint64 now)
{
    expectRefusal(EngineProtocol::Refusal::TitleMenu, now);
    m_menusOfTitleSet = 0;
    m_rootMenuPending = false;
    m_rootMenuByTitle = false;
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

Call MenuJumps::titleBegan(int title, int titleSet)
{
    if (title >= 1)
        m_menusOfTitleSet = 0;
    if (title >= 1 && m_rootMenuPending) {
        m_rootMenuPending = false;
        m_menusOfTitleSet = titleSet;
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
    if (std::exchange(m_rootMenuByTitle, false) && disc) {
        // The root menu, refused in the manager's menus: by way of the title
        // set's first title, whose start calls it once the set is entered.
        if (const int title = DiscNavigation::titleEnteringSet(*disc, m_menusOfTitleSet)) {
            m_rootMenuPending = true;
            m_refusalSince = now;
            return {.retry = {Call::Kind::Title, title}, .told = std::nullopt};
        }
    }
    m_titleMenuPending = false;
    m_rootMenuPending = false;
    return {.retry = {}, .told = std::exchange(m_refusal, std::nullopt)};
}

void MenuJumps::cancel()
{
    m_titleMenuPending = false;
    m_rootMenuPending = false;
    m_rootMenuByTitle = false;
}

void MenuJumps::expectRefusal(EngineProtocol::Refusal refusal, qint64 now)
{
    m_refusal = refusal;
    m_refusalSince = now;
}
