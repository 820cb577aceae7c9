#include "engine/PhaseMachine.h"

#include "engine/FailureText.h"

#include <QTimer>

#include <utility>

using Phase = EngineState::Phase;

PhaseMachine::PhaseMachine(const EngineState &state, PictureWait pictureWait, std::function<qint64()> processorWaitMs,
                           QObject *parent)
    : QObject(parent), m_state(state), m_watchdog(new QTimer(this)), m_longestWaitMs(pictureWait.longestMs),
      m_processorWaitMs(std::move(processorWaitMs))
{
    m_watchdog->setSingleShot(true);
    m_watchdog->setInterval(pictureWait.timeoutMs);
    connect(m_watchdog, &QTimer::timeout, this, &PhaseMachine::pictureOverdue);
}

void PhaseMachine::discOpened()
{
    m_rewindPauses = 0;
    m_titlePlayed = false;
}

void PhaseMachine::mediaStarting()
{
    m_stopRequested = false;
    m_pictureSeen = false;
}

void PhaseMachine::watchForPicture()
{
    m_watching.start();
    m_waitedAtStart = m_processorWaitMs();
    m_watchdog->start();
}

void PhaseMachine::pictureShown()
{
    m_pictureSeen = true;
    m_watchdog->stop();
}

void PhaseMachine::titleReported()
{
    m_titlePlayed = true;
}

void PhaseMachine::heldStill()
{
    ++m_rewindPauses;
}

void PhaseMachine::stopAsked()
{
    m_rewindPauses = 0;
    failing();
}

void PhaseMachine::failing()
{
    m_watchdog->stop();
    m_stopRequested = true;
}

void PhaseMachine::stopWatchdog()
{
    m_watchdog->stop();
}

PhaseMachine::Step PhaseMachine::reported(Phase phase)
{
    if (m_state.phase == Phase::Idle)
        return {};
    // libVLC held still for a rewind or a jump: that is no pause of the user's.
    if (phase == Phase::Paused && m_rewindPauses > 0) {
        --m_rewindPauses;
        return {};
    }
    // What a stopped disc's libVLC still says.
    if (m_state.phase == Phase::Stopped && phase != Phase::Stopped)
        return {};
    Step step;
    step.ended = phase == Phase::Stopped;
    if (step.ended && !m_stopRequested) {
        // The disc ended by itself before it showed anything, or showed its
        // menus and ended without a title: Play led nowhere.
        if (!m_pictureSeen) {
            step.failure = FailureText::nothingShown();
            return step;
        }
        if (!m_titlePlayed) {
            step.failure = FailureText::endedWithoutTitle();
            return step;
        }
        m_stopRequested = true;
        step.stopAtEnd = true;
    }
    step.changes = phase != m_state.phase;
    return step;
}

std::optional<QString> PhaseMachine::errorFailure(const QString &detail) const
{
    if (m_stopRequested)
        return std::nullopt;
    return m_state.phase == Phase::Opening ? FailureText::unreadable(detail) : FailureText::playbackFailed(detail);
}

void PhaseMachine::pictureOverdue()
{
    if (m_pictureSeen || m_state.phase == Phase::Stopped || m_state.phase == Phase::Idle)
        return;
    // Paused by the user before the first picture: that is no failure yet.
    if (m_state.phase == Phase::Paused)
        return m_watchdog->start();
    // Slow for want of a processor, or reading past what the disc cannot
    // deliver: once more, as long as that lasts.
    const qint64 waited = m_processorWaitMs();
    const bool loaded = waited - std::exchange(m_waitedAtStart, waited) >= kLoadedWaitMs;
    const bool skipping = m_readerSkipping && m_readerSkipping();
    if ((loaded || skipping) && m_watching.elapsed() + m_watchdog->interval() <= m_longestWaitMs)
        return m_watchdog->start();
    emit noPicture();
}
