#include "engine/RewindSteps.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

RewindSteps::RewindSteps(QObject *parent) : QObject(parent), m_timer(new QTimer(this))
{
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &RewindSteps::next);
}

void RewindSteps::start(qint64 fromMs, double speed)
{
    speed = std::max(speed, 0.1);
    // A second of the disc per step, at least three steps a second: faster
    // speeds step further rather than more often than the output can show.
    const int interval = std::clamp(static_cast<int>(std::lround(kStepMs / speed)), kShortestIntervalMs,
                                    kLongestIntervalMs);
    m_stepMs = std::llround(speed * interval);
    // Each step aims at the middle of its span (of a second, from 3x to
    // 10x): libVLC lands on the start of a video unit near it, before or
    // after, and the second shown is the one aimed at, or near its edge.
    m_position = (fromMs / m_stepMs) * m_stepMs + m_stepMs / 2;
    // The first step after one interval too: evenly with the rest, and
    // libVLC drops a seek that comes right after it was held and its rate set.
    m_timer->start(interval);
}

void RewindSteps::stop()
{
    m_timer->stop();
}

bool RewindSteps::running() const
{
    return m_timer->isActive();
}

void RewindSteps::next()
{
    m_position -= m_stepMs;
    if (m_position <= 0) {
        m_timer->stop();
        emit reachedStart();
        return;
    }
    emit step(m_position);
}
