#include "engine/LandingClock.h"

#include "engine/PlaybackClock.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace {

constexpr int64_t kClockMask = (int64_t{1} << 33) - 1;
// Time for the decoder to have the first picture ready, and a frame at 25
// frames a second.
constexpr int64_t kDecodeMarginMs = 40;
// How long a chapter asked for waits for its hop.
constexpr int64_t kLandingAskedForMs = 3000;
// What libVLC reads of a landing before its clock starts is the shift more
// than otherwise: no more than a second of the disc, more than any disc's
// multiplex holds its pictures ahead.
constexpr int64_t kMaxShiftMs = 1000;

std::atomic<int64_t> g_landingAskedAt{0};
std::atomic<bool> g_landingHeld{false};

// Whether clock a comes before clock b, across the clock's wrap: a clock
// more than half the range after another is before it.
bool before(int64_t a, int64_t b)
{
    const int64_t ahead = (b - a) & kClockMask;
    return ahead != 0 && ahead <= kClockMask / 2;
}

bool isPackHeader(const uint8_t *block)
{
    // MPEG-2 pack start code, then '01' before the clock.
    return block[0] == 0 && block[1] == 0 && block[2] == 1 && block[3] == 0xba && (block[4] & 0xc0) == 0x40;
}

} // namespace

std::optional<int64_t> LandingClock::packClock(const uint8_t *block)
{
    if (!isPackHeader(block))
        return std::nullopt;
    return (int64_t{(block[4] >> 3) & 7} << 30) | (int64_t{block[4] & 3} << 28) | (int64_t{block[5]} << 20)
           | (int64_t{block[6] >> 3} << 15) | (int64_t{block[6] & 3} << 13) | (int64_t{block[7]} << 5)
           | (block[8] >> 3);
}

void LandingClock::setPackClock(uint8_t *block, int64_t ticks)
{
    const int64_t clock = ticks & kClockMask;
    block[4] = static_cast<uint8_t>((block[4] & 0xc4) | (((clock >> 30) & 7) << 3) | ((clock >> 28) & 3));
    block[5] = static_cast<uint8_t>(clock >> 20);
    block[6] = static_cast<uint8_t>((block[6] & 0x04) | (((clock >> 15) & 0x1f) << 3) | ((clock >> 13) & 3));
    block[7] = static_cast<uint8_t>(clock >> 5);
    block[8] = static_cast<uint8_t>((block[8] & 0x07) | ((clock & 0x1f) << 3));
}

int64_t LandingClock::shiftFor(int64_t packClock, int64_t firstPicture, int64_t maxShift)
{
    // Across the clock's wrap the picture is still after the pack; a
    // picture more than half the clock's range after it is before it.
    int64_t lead = (firstPicture - packClock) & kClockMask;
    if (lead > kClockMask / 2)
        lead -= kClockMask + 1;
    return std::clamp<int64_t>(lead - kDecodeMarginMs * kTicksPerMs, 0, maxShift);
}

void LandingClock::landingAsked()
{
    g_landingAskedAt = PlaybackClock::wallNow();
}

bool LandingClock::landingHeld()
{
    return g_landingHeld;
}

void LandingClock::passed(Read read, uint8_t *block, bool own, std::optional<int64_t> firstPicture)
{
    switch (read) {
    case Read::Hop: {
        m_heldAt.reset();
        g_landingHeld = false;
        const int64_t askedAt = g_landingAskedAt.exchange(0);
        m_landing = askedAt != 0 && PlaybackClock::wallNow() - askedAt < kLandingAskedForMs;
        return;
    }
    case Read::Restart:
        m_heldAt.reset();
        g_landingHeld = false;
        m_landing = false;
        return;
    case Read::NavigationPack:
        if (std::exchange(m_landing, false)) {
            const std::optional<int64_t> clock = block ? packClock(block) : std::nullopt;
            if (own && clock && firstPicture) {
                if (const int64_t shift = shiftFor(*clock, *firstPicture, kMaxShiftMs * kTicksPerMs); shift > 0) {
                    m_heldAt = (*clock + shift) & kClockMask;
                    g_landingHeld = true;
                }
            }
        }
        break;
    case Read::Block:
        break;
    case Read::Other:
        return;
    }
    if (!m_heldAt || !block || !own)
        return;
    if (const std::optional<int64_t> clock = packClock(block)) {
        if (before(*clock, *m_heldAt))
            setPackClock(block, *m_heldAt);
        else
            m_heldAt.reset(); // the multiplex's own clock from here on
    }
}
