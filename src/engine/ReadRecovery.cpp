#include "engine/ReadRecovery.h"

#include "engine/DiscRegisters.h"
#include "engine/TitleChainDrain.h"
#include "engine/UnreadableStretch.h"

#include <dvdnav/dvdnav.h>

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>

namespace {

using NextBlock = dvdnav_status_t (*)(dvdnav_t *, uint8_t **, int32_t *, int32_t *);
using WaitSkip = dvdnav_status_t (*)(dvdnav_t *);
using Killed = bool (*)();

template <typename Function>
Function libraryFunction(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// libdvdnav's words for a block the drive or the image did not deliver: a
// unit's navigation pack, or a block within the unit.
constexpr char kNavigationPackFailed[] = "Error reading NAV packet.";
constexpr char kBlockFailed[] = "Error reading from DVD.";

// Whether libVLC is ending the playback this thread reads for (its stop
// interrupts the reading thread).
bool playbackEnding()
{
    static const auto killed = reinterpret_cast<Killed>(dlsym(RTLD_DEFAULT, "vlc_killed"));
    return killed && killed();
}

qint64 titleTimeMs(dvdnav_t *self)
{
    return dvdnav_get_current_time(self) / 90;
}

std::atomic<int> g_skipping{0};

std::mutex g_listenerMutex;
ReadRecovery::Listener g_listener;

void tellStopped(qint64 readThroughMs)
{
    std::lock_guard lock(g_listenerMutex);
    if (g_listener.stopped)
        g_listener.stopped(readThroughMs);
}

void tellSkipped(qint64 skippedMs, qint64 landingMs)
{
    std::lock_guard lock(g_listenerMutex);
    if (g_listener.skipped)
        g_listener.skipped(skippedMs, landingMs);
}

// What the reader on one thread knows of the stretch it is getting past.
class Recovery
{
public:
    ~Recovery() { forget(); }

    // Reading now for self: another reader's stretch is no concern.
    void readingFor(dvdnav_t *self)
    {
        if (m_reader == self)
            return;
        forget();
        m_reader = self;
        // Every block read from the disc as it is asked for, so that a
        // failed one is told as failed.
        dvdnav_set_readahead_flag(self, 0);
    }
    // Trying past a stretch, or waiting for libVLC to play out what it read
    // before it.
    [[nodiscard]] bool busy() const { return m_stretch.active() || m_draining; }
    [[nodiscard]] bool trying() const { return m_stretch.active(); }
    [[nodiscard]] bool draining() const { return m_draining; }

    // A unit read while playing on: where it lies, for a failure within it.
    void unitRead(dvdnav_t *self)
    {
        uint32_t length = 0;
        if (dvdnav_get_position(self, &m_unit.position, &length) != DVDNAV_STATUS_OK)
            return;
        m_unit.startMs = titleTimeMs(self);
        const pci_t *pci = dvdnav_get_current_nav_pci(self);
        const dsi_t *dsi = dvdnav_get_current_nav_dsi(self);
        m_unit.lengthMs = pci && pci->pci_gi.vobu_e_ptm > pci->pci_gi.vobu_s_ptm
                              ? (pci->pci_gi.vobu_e_ptm - pci->pci_gi.vobu_s_ptm) / 90
                              : 0;
        m_unit.sectors = dsi ? dsi->dsi_gi.vobu_ea + 1 : 0;
    }
    // How far the picture read goes when a read at position failed.
    [[nodiscard]] qint64 readThroughMs(uint32_t position, bool atUnitStart) const
    {
        if (atUnitStart)
            return m_unit.startMs + m_unit.lengthMs;
        if (m_unit.sectors == 0 || position < m_unit.position)
            return m_unit.startMs;
        const quint64 into = std::min<quint64>(position - m_unit.position, m_unit.sectors);
        return m_unit.startMs + static_cast<qint64>(into * m_unit.lengthMs / m_unit.sectors);
    }

    UnreadableStretch::Step failed(uint32_t position, uint32_t length, qint64 readMs)
    {
        return counted([&] { return m_stretch.failed(position, length, readMs); });
    }
    UnreadableStretch::Step readable(uint32_t position, qint64 timeMs)
    {
        return counted([&] { return m_stretch.readable(position, timeMs); });
    }
    void forget()
    {
        counted([&] {
            m_stretch.forget();
            m_draining = false;
            return UnreadableStretch::Step{};
        });
        m_ownSeekPending = false;
    }
    void sought() { m_ownSeekPending = true; }
    // Whether a hop is the recovery's own; one that is not is the viewer's
    // jump, and the stretch no concern any more.
    [[nodiscard]] bool ownHop()
    {
        if (std::exchange(m_ownSeekPending, false))
            return true;
        forget();
        return false;
    }
    void drain()
    {
        counted([&] {
            m_draining = true;
            return UnreadableStretch::Step{};
        });
    }
    // libVLC has played out all it held.
    [[nodiscard]] bool drained()
    {
        const bool was = m_draining;
        counted([&] {
            m_draining = false;
            return UnreadableStretch::Step{};
        });
        return was;
    }

private:
    template <typename Change>
    UnreadableStretch::Step counted(Change change)
    {
        const bool was = busy();
        const UnreadableStretch::Step step = change();
        if (busy() != was)
            g_skipping += was ? -1 : 1;
        return step;
    }

    struct Unit {
        uint32_t position = 0; // of its navigation pack, in the title
        qint64 startMs = 0;
        qint64 lengthMs = 0;
        uint32_t sectors = 0;
    };

    dvdnav_t *m_reader = nullptr;
    UnreadableStretch m_stretch;
    Unit m_unit;
    bool m_ownSeekPending = false;
    bool m_draining = false;
};

thread_local Recovery t_recovery;
thread_local TitleChainDrain t_chain;

// The event that has libVLC play out all it holds before it reads on (its
// answer is dvdnav_wait_skip).
dvdnav_status_t waitForPlayOut(int32_t *event, int32_t *len)
{
    *event = DVDNAV_WAIT;
    *len = 0;
    return DVDNAV_STATUS_OK;
}

dvdnav_status_t nextBlock(NextBlock own, dvdnav_t *self, uint8_t **buf, int32_t *event, int32_t *len)
{
    Recovery &recovery = t_recovery;
    recovery.readingFor(self);
    if (recovery.draining())
        return waitForPlayOut(event, len);
    for (;;) {
        const dvdnav_status_t status = own(self, buf, event, len);
        uint32_t position = 0;
        uint32_t length = 0;
        UnreadableStretch::Step step;
        if (status == DVDNAV_STATUS_OK) {
            if (!recovery.trying()) {
                if (*event == DVDNAV_NAV_PACKET)
                    recovery.unitRead(self);
                return status;
            }
            // libVLC drops all it holds at a hop: the tries' own hops are not
            // its to see, and it plays out the picture it has meanwhile.
            if (*event == DVDNAV_HOP_CHANNEL && recovery.ownHop())
                continue;
            if (*event == DVDNAV_STOP || *event == DVDNAV_VTS_CHANGE)
                recovery.forget();
            if (*event != DVDNAV_NAV_PACKET || !recovery.trying())
                return status;
            if (dvdnav_get_position(self, &position, &length) != DVDNAV_STATUS_OK) {
                recovery.forget();
                return status;
            }
            step = recovery.readable(position, titleTimeMs(self));
        } else {
            const char *said = dvdnav_err_to_string(self);
            const bool atUnitStart = said && std::strcmp(said, kNavigationPackFailed) == 0;
            const bool readFailed = atUnitStart || (said && std::strcmp(said, kBlockFailed) == 0);
            if (playbackEnding() || !readFailed || dvdnav_is_domain_vts(self) != 1
                || dvdnav_get_position(self, &position, &length) != DVDNAV_STATUS_OK) {
                recovery.forget();
                return status;
            }
            const bool began = !recovery.trying();
            const qint64 readMs = recovery.readThroughMs(position, atUnitStart);
            step = recovery.failed(position, length, readMs);
            if (began && recovery.trying())
                tellStopped(readMs);
        }
        switch (step.kind) {
        case UnreadableStretch::Step::Kind::Land:
            // Past the stretch, at this unit's navigation pack: libVLC plays
            // out what it read before the stretch, then drops its clock's
            // reference and reads on from here.
            tellSkipped(step.skippedMs, titleTimeMs(self));
            recovery.drain();
            return waitForPlayOut(event, len);
        case UnreadableStretch::Step::Kind::Seek:
            if (playbackEnding() || dvdnav_sector_search(self, step.target, SEEK_SET) != DVDNAV_STATUS_OK) {
                recovery.forget();
                return status;
            }
            recovery.sought();
            continue;
        case UnreadableStretch::Step::Kind::GiveUp:
            // libVLC is told of the read that failed, in libdvdnav's words.
            return status;
        }
    }
}

} // namespace

extern "C" dvdnav_status_t dvdnav_get_next_cache_block(dvdnav_t *self, uint8_t **buf, int32_t *event, int32_t *len)
{
    static const auto own = libraryFunction<NextBlock>("dvdnav_get_next_cache_block");
    if (!own)
        return DVDNAV_STATUS_ERR;
    // The engine's thread knows the registers by what this thread notes.
    DiscRegisters::readerReading(self);
    if (const std::optional<dvdnav_status_t> held = t_chain.heldBack(buf, event, len))
        return *held;
    const dvdnav_status_t status = nextBlock(own, self, buf, event, len);
    if (status == DVDNAV_STATUS_OK && *event != DVDNAV_BLOCK_OK) {
        DiscRegisters::readerMoved(self);
        t_chain.eventRead(self, buf, event, len);
    }
    return status;
}

extern "C" dvdnav_status_t dvdnav_wait_skip(dvdnav_t *self)
{
    static const auto own = libraryFunction<WaitSkip>("dvdnav_wait_skip");
    // The wait was the recovery's own, or the chain's, not libdvdnav's.
    if (t_chain.waitSkipped() || t_recovery.drained())
        return DVDNAV_STATUS_OK;
    return own ? own(self) : DVDNAV_STATUS_ERR;
}

bool ReadRecovery::answered()
{
    return dlsym(RTLD_DEFAULT, "dvdnav_get_next_cache_block") == reinterpret_cast<void *>(&dvdnav_get_next_cache_block)
           && dlsym(RTLD_DEFAULT, "dvdnav_wait_skip") == reinterpret_cast<void *>(&dvdnav_wait_skip);
}

void ReadRecovery::setListener(Listener listener)
{
    std::lock_guard lock(g_listenerMutex);
    g_listener = std::move(listener);
}

bool ReadRecovery::skipping()
{
    return g_skipping.load() > 0;
}
