#pragma once

#include <cstdint>
#include <optional>

// A chapter skip's first picture as soon as it is decoded, and the chapter
// playing on from there at once.
//
// After a jump libVLC 3 starts its clock at the time of the first pack it
// reads (the multiplex's system clock reference) and shows each picture at its
// own time on that clock. A disc's multiplex delivers a unit's first picture
// ahead of that time by what the decoder's buffer holds: a third of a second
// on a disc of 6 Mbit/s, three quarters on one of 1.5 Mbit/s. That much the
// skip waited, with the last chapter's picture on the screen. Where the
// engine asked for the chapter, the reader starts the clock at the chapter's
// first picture, less a frame for decoding: the landing's packs are told to
// be of that moment until the multiplex's own clock passes it. Audio meant for
// before that picture is dropped as late.
//
// Only the start of the clock moves: libVLC goes by its first pack for when
// to show every picture, and by the later packs for how far it reads ahead of
// its clock (its disc cache). Had every pack been moved, libVLC would read
// that much less ahead and the pictures and sound after the first would come
// too late wherever the lead is larger than its cache; held at the first
// picture's moment, the packs after it only make libVLC read that much more
// of the disc before it starts its clock, and then read ahead as it always
// does.
//
// The packs are moved in libVLC's own block, the buffer it hands to libdvdnav.
// A block from libdvdnav's read-ahead cache is not written to (the cache would
// keep it, moved, for a second read): a landing read from the cache keeps
// libVLC's clock as it is.
class LandingClock
{
public:
    // libVLC's clock in 90 kHz ticks.
    static constexpr int64_t kTicksPerMs = 90;

    // The system clock reference of the MPEG-2 pack that begins block, if one does.
    [[nodiscard]] static std::optional<int64_t> packClock(const uint8_t *block);
    // Sets it, leaving the pack header's markers and extension as they are.
    static void setPackClock(uint8_t *block, int64_t ticks);
    // How far a landing's clock moves: the lead of its unit's first picture
    // (firstPicture, from the navigation pack) over the pack's clock, less a
    // frame, within 0 and maxShift.
    [[nodiscard]] static int64_t shiftFor(int64_t packClock, int64_t firstPicture, int64_t maxShift);

    // The engine asks for a chapter: the next hop the reader sees, within a
    // few seconds, lands there. Any thread.
    static void landingAsked();
    // Whether the reader held the clock of its last landing. Any thread.
    [[nodiscard]] static bool landingHeld();

    // What the reader read, in its order: the blocks pass through here.
    enum class Read {
        Hop,            // libdvdnav jumped: libVLC starts its clock anew
        Restart,        // libVLC starts its clock anew (a wait, a new title set, a stop)
        NavigationPack, // a unit's navigation pack, as a block
        Block,          // any other block of the stream
        Other,          // an event that leaves the clock as it is
    };
    // block: the block read (null for events); own: whether it is libVLC's
    // own buffer; firstPicture: the unit's first picture, at a navigation pack.
    void passed(Read read, uint8_t *block, bool own, std::optional<int64_t> firstPicture);
    // The clock the landing's packs are held at, until the multiplex's own
    // passes it.
    [[nodiscard]] std::optional<int64_t> heldAt() const { return m_heldAt; }

private:
    bool m_landing = false;
    std::optional<int64_t> m_heldAt;
};
