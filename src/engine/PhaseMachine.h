#pragma once

#include "protocol/EngineState.h"

#include "engine/ProcessorWait.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QTimer;

// How long a disc may take from Play to a picture (a menu or a title) before
// the user is told that it shows nothing, and, however loaded the machine,
// the longest the picture is waited for.
struct PhasePictureWait {
    int timeoutMs = 8000;
    int longestMs = 60000;
};

// What the engine makes of the phases libVLC reports for the disc, and when
// Play has led nowhere: the disc ended by itself before it showed anything,
// or showed its menus and ended without a title, or shows neither a menu nor
// a title after the picture timeout. A loaded machine is slow, not a disc
// that leads nowhere: while the engine's threads wait for a processor the
// timeout runs on, up to a longest wait. The phase itself is the engine's
// state, which the machine reads.
class PhaseMachine : public QObject
{
    Q_OBJECT

public:
    using PictureWait = PhasePictureWait;
    static constexpr int kPictureTimeoutMs = PictureWait{}.timeoutMs;
    static constexpr int kLongestPictureWaitMs = PictureWait{}.longestMs;
    // The engine's threads waited for a processor this long in all within a
    // timeout: the machine is loaded (on an idle one it is a few ms).
    static constexpr qint64 kLoadedWaitMs = 1000;

    // What the engine does with a phase libVLC reports.
    struct Step {
        bool ended = false;             // libVLC stopped: the rewind, the clock and the picture go
        std::optional<QString> failure; // Play led nowhere: the disc stops, and the user is told
        bool stopAtEnd = false;         // the disc ended: libVLC is stopped for real
        bool changes = false;           // the state takes the phase reported
    };

    // processorWaitMs: how long the engine's threads have waited for a
    // processor so far (ProcessorWait::soFarMs).
    explicit PhaseMachine(const EngineState &state, PictureWait pictureWait = {},
                          std::function<qint64()> processorWaitMs = ProcessorWait::soFarMs, QObject *parent = nullptr);

    // A disc is opened anew, or started again from its start.
    void discOpened();
    void mediaStarting();
    // libVLC was told to play: a picture is due within the timeout.
    void watchForPicture();
    // libVLC has a video output.
    void pictureShown();
    // A title has played far enough for its time to be told.
    void titleReported();
    // libVLC is held still for a rewind or a jump: its Paused event is not the user's.
    void heldStill();
    // The user stopped the disc: libVLC's Stopped that follows is no end of
    // the disc's own, and the pauses a rewind asked for that have not come
    // will not come.
    void stopAsked();
    // The disc failed, and is stopped for real.
    void failing();
    // Before the engine goes.
    void stopWatchdog();
    // Whether libVLC's reader is getting past a stretch the disc cannot
    // deliver (ReadRecovery::skipping): a slow drive, not a disc that leads
    // nowhere, so the picture is waited for on, up to the longest wait.
    void setReaderSkipping(std::function<bool()> readerSkipping) { m_readerSkipping = std::move(readerSkipping); }

    // A phase libVLC reported.
    [[nodiscard]] Step reported(EngineState::Phase phase);
    // What the user is told of libVLC's error with this detail; nothing for
    // a disc stopped already.
    [[nodiscard]] std::optional<QString> errorFailure(const QString &detail) const;

signals:
    // Neither a menu nor a title after all this time, and no failure either.
    void noPicture();

private:
    void pictureOverdue();

    const EngineState &m_state;
    QTimer *m_watchdog = nullptr;
    int m_longestWaitMs = PictureWait{}.longestMs;
    std::function<qint64()> m_processorWaitMs;
    std::function<bool()> m_readerSkipping;
    // Since the watch began, and the processor wait when the timeout last began.
    QElapsedTimer m_watching;
    qint64 m_waitedAtStart = 0;
    bool m_stopRequested = false;
    bool m_pictureSeen = false; // since the disc was started
    bool m_titlePlayed = false; // since the disc was opened
    // The pauses a rewind or a jump asked of libVLC, whose events are its own.
    int m_rewindPauses = 0;
};
