#include "engine/MenuJumps.h"

#include <gtest/gtest.h>

#include <ostream>

using Call = MenuJumps::Call;
using Kind = MenuJumps::Call::Kind;
using EngineProtocol::Refusal;

inline void PrintTo(const Call &call, std::ostream *out)
{
    static const char *const kinds[] = {"None", "Title", "Chapter", "ReopenAtTitleMenu"};
    *out << kinds[static_cast<int>(call.kind)] << ' ' << call.number;
}

namespace {

// A disc with a title menu; title 1 in a title set with menus of its own,
// titles 2 and 3 in one without.
DiscInfo disc()
{
    DiscInfo info;
    info.hasTitleMenu = true;
    info.titles = {{.chapters = 4, .titleSet = 1}, {.chapters = 2, .titleSet = 2}, {.chapters = 2, .titleSet = 2}};
    info.titleSets = {{.hasRootMenu = true}, {.hasRootMenu = false}};
    return info;
}

const Call kMenus{Kind::Title, 0};
const Call kTitleMenuCall{Kind::Chapter, 2};
const Call kNothing{};

TEST(MenuJumps, ReachesTheTitleMenuFromWhereverTheDiscIs)
{
    struct Row {
        const char *what;
        bool discHasTitleMenu;
        int title;
        Call asked;
        Call onceInTheMenus; // as title 0 begins
    };
    const Row rows[] = {
        {"in the menus: a menu call", true, 0, kTitleMenuCall, kNothing},
        {"in a title: the menus first, then the call", true, 1, kMenus, kTitleMenuCall},
        {"in a title set without menus: the disc opened again", true, 2, {Kind::ReopenAtTitleMenu, 0}, kNothing},
        {"a disc without a title menu", false, 1, kNothing, kNothing},
    };
    for (const Row &row : rows) {
        DiscInfo info = disc();
        info.hasTitleMenu = row.discHasTitleMenu;
        MenuJumps jumps;
        EXPECT_EQ(jumps.titleMenu(info, row.title, 0), row.asked) << row.what;
        EXPECT_EQ(jumps.titleBegan(0), row.onceInTheMenus) << row.what;
        // The call is made once.
        EXPECT_EQ(jumps.titleBegan(0), kNothing) << row.what;
    }
}

TEST(MenuJumps, ARootMenuRefusedBeforeAnyTitleSetIsReachedByOpeningTheDiscAgainStraightIntoItsMenus)
{
    DiscInfo info = disc();
    // Title 1 in title set 2: the set libVLC has once it opens into the menus.
    info.titles[0].titleSet = 2;
    MenuJumps jumps;
    // In the manager's menus, before any title set.
    EXPECT_EQ(jumps.rootMenu(0, 0, 1000), kMenus);
    const MenuJumps::Answer reopen = jumps.refused(&info, 1500);
    EXPECT_EQ(reopen.retry, (Call{Kind::ReopenAtTitleMenu, 0}));
    EXPECT_FALSE(reopen.told.has_value());
    // Opened again: the root menu's call as the menus begin, once.
    jumps.mediaStarting();
    EXPECT_EQ(jumps.titleBegan(0), kMenus);
    EXPECT_EQ(jumps.menusOfTitleSet(), 2);
    EXPECT_EQ(jumps.titleBegan(0), kNothing);
    // Refused there too, within the window from the reopening (no longer
    // from the command): told, once.
    const MenuJumps::Answer refusedAgain = jumps.refused(&info, 1500 + MenuJumps::kRefusalWindowMs);
    EXPECT_EQ(refusedAgain.retry, kNothing);
    EXPECT_EQ(refusedAgain.told, Refusal::RootMenu);
    EXPECT_FALSE(jumps.refused(&info, 4600).told.has_value());
}

TEST(MenuJumps, ARootMenuRefusedInTheMenusOfATitleSetEnteredBeforeIsTold)
{
    // libdvdnav calls the root menu of the title set it entered last: where
    // it refuses, that set has none, and another way to it finds none either.
    const DiscInfo info = disc();
    MenuJumps jumps;
    EXPECT_EQ(jumps.rootMenu(0, 2, 1000), kMenus);
    EXPECT_EQ(jumps.menusOfTitleSet(), 2);
    const MenuJumps::Answer answer = jumps.refused(&info, 1500);
    EXPECT_EQ(answer.retry, kNothing);
    EXPECT_EQ(answer.told, Refusal::RootMenu);
}

TEST(MenuJumps, ARootMenuRefusedFromATitleIsTold)
{
    const DiscInfo info = disc();
    MenuJumps jumps;
    EXPECT_EQ(jumps.rootMenu(1, 1, 0), kMenus);
    const MenuJumps::Answer answer = jumps.refused(&info, 10);
    EXPECT_EQ(answer.retry, kNothing);
    EXPECT_EQ(answer.told, Refusal::RootMenu);
}

TEST(MenuJumps, ARefusalAnswersTheLastJumpWithinItsWindowOnly)
{
    const DiscInfo info = disc();
    MenuJumps jumps;
    // None asked: nothing to tell.
    EXPECT_FALSE(jumps.refused(&info, 0).told.has_value());
    jumps.chapterAsked(1000);
    EXPECT_FALSE(jumps.refused(&info, 1000 + MenuJumps::kRefusalWindowMs + 1).told.has_value());
    jumps.chapterAsked(10000);
    EXPECT_EQ(jumps.refused(&info, 10000 + MenuJumps::kRefusalWindowMs).told, Refusal::Chapter);
    // The last jump asked is the one answered.
    jumps.chapterAsked(20000);
    (void)jumps.titleMenu(info, 0, 20100);
    EXPECT_EQ(jumps.refused(&info, 20200).told, Refusal::TitleMenu);
}

TEST(MenuJumps, ARefusalOrAStopDropsTheCallsWaitingForATitle)
{
    const DiscInfo info = disc();
    {
        MenuJumps jumps;
        ASSERT_EQ(jumps.titleMenu(info, 1, 0), kMenus);
        EXPECT_EQ(jumps.refused(&info, 10).told, Refusal::TitleMenu);
        EXPECT_EQ(jumps.titleBegan(0), kNothing);
    }
    {
        MenuJumps jumps;
        ASSERT_EQ(jumps.titleMenu(info, 1, 0), kMenus);
        jumps.cancel();
        EXPECT_EQ(jumps.titleBegan(0), kNothing);
    }
    {
        MenuJumps jumps;
        (void)jumps.rootMenu(0, 0, 0);
        ASSERT_EQ(jumps.refused(&info, 10).retry, (Call{Kind::ReopenAtTitleMenu, 0}));
        jumps.cancel();
        EXPECT_EQ(jumps.titleBegan(0), kNothing);
    }
}

} // namespace
