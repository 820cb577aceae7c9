/*
 * Runs parec as a child process, gathers its raw samples in one buffer and measures the newest
 * stretch of them. Both measurements take their window from lastSamples(), which turns bytes into
 * numbers from -1 to just under 1. The level is a root mean square; the tone is found by comparing
 * the power at each candidate frequency with that of the whole window.
 */
#include "SoundRecorder.h"

#include <cmath>
#include <numbers>

SoundRecorder::SoundRecorder()
{
    QObject::connect(&m_parec, &QProcess::readyReadStandardOutput, [this] { m_sound += m_parec.readAllStandardOutput(); });
    m_parec.start(QStringLiteral("parec"), {QStringLiteral("--device=rec.monitor"), QStringLiteral("--raw"),
                                            QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(kRate),
                                            QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20")});
    // A start that fails is not reported here; recording() shows it.
    m_parec.waitForStarted(5000);
}

SoundRecorder::~SoundRecorder()
{
    m_parec.kill();
    m_parec.waitForFinished(5000);
}

QList<double> SoundRecorder::lastSamples(int windowMs)
{
    // Output that has arrived but not yet been signalled is taken in first, so the window ends as
    // late as possible.
    m_sound += m_parec.readAllStandardOutput();
    // 250 ms are 12000 samples. Early on there may be fewer, and an odd last byte, half a sample,
    // is left out.
    const qsizetype count = std::min<qsizetype>(kRate * windowMs / 1000, m_sound.size() / 2);
    QList<double> samples;
    samples.reserve(count);
    const qsizetype start = m_sound.size() / 2 - count;
    for (qsizetype index = start; index < start + count; ++index) {
        const auto low = static_cast<quint8>(m_sound[2 * index]);
        const auto high = static_cast<quint8>(m_sound[2 * index + 1]);
        // The cast to 16 bits brings back the sign: bytes 00 80 make 0x8000, which is -32768 and
        // gives -1.0.
        samples.append(static_cast<qint16>(low | high << 8) / 32768.0);
    }
    return samples;
}

double SoundRecorder::level(int windowMs)
{
    const QList<double> samples = lastSamples(windowMs);
    if (samples.isEmpty())
        return 0;
    double sum = 0;
    for (const double sample : samples)
        sum += sample * sample;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

int SoundRecorder::toneHeard(const QList<int> &tones, int windowMs)
{
    const QList<double> samples = lastSamples(windowMs);
    // Unlike level(), this needs the full window and answers 0 until that much is recorded.
    if (samples.size() < kRate * windowMs / 1000)
        return 0;
    double total = 0;
    for (const double sample : samples)
        total += sample * sample;
    // Goertzel: the power of each tone's frequency over the window, which
    // for a pure tone is about the window's length times its mean power / 2.
    int loudest = 0;
    double loudestPower = 0;
    for (const int tone : tones) {
        const double coefficient = 2 * std::cos(2 * std::numbers::pi * tone / kRate);
        double previous = 0, beforePrevious = 0;
        for (const double sample : samples) {
            const double current = sample + coefficient * previous - beforePrevious;
            beforePrevious = previous;
            previous = current;
        }
        const double power = previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious;
        if (power > loudestPower) {
            loudestPower = power;
            loudest = tone;
        }
    }
    // The tone holds most of what is heard, and what is heard is no silence.
    const double share = 2 * loudestPower / (static_cast<double>(samples.size()) * total + 1e-12);
    // A mean square of 1e-6 is a level of 0.001 of full scale.
    return total / static_cast<double>(samples.size()) > 1e-6 && share > 0.5 ? loudest : 0;
}
