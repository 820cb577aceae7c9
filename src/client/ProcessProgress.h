#pragma once

#include <QtGlobal>

#include <optional>

// Whether a process is getting on with something, as the kernel tells it
// (/proc): the processor time all its threads have used so far, and whether
// any of them is running, waiting for a processor, or waiting for a device
// (a slow drive). A process that is stuck for good waits on itself: it uses
// no time and none of its threads is either.
struct ProcessProgress {
    qint64 cpuMs = 0;
    bool anyThreadBusy = false;

    // Nothing when the process has gone or its files cannot be read.
    [[nodiscard]] static std::optional<ProcessProgress> of(qint64 processId);
    // Whether the process got on between an earlier look and this one.
    [[nodiscard]] bool gotOnSince(const ProcessProgress &earlier) const;

    // Less processor time than this between two looks a second apart is a
    // timer waking a waiting thread, not work.
    static constexpr qint64 kWorkMs = 20;
};
