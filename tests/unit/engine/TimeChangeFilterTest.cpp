#include "engine/TimeChangeFilter.h"

#include <gtest/gtest.h>

namespace {

// libVLC's times in the order they come: the engine's thread hears of a
// repeat only now and then, and of anything new at once.
TEST(TimeChangeFilter, PassesNewTimesAndRepeatsOnlyAfterAWhile)
{
    struct Row {
        const char *what;
        int media;
        int title;
        qint64 ms;
        qint64 wall;
        bool passes;
    };
    const Row rows[] = {
        {"the first time", 1, 1, 5000, 1000, true},
        {"the same again at once", 1, 1, 5000, 1003, false},
        {"the same just before the while", 1, 1, 5000, 1049, false},
        {"the same once the while has passed", 1, 1, 5000, 1050, true},
        {"a new time", 1, 1, 5500, 1051, true},
        {"a step back", 1, 1, 5480, 1052, true},
        {"the same time in another title", 1, 2, 5480, 1053, true},
        {"the same time of another disc", 2, 2, 5480, 1054, true},
        {"then repeated", 2, 2, 5480, 1060, false},
    };
    TimeChangeFilter filter;
    for (const Row &row : rows)
        EXPECT_EQ(filter.passes(row.media, row.title, row.ms, row.wall), row.passes) << row.what;
}

TEST(TimeChangeFilter, PassesTheFirstTimeAfterLibvlcDroppedWhatItHeld)
{
    TimeChangeFilter filter;
    ASSERT_TRUE(filter.passes(1, 1, 5000, 1000));
    filter.reset();
    // Where a jump landed is told at once, even where it is the time told last.
    EXPECT_TRUE(filter.passes(1, 1, 5000, 1010));
    EXPECT_FALSE(filter.passes(1, 1, 5000, 1020));
}

} // namespace
