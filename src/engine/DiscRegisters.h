#pragma once

#include <optional>

// The registers of the disc libVLC plays, read and set through libdvdnav's
// own handle of it: libVLC 3 offers no angles. The engine's program defines
// libdvdnav's open and close functions itself (its link exports them, as for
// ManagerMenuTitle), which hand on to libdvdnav's and keep the handle of the
// disc open meanwhile. libdvdnav locks its machine for each call, so that the
// engine's thread may ask while libVLC's reads.
namespace DiscRegisters {

struct Angles {
    int current = 1; // from 1
    int count = 1;   // the title's; 1 outside titles and where it has none
};

// The angle register and the title's angles; nothing while no disc is open.
[[nodiscard]] std::optional<Angles> angles();
// Sets the angle register (from 1); false where the title has no such
// angle or no disc is open. The disc shows it from its next angle block on.
bool setAngle(int angle);

} // namespace DiscRegisters
