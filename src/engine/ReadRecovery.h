#pragma once

#include <QtGlobal>

#include <functional>

// A scratched disc plays on. libVLC 3's DVD module ends playback at the first
// block libdvdnav cannot read (libdvdread does not retry, libdvdnav answers
// with an error, and libVLC takes that for the end). The engine's program
// defines libdvdnav's dvdnav_get_next_cache_block itself (its link exports
// it, as for ManagerMenuTitle): where libdvdnav's own fails to read within a
// title, it tries further ahead (UnreadableStretch), plays on from the first
// point past the stretch that reads, and says how much of the title it passed
// over; only when nothing further of the title reads does libVLC get the
// error. The tries run on libVLC's reading thread, which a slow drive holds;
// the engine's thread never waits on them. Once past, libVLC is asked to wait
// (libdvdnav's DVDNAV_WAIT, answered in dvdnav_wait_skip) until it has played
// out what it read before the stretch, then reads on with its clock anew; a
// hop would have dropped that picture. It also turns libdvdnav's read-ahead
// off: that cache hands out blocks it failed to read as if they were read.
namespace ReadRecovery {

// Whether libVLC's DVD module in this process reads through the engine's
// answer: false in a program that does not export it.
[[nodiscard]] bool answered();

// Who hears of the stretches, on libVLC's reading thread; set and cleared on
// the engine's thread while no disc plays.
struct Listener {
    // Reading stopped at a stretch it cannot read: the picture read goes as
    // far as readThroughMs of the title.
    std::function<void(qint64 readThroughMs)> stopped;
    // Playback goes on past the stretch at landingMs of the title, having
    // passed over skippedMs of it, once libVLC has played out what it read
    // before.
    std::function<void(qint64 skippedMs, qint64 landingMs)> skipped;
};
void setListener(Listener listener);

// Whether the reader is getting past a stretch it cannot read just now: its
// tries move libVLC's time, which is no time of the picture's then.
[[nodiscard]] bool skipping();

} // namespace ReadRecovery
