#include "engine/LandingClock.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

constexpr int64_t kMs = LandingClock::kTicksPerMs;
constexpr int64_t kWide = 1000 * kMs; // no limit that the cases reach

// A block that begins with an MPEG-2 pack header holding clock, with the
// extension and the mux rate that a disc's pack carries.
std::array<uint8_t, 2048> pack(int64_t clock)
{
    std::array<uint8_t, 2048> block{};
    block[0] = 0;
    block[1] = 0;
    block[2] = 1;
    block[3] = 0xba;
    block[4] = static_cast<uint8_t>(0x44 | (((clock >> 30) & 7) << 3) | ((clock >> 28) & 3));
    block[5] = static_cast<uint8_t>(clock >> 20);
    block[6] = static_cast<uint8_t>(0x04 | (((clock >> 15) & 0x1f) << 3) | ((clock >> 13) & 3));
    block[7] = static_cast<uint8_t>(clock >> 5);
    block[8] = static_cast<uint8_t>(0x04 | ((clock & 0x1f) << 3) | 0x01); // extension's top bits: 01
    block[9] = 0x2b;                                                      // extension's low bits, marker
    block[10] = 0x01;                                                     // mux rate
    block[11] = 0x89;
    block[12] = 0xc3;
    block[13] = 0xf8;
    return block;
}

