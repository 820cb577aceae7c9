#include "engine/TitleChainDrain.h"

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

quint64 handledSoFar()
{
    const std::lock_guard lock(handledLock);
    return titlesHandled;
}

// Long enough for a busy engine; a stop lets the reader go at once.
constexpr std::chrono::milliseconds kLongestEngineWait{1000};

} // namespace

void TitleChainDrain::titleHandled()
{
    {
        const std::lock_guard lock(handledLock);
        ++titlesHandled;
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
    case Stage::Handing:
        m_stage = m_engineAnswers ? Stage::AwaitingEngine : Stage::None;
        m_handledBefore = handledSoFar();
        std::memcpy(*buf, m_change.data(), static_cast<size_t>(m_changeLength));
        *event = m_changeEvent;
        *len = m_changeLength;
        return DVDNAV_STATUS_OK;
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
    *event = DVDNAV_WAIT;
    *len = 0;
    m_stage = Stage::Waiting;
}

bool TitleChainDrain::waitSkipped()
{
    if (m_stage != Stage::Waiting)
        return false;
    m_stage = Stage::Handing;
    return true;
}
