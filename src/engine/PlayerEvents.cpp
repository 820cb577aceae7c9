#include "engine/PlayerEvents.h"

#include "engine/PlaybackClock.h"

#include <array>

namespace {

constexpr std::array kAttachedEvents = {
    libvlc_MediaPlayerOpening,       libvlc_MediaPlayerPlaying,      libvlc_MediaPlayerPaused,
    libvlc_MediaPlayerStopped,       libvlc_MediaPlayerEndReached,   libvlc_MediaPlayerEncounteredError,
    libvlc_MediaPlayerTimeChanged,   libvlc_MediaPlayerTitleChanged, libvlc_MediaPlayerChapterChanged,
    libvlc_MediaPlayerESSelected,   libvlc_MediaPlayerESAdded,
    libvlc_MediaPlayerVout,         libvlc_MediaPlayerBuffering,
};

} // namespace

PlayerEvents::PlayerEvents(QObject *parent) : QObject(parent) {}

void PlayerEvents::attach(libvlc_media_player_t *player)
{
    m_player = player;
    libvlc_event_manager_t *events = libvlc_media_player_event_manager(player);
    for (libvlc_event_type_t type : kAttachedEvents)
        libvlc_event_attach(events, type, &PlayerEvents::onEvent, this);
}

void PlayerEvents::detach()
{
    if (!m_player)
        return;
    libvlc_event_manager_t *events = libvlc_media_player_event_manager(m_player);
    for (libvlc_event_type_t type : kAttachedEvents)
        libvlc_event_detach(events, type, &PlayerEvents::onEvent, this);
    m_player = nullptr;
}

void PlayerEvents::newMedia()
{
    ++m_mediaGeneration;
    m_liveTitle = -1;
}

template <typename Handler>
void PlayerEvents::post(int media, Handler handler)
{
    QMetaObject::invokeMethod(
        this,
        [this, media, handler] {
            if (media == m_mediaGeneration)
                handler();
        },
        Qt::QueuedConnection);
}

void PlayerEvents::onEvent(const libvlc_event_t *event, void *data)
{
    auto *events = static_cast<PlayerEvents *>(data);
    const int media = events->m_mediaGeneration;
    switch (event->type) {
    case libvlc_MediaPlayerTimeChanged: {
        // Of the menus, nothing.
        const int title = events->m_liveTitle;
        if (title < 1)
            break;
        const qint64 milliseconds = event->u.media_player_time_changed.new_time;
        const qint64 wall = PlaybackClock::wallNow();
        {
            std::lock_guard lock(events->m_timesMutex);
            if (!events->m_times.passes(media, title, milliseconds, wall))
                break;
        }
        events->post(media, [events, title, milliseconds, wall] { emit events->timeChanged(title, milliseconds, wall); });
        break;
    }
    case libvlc_MediaPlayerTitleChanged: {
        const int title = event->u.media_player_title_changed.new_title;
        events->m_liveTitle = title;
        events->post(media, [events, title] { emit events->titleChanged(title); });
        break;
    }
    case libvlc_MediaPlayerChapterChanged: {
        const int chapter = event->u.media_player_chapter_changed.new_chapter;
        events->post(media, [events, chapter] { emit events->chapterChanged(chapter); });
        break;
    }
    case libvlc_MediaPlayerPlaying: {
        const qint64 wall = PlaybackClock::wallNow();
        events->post(media, [events, wall] { emit events->phaseChanged(EngineState::Phase::Playing, wall); });
        break;
    }
    case libvlc_MediaPlayerPaused: {
        const qint64 wall = PlaybackClock::wallNow();
        events->post(media, [events, wall] { emit events->phaseChanged(EngineState::Phase::Paused, wall); });
        break;
    }
    case libvlc_MediaPlayerStopped:
    case libvlc_MediaPlayerEndReached: {
        const qint64 wall = PlaybackClock::wallNow();
        events->post(media, [events, wall] { emit events->phaseChanged(EngineState::Phase::Stopped, wall); });
        break;
    }
    case libvlc_MediaPlayerBuffering:
        // Buffering starts from nothing when libVLC drops what it held.
        if (event->u.media_player_buffering.new_cache <= 0.0f) {
            const qint64 wall = PlaybackClock::wallNow();
            {
                // The time after it says where the jump landed: never left out.
                std::lock_guard lock(events->m_timesMutex);
                events->m_times.reset();
            }
            events->post(media, [events, wall] { emit events->flushed(wall); });
        } else if (event->u.media_player_buffering.new_cache >= 100.0f) {
            events->post(media, [events] { emit events->buffered(); });
        }
        break;
    case libvlc_MediaPlayerEncounteredError:
        events->post(media, [events] { emit events->encounteredError(); });
        break;
    case libvlc_MediaPlayerESSelected:
        if (event->u.media_player_es_changed.i_type == libvlc_track_audio)
            events->post(media, [events] { emit events->audioSelected(); });
        break;
    case libvlc_MediaPlayerESAdded:
        if (event->u.media_player_es_changed.i_type == libvlc_track_text)
            events->post(media, [events] { emit events->subtitlesAdded(); });
        break;
    case libvlc_MediaPlayerVout: {
        const int count = event->u.media_player_vout.new_count;
        events->post(media, [events, count] { emit events->videoOutputsChanged(count); });
        break;
    }
    default:
        break;
    }
}
