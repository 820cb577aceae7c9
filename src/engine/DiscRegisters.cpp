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

// The handle libVLC has open, and its registers as its reader last noted
// them; libVLC closes the handle while it is held here.
struct Reader {
    dvdnav_t *handle = nullptr;
    std::optional<DiscRegisters::Streams> streams;
    std::optional<DiscRegisters::Angles> angles;
    std::optional<DiscRegisters::Place> place;
    std::optional<int> askedAngle; // not yet set by the reader
};
std::mutex readerLock;
Reader reader;

dvdnav_status_t keep(dvdnav_status_t status, dvdnav_t **dest)
{
    if (status == DVDNAV_STATUS_OK && dest) {
        const std::lock_guard lock(readerLock);
        reader = Reader{};
        reader.handle = *dest;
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
    {
        const std::lock_guard lock(readerLock);
        if (self == reader.handle)
            reader = Reader{};
    }
    return own ? own(self) : DVDNAV_STATUS_ERR;
}

namespace DiscRegisters {

std::optional<Streams> streams()
{
    const std::lock_guard lock(readerLock);
    return reader.streams;
}

std::optional<Place> place()
{
    const std::lock_guard lock(readerLock);
    return reader.place;
}

std::optional<Angles> angles()
{
    const std::lock_guard lock(readerLock);
    return reader.angles;
}

bool setAngle(int angle)
{
    const std::lock_guard lock(readerLock);
    if (!reader.handle || !reader.angles || angle < 1 || angle > reader.angles->count)
        return false;
    // Told from now on as set, as libdvdnav tells an angle set: the disc's
    // own choices are those that differ from it.
    reader.askedAngle = angle;
    reader.angles->current = angle;
    if (reader.streams)
        reader.streams->angle = angle;
    return true;
}

void readerReading(dvdnav_t *self)
{
    std::optional<int> asked;
    {
        const std::lock_guard lock(readerLock);
        if (self != reader.handle)
            return;
        asked = reader.askedAngle;
    }
    if (!asked)
        return;
    dvdnav_angle_change(self, *asked);
    {
        const std::lock_guard lock(readerLock);
        if (reader.askedAngle == asked)
            reader.askedAngle.reset();
    }
    readerMoved(self);
}

void readerMoved(dvdnav_t *self)
{
    int32_t angle = 0;
    int32_t count = 0;
    const bool anglesKnown = dvdnav_get_angle_info(self, &angle, &count) == DVDNAV_STATUS_OK;
    const int audio = dvdnav_get_active_audio_stream(self);
    int32_t title = 0;
    int32_t part = 0;
    const bool placeKnown = dvdnav_current_title_info(self, &title, &part) == DVDNAV_STATUS_OK;
    const std::lock_guard lock(readerLock);
    if (self != reader.handle)
        return;
    // An angle asked for and not yet set is the one to come.
    if (reader.askedAngle)
        angle = *reader.askedAngle;
    reader.streams = Streams{.audio = audio, .angle = angle};
    if (anglesKnown)
        reader.angles = Angles{.current = std::max<int>(angle, 1), .count = std::max<int>(count, 1)};
    else
        reader.angles.reset();
    if (placeKnown)
        reader.place = Place{.title = title, .chapter = part};
    else
        reader.place.reset();
}

void setOtherAngleCells(QList<OtherAngleCell> cells)
{
    const std::lock_guard lock(cellsLock);
    otherAngleCells = std::move(cells);
}

} // namespace DiscRegisters
