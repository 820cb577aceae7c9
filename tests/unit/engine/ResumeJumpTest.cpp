#include "QtPrinters.h"

#include "engine/ResumeJump.h"

#include <gtest/gtest.h>

namespace {

using Call = ResumeJump::Call;
using Kind = Call::Kind;

TEST(ResumeJump, AsksThePlacesTitleAtEachTitleTheDiscEntersThenItsTimeAsItBegins)
{
    ResumeJump jump;
    EXPECT_EQ(jump.titleBegan(0), Call{});
    jump.ask(2, 754000);
    // A first play's title, then the menu it leads to: the title is asked again.
    EXPECT_EQ(jump.titleBegan(3), (Call{.kind = Kind::Title, .title = 2}));
    EXPECT_EQ(jump.timeTold(3), Call{});
    EXPECT_EQ(jump.titleBegan(0), (Call{.kind = Kind::Title, .title = 2}));
    // The time as the title begins, before its first picture.
    EXPECT_EQ(jump.titleBegan(2), (Call{.kind = Kind::Time, .title = 2, .ms = 754000}));
    EXPECT_FALSE(jump.pending());
    EXPECT_EQ(jump.timeTold(2), Call{});

    // Asked while the place's title plays already: at its next time.
    jump.ask(2, 5000);
    EXPECT_EQ(jump.timeTold(1), Call{});
    EXPECT_EQ(jump.timeTold(2), (Call{.kind = Kind::Time, .title = 2, .ms = 5000}));
}

TEST(ResumeJump, ATitleWithAnglesIsSoughtOnlyOnceItPlays)
{
    ResumeJump jump;
    jump.ask(1, 8450, ResumeJump::Seek::OnceItPlays);
    EXPECT_EQ(jump.titleBegan(0), (Call{.kind = Kind::Title, .title = 1}));
    // Not as it begins: libVLC has read nothing of it yet.
    EXPECT_EQ(jump.titleBegan(1), Call{});
    EXPECT_TRUE(jump.pending());
    EXPECT_EQ(jump.timeTold(0), Call{});
    EXPECT_EQ(jump.timeTold(1), (Call{.kind = Kind::Time, .title = 1, .ms = 8450}));
    EXPECT_FALSE(jump.pending());
}

TEST(ResumeJump, ADiscThatWillNotGoThereOrTheViewerEndsTheWay)
{
    ResumeJump refusing;
    refusing.ask(1, 5000);
    for (int tried = 0; tried < ResumeJump::kMostTries; ++tried)
        EXPECT_EQ(refusing.titleBegan(tried % 2 ? 0 : 3).kind, Kind::Title) << tried;
    EXPECT_EQ(refusing.titleBegan(0), Call{});
    EXPECT_FALSE(refusing.pending());

    ResumeJump overruled;
    overruled.ask(1, 5000);
    overruled.cancel();
    EXPECT_EQ(overruled.titleBegan(0), Call{});
    EXPECT_EQ(overruled.timeTold(1), Call{});
}

} // namespace
