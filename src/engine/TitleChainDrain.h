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
// libVLC still holds. So the change is handed on only once libVLC has shown
// all of the title before. First libVLC is handed one more picture after the
// title's last: its parser hands on the title's last picture, which it keeps
// until the next one begins, and its MPEG video decoder, taking the new one
// for the next reference picture, gives up the one it keeps back to put the
// pictures in their order. The new picture is never shown (the restart drops
// it). Then libVLC is asked to wait until it holds nothing more (it answers
// with dvdnav_wait_skip), and after that until its output has drawn the last
// picture it took in, which it shows within a frame's time. Then the change
// itself, which it tells as the title's change. Before it reads any of
// the new title, the reader waits (a moment at most) until the engine has
// handled that change (titleHandled), so that the restart comes first; it is
// handed nothing meanwhile, and then reads on past what the engine asked.
// (The waits cannot be in libVLC's event itself: libVLC holds the lock of its
// events there, which the engine's own calls take.) A hop (a jump asked of
// the disc) or a new title set is no such step.
class TitleChainDrain
{
public:
    // What to hand libVLC instead of reading on, while the step is held back.
    std::optional<dvdnav_status_t> heldBack(uint8_t **buf, int32_t *event, int32_t *len);
    // libdvdnav handed self's event (anything but a block of picture and
    // sound) in buf; a step into a chained title is replaced by the picture
    // after the title's last.
    void eventRead(dvdnav_t *self, uint8_t **buf, int32_t *event, int32_t *len);
    // libVLC has shown all it held: true when the wait was this one's.
    bool waitSkipped();

    // On the engine's thread: a change of title is handled, or libVLC is to
    // stop; the reader reads on.
    static void titleHandled();
    // On the engine's thread: libVLC's output drew into the picture's window
    // at wall (PlaybackClock::wallNow).
    static void pictureDrawn(qint64 wall);

private:
    enum class Stage { None, Waiting, Showing, AwaitingEngine };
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
    quint64 m_drawnAtEmpty = 0;  // the output's drawings as libVLC held nothing more
    quint64 m_drawingsToLast = 1; // from then to its last picture
};
