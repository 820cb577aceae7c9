#pragma once

#include <QtGlobal>

// How long the threads of this process have waited for a processor while they
// had work, in all (the kernel's run-queue waits, /proc/self/task/*/schedstat):
// what a loaded machine costs the engine, told apart from the engine's own
// waiting for a disc or for libVLC, which it does asleep.
namespace ProcessorWait {

// Milliseconds so far, summed over the threads now running; 0 where the kernel
// does not tell.
[[nodiscard]] qint64 soFarMs();

} // namespace ProcessorWait
