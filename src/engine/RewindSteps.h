#pragma once

#include <QObject>
#include <QtGlobal>

class QTimer;

// The steps of a rewind. libVLC cannot play backwards, and a seek while it
// plays shows its picture only once its whole lead has played out (some
// 0.7 s), which a step every third of a second never lets happen. Held
// still, libVLC shows each seek's picture within a few milliseconds: so the
// engine holds it, and seeks further back at even intervals, as far as the
// speed asks (a second of the disc three times a second at 3x). A seek
// lands on the start of a video unit near the time asked (about half a
// second long on a DVD), so the steps are as even as the disc's units allow.
class RewindSteps : public QObject
{
    Q_OBJECT

public:
    // How far back each step goes, in the disc's time, where the intervals
    // allow: from 3x to 10x. Slower, the steps are shorter (a third of a
    // second apart still); faster, longer (a tenth of a second apart).
    static constexpr qint64 kStepMs = 1000;
    // The longest and shortest wait between steps.
    static constexpr int kLongestIntervalMs = 333;
    static constexpr int kShortestIntervalMs = 100;

    explicit RewindSteps(QObject *parent = nullptr);

    // Steps back from fromMs at speed times normal speed, a step per interval.
    void start(qint64 fromMs, double speed);
    void stop();
    [[nodiscard]] bool running() const;

signals:
    // Seek to targetMs now.
    void step(qint64 targetMs);
    // The title's start was reached; the rewind has stopped.
    void reachedStart();

private:
    void next();

    QTimer *m_timer = nullptr;
    qint64 m_position = 0;
    qint64 m_stepMs = kStepMs;
};
