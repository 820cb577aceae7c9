#include "engine/DiscRegisters.h"

#include <dvdnav/dvdnav.h>

#include <dlfcn.h>

#include <algorithm>
#include <mutex>

namespace {

// libdvdnav's own function of that name, the next after this program's.
template <typename Function>
Function libdvdnavOwn(const char *name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// The handle libVLC has open; it closes it while the handle is held here.
std::mutex handleLock;
dvdnav_t *openHandle = nullptr;

dvdnav_status_t keep(dvdnav_status_t status, dvdnav_t **dest)
{
    if (status == DVDNAV_STATUS_OK && dest) {
        const std::lock_guard lock(handleLock);
        openHandle = *dest;
    }
    return status;
}

// The title's cells of other angles, read on libVLC's thread with each time.
std::mutex cellsLock;
QList<OtherAngleCell> otherAngleCells;

} // namespace

extern "C" int64_t dvdnav_get_current_time(dvdnav_t *self)
{
    using CurrentTime = int64_t (*)(dvdnav_t *);
    static const auto own = libdvdnavOwn<CurrentTime>("dvdnav_get_current_time");
    if (!own)
        return 0;
    const int64_t ticks = own(self);
    // The video unit read last is the one that time is of.
    const dsi_t *unit = dvdnav_get_current_nav_dsi(self);
    if (!unit || dvdnav_is_domain_vts(self) != 1)
        return ticks;
    const uint32_t sector = unit->dsi_gi.nv_pck_lbn;
    const std::lock_guard lock(cellsLock);
    for (const OtherAngleCell &cell : otherAngleCells) {
        if (sector >= cell.firstSector && sector <= cell.lastSector)
            return std::max<int64_t>(ticks - cell.firstAngleMs * 90, 0); // 90 kHz ticks
    }
    return ticks;
}

extern "C" dvdnav_status_t dvdnav_open2(dvdnav_t **dest, void *priv, const dvdnav_logger_cb *logger,
                                        const char *path)
{
    using Open = dvdnav_status_t (*)(dvdnav_t **, void *, const dvdnav_logger_cb *, const char *);
    static const auto own = libdvdnavOwn<Open>("dvdnav_open2");
    return own ? keep(own(dest, priv, logger, path), dest) : DVDNAV_STATUS_ERR;
}

extern "C" dvdnav_status_t dvdnav_open_stream2(dvdnav_t **dest, void *priv, const dvdnav_logger_cb *logger,
                                               dvdnav_stream_cb *stream)
{
    using Open = dvdnav_status_t (*)(dvdnav_t **, void *, const dvdnav_logger_cb *, dvdnav_stream_cb *);
    static const auto own = libdvdnavOwn<Open>("dvdnav_open_stream2");
    return own ? keep(own(dest, priv, logger, stream), dest) : DVDNAV_STATUS_ERR;
}

extern "C" dvdnav_status_t dvdnav_close(dvdnav_t *self)
{
    using Close = dvdnav_status_t (*)(dvdnav_t *);
    static const auto own = libdvdnavOwn<Close>("dvdnav_close");
    const std::lock_guard lock(handleLock);
    if (self == openHandle)
        openHandle = nullptr;
    return own ? own(self) : DVDNAV_STATUS_ERR;
}

namespace DiscRegisters {

std::optional<Streams> streams()
{
    const std::lock_guard lock(handleLock);
    if (!openHandle)
        return std::nullopt;
    int32_t angle = 0;
    int32_t count = 0;
    dvdnav_get_angle_info(openHandle, &angle, &count);
    return Streams{.audio = dvdnav_get_active_audio_stream(openHandle),
                   .angle = angle};
}

std::optional<Angles> angles()
{
    const std::lock_guard lock(handleLock);
    if (!openHandle)
        return std::nullopt;
    int32_t current = 0;
    int32_t count = 0;
    if (dvdnav_get_angle_info(openHandle, &current, &count) != DVDNAV_STATUS_OK)
        return std::nullopt;
    return Angles{.current = std::max<int>(current, 1), .count = std::max<int>(count, 1)};
}

bool setAngle(int angle)
{
    const std::lock_guard lock(handleLock);
    return openHandle && dvdnav_angle_change(openHandle, angle) == DVDNAV_STATUS_OK;
}

void setOtherAngleCells(QList<OtherAngleCell> cells)
{
    const std::lock_guard lock(cellsLock);
    otherAngleCells = std::move(cells);
}

} // namespace DiscRegisters