TEST(LandingClock, ReadsAndMovesAPacksClockKeepingItsMarkers)
{
    for (const int64_t clock : {int64_t{0}, int64_t{916'346}, int64_t{946'980}, (int64_t{1} << 33) - 1}) {
        std::array<uint8_t, 2048> block = pack(clock);
        ASSERT_EQ(LandingClock::packClock(block.data()), clock);
        const std::array<uint8_t, 2048> before = block;
        LandingClock::setPackClock(block.data(), clock + 33'300);
        EXPECT_EQ(LandingClock::packClock(block.data()), (clock + 33'300) & ((int64_t{1} << 33) - 1));
        // The markers, the extension and the rest are as they were.
        EXPECT_EQ(block[4] & 0xc4, before[4] & 0xc4);
        EXPECT_EQ(block[6] & 0x04, before[6] & 0x04);
        EXPECT_EQ(block[8] & 0x07, before[8] & 0x07);
        EXPECT_TRUE(std::equal(block.begin() + 9, block.end(), before.begin() + 9));
    }
    // Not a pack: a PES packet, and an MPEG-1 pack.
    std::array<uint8_t, 2048> other = pack(1000);
    other[3] = 0xe0;
    EXPECT_FALSE(LandingClock::packClock(other.data()));
    other = pack(1000);
    other[4] = 0x21;
    EXPECT_FALSE(LandingClock::packClock(other.data()));
}

TEST(LandingClock, ShiftsByTheFirstPicturesLeadLessAFrameWithinItsLimit)
{
    // The bench disc's chapter 2: its first picture 373 ms after its pack.
    EXPECT_EQ(LandingClock::shiftFor(916'497, 950'040, kWide), 33'543 - 40 * kMs);
    // Less than a frame's lead: nothing to take.
    EXPECT_EQ(LandingClock::shiftFor(1000, 1000 + 30 * kMs, kWide), 0);
    EXPECT_EQ(LandingClock::shiftFor(1000, 500, kWide), 0);
    // No further than the limit.
    EXPECT_EQ(LandingClock::shiftFor(1000, 1000 + 2000 * kMs, 900 * kMs), 900 * kMs);
    // Across the clock's wrap.
    EXPECT_EQ(LandingClock::shiftFor((int64_t{1} << 33) - 100 * kMs, 200 * kMs, kWide), 260 * kMs);
}

// The stream after a chapter asked for: from the landing's navigation pack
// on, the packs are held at its first picture's moment (less a frame) until
// the multiplex's own clock passes it; from there they are the disc's.
TEST(LandingClock, HoldsTheLandingsPacksAtItsFirstPictureUntilTheDiscsClockPassesIt)
{
    using Read = LandingClock::Read;
    constexpr int64_t kWrap = int64_t{1} << 33;
    struct Pack {
        Read read;
        int64_t clock;
        int64_t firstPicture; // at a navigation pack
        int64_t expected;
    };
    struct Case {
        const char *name;
        std::vector<Pack> packs;
    };
    const Case cases[] = {
        {"a low-rate disc: the first picture 740 ms after its pack",
         {{Read::NavigationPack, 900'000, 900'000 + 740 * kMs, 900'000 + 700 * kMs},
          {Read::Block, 901'000, 0, 900'000 + 700 * kMs},
          // The next unit's navigation pack, before the first picture's moment.
          {Read::NavigationPack, 900'000 + 500 * kMs, 900'000 + 1240 * kMs, 900'000 + 700 * kMs},
          {Read::Block, 900'000 + 699 * kMs, 0, 900'000 + 700 * kMs},
          // Past it: the disc's own clock, and so on after it.
          {Read::Block, 900'000 + 701 * kMs, 0, 900'000 + 701 * kMs},
          {Read::Block, 900'000 + 702 * kMs, 0, 900'000 + 702 * kMs},
          {Read::NavigationPack, 900'000 + 1000 * kMs, 900'000 + 1740 * kMs, 900'000 + 1000 * kMs}}},
        {"across the clock's wrap",
         {{Read::NavigationPack, kWrap - 100 * kMs, 200 * kMs, 160 * kMs},
          {Read::Block, kWrap - 50 * kMs, 0, 160 * kMs},
          {Read::Block, 10 * kMs, 0, 160 * kMs},
          {Read::Block, 170 * kMs, 0, 170 * kMs}}},
        {"a lead of less than a frame: nothing held",
         {{Read::NavigationPack, 900'000, 900'000 + 30 * kMs, 900'000},
          {Read::Block, 900'500, 0, 900'500}}},
    };
    for (const Case &testCase : cases) {
        SCOPED_TRACE(testCase.name);
        LandingClock clock;
        LandingClock::landingAsked();
        clock.passed(Read::Hop, nullptr, true, std::nullopt);
        clock.passed(Read::Other, nullptr, true, std::nullopt);
        for (const Pack &packed : testCase.packs) {
            std::array<uint8_t, 2048> block = pack(packed.clock);
            clock.passed(packed.read, block.data(), true,
                         packed.read == Read::NavigationPack ? std::optional<int64_t>{packed.firstPicture} : std::nullopt);
            EXPECT_EQ(LandingClock::packClock(block.data()), packed.expected) << packed.clock;
        }
    }
}

TEST(LandingClock, MovesNothingWithoutAChapterAsked)
{
    using Read = LandingClock::Read;
    LandingClock clock;
    std::array<uint8_t, 2048> before = pack(10'000);
    clock.passed(Read::Block, before.data(), true, std::nullopt);
    EXPECT_EQ(LandingClock::packClock(before.data()), 10'000) << "no chapter asked: nothing moves";

    // A hop the engine did not ask for, after one it did: the clock as the disc has it.
    LandingClock::landingAsked();
    clock.passed(Read::Hop, nullptr, true, std::nullopt);
    std::array<uint8_t, 2048> landing = pack(900'000);
    clock.passed(Read::NavigationPack, landing.data(), true, 900'000 + 200 * kMs);
    ASSERT_EQ(LandingClock::packClock(landing.data()), 900'000 + 160 * kMs);
    EXPECT_TRUE(LandingClock::landingHeld());
    clock.passed(Read::Hop, nullptr, true, std::nullopt);
    std::array<uint8_t, 2048> after = pack(2'000'000);
    clock.passed(Read::NavigationPack, after.data(), true, 2'000'000 + 200 * kMs);
    EXPECT_EQ(LandingClock::packClock(after.data()), 2'000'000);
    EXPECT_FALSE(clock.heldAt());
    EXPECT_FALSE(LandingClock::landingHeld());
}

TEST(LandingClock, LeavesTheClockWhereTheLandingIsNotLibvlcsOwnBlockOrTheClockStartsAnew)
{
    using Read = LandingClock::Read;
    LandingClock clock;
    // From libdvdnav's cache: not written to.
    LandingClock::landingAsked();
    clock.passed(Read::Hop, nullptr, true, std::nullopt);
    std::array<uint8_t, 2048> cached = pack(900'000);
    clock.passed(Read::NavigationPack, cached.data(), false, 900'000 + 200 * kMs);
    EXPECT_EQ(LandingClock::packClock(cached.data()), 900'000);
    EXPECT_FALSE(clock.heldAt());
    EXPECT_FALSE(LandingClock::landingHeld());

    // Moved, then libVLC's clock starts anew (its wait past a stretch that
    // does not read): the packs after it are the disc's.
    LandingClock::landingAsked();
    clock.passed(Read::Hop, nullptr, true, std::nullopt);
    std::array<uint8_t, 2048> landing = pack(900'000);
    clock.passed(Read::NavigationPack, landing.data(), true, 900'000 + 200 * kMs);
    ASSERT_EQ(clock.heldAt(), 900'000 + 160 * kMs);
    clock.passed(Read::Restart, nullptr, true, std::nullopt);
    EXPECT_FALSE(LandingClock::landingHeld());
    std::array<uint8_t, 2048> block = pack(905'000);
    clock.passed(Read::Block, block.data(), true, std::nullopt);
    EXPECT_EQ(LandingClock::packClock(block.data()), 905'000);
}

} // namespace
