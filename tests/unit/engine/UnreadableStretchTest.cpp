#include "engine/UnreadableStretch.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using Kind = UnreadableStretch::Step::Kind;

// A title as libdvdnav reads it: units of picture of a fixed size, a sector
// a millisecond, and a stretch that does not read. A seek lands on the start
// of the unit the target is in, and a seek forward within the unit being read
// goes on to the next unit, as libdvdnav's does.
struct Title {
    quint32 length = 20000;
    quint32 unit = 200;
    quint32 badFrom = 0;
    quint32 badTo = 0; // one past the stretch

    [[nodiscard]] bool reads(quint32 sector) const { return sector < badFrom || sector >= badTo; }
    [[nodiscard]] quint32 unitStart(quint32 sector) const { return sector / unit * unit; }
};

struct Outcome {
    std::optional<quint32> landedAt; // nothing: given up
    qint64 skippedMs = 0;
    int failedReads = 0;
};

// Plays the title from its start until it is past the stretch or gives up.
Outcome playThrough(const Title &title)
{
    UnreadableStretch stretch;
    Outcome outcome;
    quint32 at = title.badFrom;
    UnreadableStretch::Step step = stretch.failed(at, title.length, title.unitStart(at));
    ++outcome.failedReads;
    for (int guard = 0; guard < 1000; ++guard) {
        switch (step.kind) {
        case Kind::GiveUp:
            return outcome;
        case Kind::Land:
            outcome.landedAt = at;
            outcome.skippedMs = step.skippedMs;
            return outcome;
        case Kind::Seek: {
            EXPECT_LT(step.target, title.length);
            quint32 landing = title.unitStart(step.target);
            if (step.target > at && landing <= at)
                landing += title.unit;
            at = landing;
            if (title.reads(at)) {
                step = stretch.readable(at, at);
            } else {
                ++outcome.failedReads;
                step = stretch.failed(at, title.length, at);
            }
            break;
        }
        }
    }
    ADD_FAILURE() << "no end to the tries";
    return outcome;
}

} // namespace

TEST(UnreadableStretch, LandsNearTheFirstReadableUnitAfterTheStretchWithFewTries)
{
    struct Row {
        const char *what;
        Title title;
        quint32 firstReadableUnit;
        int mostFailedReads;
    };
    const Row rows[] = {
        // Within one unit: the next one plays.
        {"a few sectors", {.badFrom = 5050, .badTo = 5060}, 5200, 1},
        // Ten units, from the middle of one: a failed read for each doubling
        // of the leap and each halving back, not one for each unit.
        {"ten units", {.badFrom = 5050, .badTo = 7000}, 7000, 12},
        {"a unit's start", {.badFrom = 6000, .badTo = 6200}, 6200, 4},
        {"a long stretch", {.badFrom = 1000, .badTo = 15000}, 15000, 24},
    };
    for (const Row &row : rows) {
        const Outcome outcome = playThrough(row.title);
        ASSERT_TRUE(outcome.landedAt) << row.what;
        EXPECT_GE(*outcome.landedAt, row.firstReadableUnit) << row.what;
        EXPECT_LE(*outcome.landedAt, row.firstReadableUnit + UnreadableStretch::kClosenessSectors + row.title.unit)
            << row.what;
        EXPECT_TRUE(row.title.reads(*outcome.landedAt)) << row.what;
        // From the start of the unit where reading stopped to the landing.
        EXPECT_EQ(outcome.skippedMs, *outcome.landedAt - row.title.unitStart(row.title.badFrom)) << row.what;
        EXPECT_LE(outcome.failedReads, row.mostFailedReads) << row.what;
    }
}

TEST(UnreadableStretch, GivesUpWhenNothingFurtherOfTheTitleReads)
{
    const Outcome toTheEnd = playThrough({.badFrom = 12345, .badTo = 20000});
    EXPECT_FALSE(toTheEnd.landedAt);
    EXPECT_LE(toTheEnd.failedReads, 12);

    // A title whose last sector failed has nothing further to try.
    UnreadableStretch stretch;
    EXPECT_EQ(stretch.failed(19999, 20000, 0).kind, Kind::GiveUp);
    EXPECT_FALSE(stretch.active());
}

TEST(UnreadableStretch, GivesUpAfterTooManyFailedTriesAndForgetsAJumpedStretch)
{
    UnreadableStretch stretch;
    UnreadableStretch::Step step = stretch.failed(0, 0xffffffffu, 0);
    int tries = 1;
    while (step.kind == Kind::Seek) {
        step = stretch.failed(step.target, 0xffffffffu, 0);
        ++tries;
    }
    EXPECT_EQ(step.kind, Kind::GiveUp);
    EXPECT_EQ(tries, UnreadableStretch::kMostFailedTries + 1);

    // The viewer jumped away while the tries went on: what reads next is no
    // landing past a stretch of the last one's.
    ASSERT_EQ(stretch.failed(500, 20000, 500).kind, Kind::Seek);
    stretch.forget();
    EXPECT_FALSE(stretch.active());
    const UnreadableStretch::Step fresh = stretch.failed(9000, 20000, 9000);
    ASSERT_EQ(fresh.kind, Kind::Seek);
    EXPECT_GT(fresh.target, 9000u);
}
