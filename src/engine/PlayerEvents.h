#pragma once

#include "engine/TimeChangeFilter.h"
#include "protocol/EngineState.h"

#include <QObject>

#include <vlc/vlc.h>

#include <atomic>
#include <mutex>

// libVLC's player events, handed to the thread this lives on as signals.
// They come on libVLC's threads, sometimes on the calling thread while libVLC
// holds its lock: their data is copied there and queued, and libVLC is never
// called back from them (a getter there deadlocks stop()). Each is tagged with
// the disc it came for, and those of a disc opened before the current one are
// dropped on arrival.
class PlayerEvents : public QObject
{
    Q_OBJECT

public:
    explicit PlayerEvents(QObject *parent = nullptr);

    // Listens to the player from now on, until detached; detached before the
    // player goes.
    void attach(libvlc_media_player_t *player);
    void detach();
    // A disc starts: whatever the one before still had to say is dropped.
    void newMedia();

signals:
    // wall: when libVLC told it, in milliseconds of PlaybackClock::wallNow().
    // The times of a title (1 and up) only: the menus' say nothing.
    void timeChanged(int title, qint64 milliseconds, qint64 wall);
    void titleChanged(int title);
    void chapterChanged(int chapter);
    // Playing, Paused, or Stopped (stopped or at the end).
    void phaseChanged(EngineState::Phase phase, qint64 wall);
    // libVLC dropped what it held (a jump, a seek, a new title).
    void flushed(qint64 wall);
    // libVLC has read what it reads ahead after that and starts its clock.
    void buffered();
    void encounteredError();
    void audioSelected();
    void subtitlesAdded();
    void videoOutputsChanged(int count);

private:
    static void onEvent(const libvlc_event_t *event, void *data);
    template <typename Handler>
    void post(int media, Handler handler);

    libvlc_media_player_t *m_player = nullptr;
    // Counts the discs opened; read on libVLC's threads to tag their events.
    std::atomic<int> m_mediaGeneration{0};
    // The title playing, read on libVLC's threads to leave the menus' times out.
    std::atomic<int> m_liveTitle{-1};
    std::mutex m_timesMutex;
    TimeChangeFilter m_times;
};
