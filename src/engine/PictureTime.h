#pragma once

#include "engine/LandingClock.h"
#include "engine/PlaybackClock.h"
#include "engine/DiscFacts.h"

#include <QObject>

class PictureCover;
class PictureDraws;
class QTimer;

// The time of the picture on the screen (PlaybackClock) and when it is told:
// a report as the picture reaches each new second or jumps, timed on the
// thread this lives on. What libVLC draws into the picture's window moves
// the clock (PictureDraws); with the X11 outputs a cover hides their unscaled
// first pictures (PictureCover). A report's chapter is the picture's, or
// libVLC's own where the title's chapters are not known.
class PictureTime : public QObject
{
    Q_OBJECT

public:
    explicit PictureTime(QObject *parent = nullptr);

    // Watches the picture's window from now on (0: none); with cover, libVLC's
    // new windows in it are covered until they show their pictures to scale.
    void start(quint32 window, bool cover);
    void setWindow(quint32 window);

    // Times the next report anew: after every change of the clock.
    void schedule();
    [[nodiscard]] PlaybackClock &clock() { return m_clock; }

    // A disc starts: no title yet.
    void mediaStarting();
    // Another title begins: its length and chapters from the disc, where known.
    void startTitle(const DiscFacts *disc, int title);
    // No title plays any more.
    void stopClock();
    // No report from now on, before the engine goes.
    void stopReports();
    void setFramesPerSecond(int framesPerSecond) { m_framesPerSecond = framesPerSecond; }
    [[nodiscard]] int framesPerSecond() const { return m_framesPerSecond; }

    // libVLC's time, as it came at wall, and its drop of all it held.
    void sample(qint64 milliseconds, qint64 wall);
    void flush(qint64 wall);
    void buffered() { m_clock.buffered(LandingClock::landingHeld()); }
    // libVLC's reader stopped at a stretch it cannot read, and goes on past
    // it (PlaybackClock::readerStopped, readerLanded).
    void readerStopped(qint64 throughMs);
    void readerLanded(qint64 landingMs) { m_clock.readerLanded(landingMs); }
    // libVLC's chapter, which runs ahead of the picture's; and whether the
    // title's time has been told since it began, after which the reports
    // bring the picture's chapter.
    void setReaderChapter(int chapter) { m_readerChapter = chapter; }
    [[nodiscard]] int readerChapter() const { return m_readerChapter; }
    [[nodiscard]] bool titleReported() const { return m_titleReported; }

signals:
    void reported(const PlaybackClock::Report &report);
    // The picture of the jump the clock waits for has been drawn.
    void seekShown();

private:
    void reportDue();

    PlaybackClock m_clock;
    QTimer *m_reportTimer = nullptr;
    PictureDraws *m_draws = nullptr;
    PictureCover *m_cover = nullptr; // with the X11 outputs only
    int m_framesPerSecond = DiscInfo::kDefaultFramesPerSecond;
    int m_readerChapter = -1;
    bool m_titleReported = false;
};
