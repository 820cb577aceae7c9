#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>

// What the test's sound server plays, recorded from its null sink's monitor
// (parec, tests/with-sound-server.sh): 48 kHz mono, 16 bits. Tells which of
// some tones is the loudest in the last moment, and how loud it is.
class SoundRecorder
{
public:
    static constexpr int kRate = 48000;

    SoundRecorder();
    ~SoundRecorder();
    SoundRecorder(const SoundRecorder &) = delete;
    SoundRecorder &operator=(const SoundRecorder &) = delete;

    [[nodiscard]] bool recording() const { return m_parec.state() == QProcess::Running; }
    // The tone of those given (in Hz) whose power over the last windowMs is
    // the greatest, where it holds most of the sound's power; 0 for silence
    // or none of them.
    [[nodiscard]] int toneHeard(const QList<int> &tones, int windowMs = 250);
    // The root mean square of the last windowMs, 0 to 1 of full scale.
    [[nodiscard]] double level(int windowMs = 250);

private:
    [[nodiscard]] QList<double> lastSamples(int windowMs);

    QProcess m_parec;
    QByteArray m_sound;
};
