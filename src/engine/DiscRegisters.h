#pragma once

#include "engine/DiscFacts.h"

#include <optional>

// The registers of the disc libVLC plays, read and set through libdvdnav's
// own handle of it: libVLC 3 offers no angles. The engine's program defines
// libdvdnav's open and close functions itself (its link exports them, as for
// ManagerMenuTitle), which hand on to libdvdnav's and keep the handle of the
// disc open meanwhile, and its time of the title, which libVLC reports as
// its own: libdvdnav counts angle 1's cell of an angle block into it while
// another angle's cell plays, and the program takes that cell's time off
// again (setOtherAngleCells). libdvdnav locks its machine for the whole of
// each call, a read of the disc included, which a scratched disc makes last
// seconds: the engine's thread never calls it. libVLC's reading thread notes
// the registers as it passes each event (readerMoved) and carries out the
// engine's asks before its next read (readerReading); the engine's thread
// reads and asks through those notes alone.
struct dvdnav_s;

namespace DiscRegisters {

struct Angles {
    int current = 1; // from 1
    int count = 1;   // the title's; 1 outside titles and where it has none
};

// The stream registers as libdvdnav tells them in a title: the audio stream
// and the angle. Compared with themselves only: libVLC plays the audio of its
// own choosing and writes no register, so that a register set since tells
// that the disc's program (a button of its menu) has chosen. The subtitle
// register is left out: libVLC's choice of subtitles moves it.
struct Streams {
    int audio = -1;
    int angle = 1;

    friend bool operator==(const Streams &, const Streams &) = default;
};
[[nodiscard]] std::optional<Streams> streams();

// Where the reader is: the title (0 in the menus) and its chapter, from 1.
struct Place {
    int title = 0;
    int chapter = 0;
};
// As the reader passed its last event; nothing while no disc is open.
[[nodiscard]] std::optional<Place> place();

// The angle register and the title's angles; nothing while no disc is open.
[[nodiscard]] std::optional<Angles> angles();
// Asks for the angle register (from 1), set by the reader before its next
// read and told by angles() from now on; false where the title has no such
// angle or no disc is open. The disc shows it from its next angle block on.
bool setAngle(int angle);

// On libVLC's reading thread, before it reads from self: sets what the
// engine asked for.
void readerReading(dvdnav_s *self);
// On libVLC's reading thread, as self hands libVLC an event other than a
// block of picture and sound: notes the registers.
void readerMoved(dvdnav_s *self);
// The cells of other angles than the first in the title that plays; none
// outside titles.
void setOtherAngleCells(QList<OtherAngleCell> cells);

} // namespace DiscRegisters
