/*
 * Feeds drawings and libVLC's times into one PlaybackClock and keeps a single-shot timer set for
 * the moment that clock names next. Drawings, samples, flushes and title changes go to the clock
 * first and then through schedule(). When the timer fires, reportDue() takes the report, if one is
 * due, emits it and sets the timer again. Until start() has run, the clock goes by libVLC's times
 * alone.
 */
#include "engine/PictureTime.h"

#include "engine/PictureCover.h"
#include "engine/PictureDraws.h"
#include "engine/TitleChainDrain.h"

#include <QTimer>

#include <algorithm>

PictureTime::PictureTime(QObject *parent) : QObject(parent), m_reportTimer(new QTimer(this))
{
    m_reportTimer->setSingleShot(true);
    m_reportTimer->setTimerType(Qt::PreciseTimer);
    connect(m_reportTimer, &QTimer::timeout, this, &PictureTime::reportDue);
}

void PictureTime::start(quint32 window, bool cover)
{
    // What is drawn into the picture's window tells the clock when the
    // picture moves.
    m_draws = new PictureDraws(this);
    // seekShown() stays true until the clock's endSeek(), so further drawings before that emit the
    // signal again.
    const auto drawn = [this](qint64 wall) {
        m_clock.pictureDrawn(wall);
        TitleChainDrain::pictureDrawn(wall);
        schedule();
        if (m_clock.seekShown())
            emit seekShown();
    };
    connect(m_draws, &PictureDraws::drawn, this, drawn);
    m_clock.setDrawingsWatched(m_draws->watch(window));
    if (cover) {
        m_cover = new PictureCover(this);
        // What libVLC draws off the screen reaches the picture's window only
        // as the cover shows it: the clock hears of it first.
        connect(m_cover, &PictureCover::drawn, this, drawn);
        m_cover->watch(window);
    }
}

void PictureTime::setWindow(quint32 window)
{
    if (m_draws)
        m_clock.setDrawingsWatched(m_draws->watch(window));
    if (m_cover)
        m_cover->watch(window);
}

void PictureTime::schedule()
{
    const qint64 now = PlaybackClock::wallNow();
    const std::optional<qint64> next = m_clock.nextDue(now);
    // Nothing is due while the picture stands or is awaited; the next drawing comes back here.
    if (!next) {
        m_reportTimer->stop();
        return;
    }
    const qint64 wait = std::max<qint64>(*next - now, 0);
    // A running timer is only ever brought forward: with 400 ms left, a wait of 100 restarts it
    // and one of 900 does not. Firing early is harmless, as due() then gives nothing and
    // reportDue() schedules anew.
    if (!m_reportTimer->isActive() || m_reportTimer->remainingTime() > wait)
        m_reportTimer->start(static_cast<int>(wait));
}

void PictureTime::mediaStarting()
{
    stopClock();
    m_titleReported = false;
    m_readerChapter = -1;
}

void PictureTime::startTitle(const DiscFacts *disc, int title)
{
    m_titleReported = false;
    const DiscInfo::Title *facts = disc ? disc->title(title) : nullptr;
    const int framesPerSecond = disc ? disc->framesPerSecond(disc->titleSetOf(title)) : DiscInfo::kDefaultFramesPerSecond;
    // The time codes count the frames of the title playing.
    if (disc && title >= 1)
        m_framesPerSecond = framesPerSecond;
    // Length 0 means unknown: the clock then sets no upper bound, and without chapter starts its
    // reports carry chapter -1.
    if (facts)
        m_clock.startTitle(facts->lengthMs, disc->chapterStarts(title), framesPerSecond);
    else if (title >= 1)
        m_clock.startTitle(0, {}, framesPerSecond);
    else
        m_clock.stop();
    schedule();
}

void PictureTime::stopClock()
{
    m_clock.stop();
    schedule();
}

void PictureTime::stopReports()
{
    m_reportTimer->stop();
}

void PictureTime::sample(qint64 milliseconds, qint64 wall)
{
    m_clock.sample(milliseconds, wall);
    schedule();
}

void PictureTime::flush(qint64 wall)
{
    m_clock.flush(wall);
    schedule();
}

void PictureTime::readerStopped(qint64 throughMs)
{
    m_clock.readerStopped(throughMs);
    schedule();
}

void PictureTime::reportDue()
{
    if (std::optional<PlaybackClock::Report> report = m_clock.due(PlaybackClock::wallNow())) {
        if (report->chapter < 0)
            report->chapter = m_readerChapter;
        // Set before the signal, so that directly connected slots already see titleReported()
        // true.
        m_titleReported = true;
        emit reported(*report);
    }
    schedule();
}
