#pragma once

#include <QtGlobal>

#include <optional>

// libVLC tells its time hundreds of times a second while a DVD plays, most of
// them the value it told last: only a time that differs from the last one
// handed on, or the same one again a while later, is worth waking the
// engine's thread for. The first time of another disc or title, and the first
// after libVLC dropped what it held, always pass.
class TimeChangeFilter
{
public:
    static constexpr qint64 kRepeatAfterMs = 50;

    // Whether libVLC's time ms in the title of the disc opened media-th,
    // told at wall, is handed on.
    [[nodiscard]] bool passes(int media, int title, qint64 ms, qint64 wall);
    // libVLC dropped what it held.
    void reset();

private:
    struct Told {
        int media = 0;
        int title = 0;
        qint64 ms = 0;
        qint64 wall = 0;
    };
    std::optional<Told> m_last;
};
