#pragma once

#include <dvdnav/dvdnav.h>

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

// On libVLC's reading thread, the disc's own step from one title into
// another of the same title set (a post command chaining them, as "Play All"
// does), which libVLC reads on with the clock of the title before. The engine
// plays such a title again from its start (VlcEngine), which drops what
// libVLC still holds: the title before's last half second. So the change is
// handed on only once libVLC holds nothing more: first a still frame, at
// which libVLC ends the picture sequence and its video decoder gives up the
// pictures it keeps back, then waits until libVLC has shown everything (it
// answers with dvdnav_wait_skip), and then the change itself, which it tells
// as the title's change. Before it reads any of the new title, the reader
// waits (a moment at most) until the engine has handled that change
// (titleHandled), so that the restart comes first; it is handed nothing
// meanwhile, and then reads on past what the engine asked. (The wait cannot
// be in libVLC's event itself: libVLC holds the lock of its events there,
// which the engine's own calls take.) A hop (a jump asked of the disc) or a
// new title set is no such step.
class TitleChainDrain
{
public:
    // What to hand libVLC instead of reading on, while the step is held back.
    std::optional<dvdnav_status_t> heldBack(uint8_t **buf, int32_t *event, int32_t *len);
    // libdvdnav handed self's event (anything but a block of picture and
    // sound) in buf; a step into a chained title is replaced by a still frame.
    void eventRead(dvdnav_t *self, uint8_t **buf, int32_t *event, int32_t *len);
    // libVLC has shown all it held: true when the wait was this one's.
    bool waitSkipped();

    // On the engine's thread: a change of title is handled, or libVLC is to
    // stop; the reader reads on.
    static void titleHandled();

private:
    enum class Stage { None, Waiting, Handing, AwaitingEngine };
    // Holds the event back and has libVLC wait instead.
    void holdBack(uint8_t **buf, int32_t *event, int32_t *len, bool engineAnswers);
    Stage m_stage = Stage::None;
    int m_lastTitle = -1;
    bool m_jumped = false; // a hop or a new title set since the last cell
    std::array<uint8_t, std::max(sizeof(dvdnav_cell_change_event_t), sizeof(dvdnav_vts_change_event_t))> m_change{};
    int32_t m_changeEvent = 0;
    int32_t m_changeLength = 0;
    bool m_engineAnswers = false; // the engine restarts the title changed into
    quint64 m_handledBefore = 0; // titleHandled's count as the change was handed
};
