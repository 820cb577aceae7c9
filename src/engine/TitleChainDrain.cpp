#include "engine/TitleChainDrain.h"

#include "engine/PlaybackClock.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace {

// The engine's answers to changes of title, counted.
std::mutex handledLock;
std::condition_variable handledChanged;
quint64 titlesHandled = 0;
// When libVLC's output drew into the picture's window (PlaybackClock::wallNow),
// the last time and the time before, and how often.
qint64 lastDrawn = 0;
qint64 drawnBefore = 0;
quint64 drawings = 0;

quint64 handledSoFar()
{
    const std::lock_guard lock(handledLock);
    return titlesHandled;
}

// Long enough for a busy engine; a stop lets the reader go at once.
constexpr std::chrono::milliseconds kLongestEngineWait{1000};
// The output draws its picture again within 80 ms where nothing new comes:
// past this, with no drawing seen, nothing is watched.
constexpr std::chrono::milliseconds kLongestShowWait{250};

// The video packet handed to libVLC after a title's last picture: a
// reference picture of one slice. libVLC's parser hands on each piece of the
// stream at the start code after it, and a picture once a piece of another
// begins: so another picture's start code follows, and a sequence end after
// it. (A sequence end right after the slice would have libVLC's decoder give
// up the new picture itself where it held nothing more.)
constexpr std::array<uint8_t, 57> kClosingPictures = {
    // A video packet of 51 bytes after its length, with no time stamp.
    0x00, 0x00, 0x01, 0xE0, 0x00, 0x33, 0x80, 0x00, 0x00,
    // Picture header: temporal reference 0, coding type P, no VBV delay,
    // forward f_code 7 (as MPEG-2 has it).
    0x00, 0x00, 0x01, 0x00, 0x00, 0x17, 0xFF, 0xFB, 0x80,
    // Picture coding extension: forward f_codes 1, no backward ones, a
    // progressive frame picture, predicted frame by frame.
    0x00, 0x00, 0x01, 0xB5, 0x81, 0x1F, 0xF3, 0x41, 0x80,
    // A slice of the first row: quantiser 1, its first macroblock moved by
    // nothing and not coded (the decoder fills in the rest), then zeros, as
    // libavcodec takes no picture of under 33 bytes.
    0x00, 0x00, 0x01, 0x01, 0x0A, 0x70,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    // The next picture's start, and the sequence's end.
    0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0xB7};

} // namespace

void TitleChainDrain::titleHandled()
{
    {
        const std::lock_guard lock(handledLock);
        ++titlesHandled;
    }
    handledChanged.notify_all();
}

void TitleChainDrain::pictureDrawn(qint64 wall)
{
    {
        const std::lock_guard lock(handledLock);
        drawnBefore = lastDrawn;
        lastDrawn = wall;
        ++drawings;
    }
    handledChanged.notify_all();
}

std::optional<dvdnav_status_t> TitleChainDrain::heldBack(uint8_t **buf, int32_t *event, int32_t *len)
{
    switch (m_stage) {
    case Stage::None:
        return std::nullopt;
    case Stage::Waiting:
        *event = DVDNAV_WAIT;
        *len = 0;
        return DVDNAV_STATUS_OK;
    case Stage::Showing: {
        {
            std::unique_lock lock(handledLock);
            const quint64 handled = titlesHandled;
            handledChanged.wait_for(lock, kLongestShowWait, [this, handled] {
                return drawings >= m_drawnAtEmpty + m_drawingsToLast || titlesHandled > handled;
            });
        }
        m_stage = m_engineAnswers ? Stage::AwaitingEngine : Stage::None;
        m_handledBefore = handledSoFar();
        std::memcpy(*buf, m_change.data(), static_cast<size_t>(m_changeLength));
        *event = m_changeEvent;
        *len = m_changeLength;
        return DVDNAV_STATUS_OK;
    }
    case Stage::AwaitingEngine: {
        m_stage = Stage::None;
        std::unique_lock lock(handledLock);
        handledChanged.wait_for(lock, kLongestEngineWait, [this] { return titlesHandled > m_handledBefore; });
        // Nothing read: libVLC carries out what the engine asked before its next read.
        *event = DVDNAV_NOP;
        *len = 0;
        return DVDNAV_STATUS_OK;
    }
    }
    return std::nullopt;
}

void TitleChainDrain::eventRead(dvdnav_t *self, uint8_t **buf, int32_t *event, int32_t *len)
{
    switch (*event) {
    case DVDNAV_HOP_CHANNEL:
    case DVDNAV_STOP:
        m_jumped = true;
        return;
    case DVDNAV_VTS_CHANGE: {
        // Out of a title into another title set or the menus, by the disc:
        // libVLC drops all it holds there, once it has shown it.
        const bool left = !m_jumped && m_lastTitle >= 1;
        m_jumped = true;
        if (left)
            holdBack(buf, event, len, false);
        return;
    }
    case DVDNAV_CELL_CHANGE: {
        int32_t title = 0;
        int32_t part = 0;
        if (dvdnav_current_title_info(self, &title, &part) != DVDNAV_STATUS_OK)
            title = -1;
        const bool chained = !m_jumped && m_lastTitle >= 1 && title >= 1 && title != m_lastTitle;
        m_lastTitle = title;
        m_jumped = false;
        if (chained)
            holdBack(buf, event, len, true);
        return;
    }
    default:
        return;
    }
}

void TitleChainDrain::holdBack(uint8_t **buf, int32_t *event, int32_t *len, bool engineAnswers)
{
    m_changeEvent = *event;
    m_changeLength = std::clamp<int32_t>(*len, 0, static_cast<int32_t>(m_change.size()));
    std::memcpy(m_change.data(), *buf, static_cast<size_t>(m_changeLength));
    m_engineAnswers = engineAnswers;
    std::memcpy(*buf, kClosingPictures.data(), kClosingPictures.size());
    *event = DVDNAV_BLOCK_OK;
    *len = static_cast<int32_t>(kClosingPictures.size());
    m_stage = Stage::Waiting;
}

bool TitleChainDrain::waitSkipped()
{
    if (m_stage != Stage::Waiting)
        return false;
    // libVLC holds nothing more once its output has taken in the last
    // picture, which it draws at its time, within a frame's time. That is the
    // next drawing, or the one after where the drawing of the picture shown
    // now is overdue (not told yet, later than a frame's time after the one
    // before).
    m_stage = Stage::Showing;
    const std::lock_guard lock(handledLock);
    const bool drawingOverdue = drawnBefore > 0 && PlaybackClock::wallNow() - lastDrawn >= lastDrawn - drawnBefore;
    m_drawnAtEmpty = drawings;
    m_drawingsToLast = drawingOverdue ? 2 : 1;
    return true;
}
