#include "QtPrinters.h"

#include "engine/FailureText.h"
#include "engine/PhaseMachine.h"
#include "engine/ProcessorWait.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>

namespace {

using Phase = EngineState::Phase;

constexpr int kShortTimeoutMs = 30;

// A disc just started, libVLC told to play it.
struct StartedDisc {
    EngineState state;
    PhaseMachine machine;

    // How long the engine's threads have waited for a processor, as the test says.
    qint64 processorWaitMs = 0;

    explicit StartedDisc(Phase phase, PhaseMachine::PictureWait pictureWait = {})
        : machine(state, pictureWait, [this] { return processorWaitMs; })
    {
        state.phase = phase;
        machine.discOpened();
        machine.mediaStarting();
        machine.watchForPicture();
    }
};

// A disc started and played as far as the row says, then a phase from libVLC.
TEST(PhaseMachine, TellsWhenPlayLedNowhereAndWhatAPhaseChanges)
{
    enum class Before { Started, PictureShown, TitleReported, StopAsked };
    struct Row {
        const char *what;
        Phase phase;
        Before before;
        Phase reported;
        bool ended;
        QString failure;
        bool stopAtEnd;
        bool changes;
    };
    const Row rows[] = {
        {"playing begins", Phase::Opening, Before::Started, Phase::Playing, false, {}, false, true},
        {"the user's pause", Phase::Playing, Before::PictureShown, Phase::Paused, false, {}, false, true},
        {"told twice", Phase::Paused, Before::PictureShown, Phase::Paused, false, {}, false, false},
        {"ended before any picture", Phase::Playing, Before::Started, Phase::Stopped, true,
         FailureText::nothingShown(), false, false},
        {"ended in the menus without a title", Phase::Playing, Before::PictureShown, Phase::Stopped, true,
         FailureText::endedWithoutTitle(), false, false},
        {"ended after a title", Phase::Playing, Before::TitleReported, Phase::Stopped, true, {}, true, true},
        {"stopped by the user", Phase::Playing, Before::StopAsked, Phase::Stopped, true, {},
         false, true},
        {"the stop's own event once stopped", Phase::Stopped, Before::StopAsked, Phase::Stopped, true, {}, false,
         false},
        {"a stopped disc's late Playing", Phase::Stopped, Before::StopAsked, Phase::Playing, false, {}, false, false},
        {"no disc opened yet", Phase::Idle, Before::Started, Phase::Playing, false, {}, false, false},
    };
    for (const Row &row : rows) {
        StartedDisc disc(row.phase);
        PhaseMachine &machine = disc.machine;
        if (row.before >= Before::PictureShown)
            machine.pictureShown();
        if (row.before >= Before::TitleReported)
            machine.titleReported();
        if (row.before == Before::StopAsked)
            machine.stopAsked();
        const PhaseMachine::Step step = machine.reported(row.reported);
        EXPECT_EQ(step.ended, row.ended) << row.what;
        EXPECT_EQ(step.failure.value_or(QString()), row.failure) << row.what;
        EXPECT_EQ(step.stopAtEnd, row.stopAtEnd) << row.what;
        EXPECT_EQ(step.changes, row.changes) << row.what;
    }
}

TEST(PhaseMachine, TheRewindsOwnPausesAreNotTheUsers)
{
    StartedDisc disc(Phase::Playing);
    PhaseMachine &machine = disc.machine;
    machine.heldStill();
    machine.heldStill();
    EXPECT_FALSE(machine.reported(Phase::Paused).changes);
    EXPECT_FALSE(machine.reported(Phase::Paused).changes);
    EXPECT_TRUE(machine.reported(Phase::Paused).changes);

    // A stop forgets the pauses the rewind still had coming.
    machine.heldStill();
    machine.stopAsked();
    EXPECT_TRUE(machine.reported(Phase::Paused).changes);
}

TEST(PhaseMachine, EndsAtTheDiscsEndOnce)
{
    StartedDisc disc(Phase::Playing);
    PhaseMachine &machine = disc.machine;
    machine.pictureShown();
    machine.titleReported();
    EXPECT_TRUE(machine.reported(Phase::Stopped).stopAtEnd);
    // The stop the engine asks for then comes back as a plain stop.
    disc.state.phase = Phase::Stopped;
    const PhaseMachine::Step again = machine.reported(Phase::Stopped);
    EXPECT_FALSE(again.stopAtEnd);
    EXPECT_FALSE(again.failure.has_value());
}

TEST(PhaseMachine, TellsLibvlcsErrorsByWhereTheDiscIs)
{
    StartedDisc disc(Phase::Opening);
    PhaseMachine &machine = disc.machine;
    const QString detail = QStringLiteral("Encrypted DVD support unavailable");
    EXPECT_EQ(machine.errorFailure(detail), FailureText::unreadable(detail));
    disc.state.phase = Phase::Playing;
    EXPECT_EQ(machine.errorFailure(detail), FailureText::playbackFailed(detail));
    // What libVLC says as it winds down a disc that is stopped already.
    machine.stopAsked();
    EXPECT_FALSE(machine.errorFailure(detail).has_value());
}

TEST(PhaseMachine, TellsOfNoPictureAfterTheTimeoutUnlessPaused)
{
    // Paused before the first picture: it waits on, and tells once playing.
    StartedDisc disc(Phase::Paused, {.timeoutMs = kShortTimeoutMs});
    QSignalSpy noPicture(&disc.machine, &PhaseMachine::noPicture);
    EXPECT_FALSE(noPicture.wait(kShortTimeoutMs * 4));
    disc.state.phase = Phase::Playing;
    EXPECT_TRUE(noPicture.wait(kShortTimeoutMs * 20));
    EXPECT_EQ(noPicture.count(), 1);
}

// On a loaded machine the engine's threads wait for a processor: the picture
// is waited for on, as long as that lasts and up to the longest wait, and on
// an idle machine no longer than the timeout.
TEST(PhaseMachine, WaitsLongerForThePictureWhileTheMachineIsLoaded)
{
    constexpr PhaseMachine::PictureWait kWait{.timeoutMs = 30, .longestMs = 600};
    constexpr int kTimeoutMs = kWait.timeoutMs;
    StartedDisc disc(Phase::Opening, kWait);
    QSignalSpy noPicture(&disc.machine, &PhaseMachine::noPicture);
    // Waiting a processor's worth all along: not told until the longest wait.
    QElapsedTimer clock;
    clock.start();
    QTimer loaded;
    QObject::connect(&loaded, &QTimer::timeout, [&] { disc.processorWaitMs += PhaseMachine::kLoadedWaitMs; });
    loaded.start(kTimeoutMs / 5);
    ASSERT_TRUE(noPicture.wait(kWait.longestMs + 5000));
    EXPECT_GE(clock.elapsed(), kWait.longestMs - kTimeoutMs);

    // Loaded for a while, then idle: told one timeout after the load went.
    StartedDisc again(Phase::Opening, kWait);
    QSignalSpy told(&again.machine, &PhaseMachine::noPicture);
    again.processorWaitMs = PhaseMachine::kLoadedWaitMs;
    clock.restart();
    ASSERT_TRUE(told.wait(4 * kTimeoutMs));
    EXPECT_GE(clock.elapsed(), 2 * kTimeoutMs - 50);
}

// A slow drive's reader trying past a stretch it cannot read before the first
// picture: waited for on, up to the longest wait, and no longer once it is past.
TEST(PhaseMachine, WaitsLongerForThePictureWhileTheReaderGetsPastAStretch)
{
    constexpr PhaseMachine::PictureWait kWait{.timeoutMs = 30, .longestMs = 600};
    StartedDisc disc(Phase::Opening, kWait);
    bool skipping = true;
    disc.machine.setReaderSkipping([&] { return skipping; });
    QSignalSpy noPicture(&disc.machine, &PhaseMachine::noPicture);
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(noPicture.wait(kWait.longestMs + 5000));
    EXPECT_GE(clock.elapsed(), kWait.longestMs - kWait.timeoutMs);

    StartedDisc again(Phase::Opening, kWait);
    again.machine.setReaderSkipping([&] { return skipping; });
    QSignalSpy told(&again.machine, &PhaseMachine::noPicture);
    skipping = false;
    clock.restart();
    ASSERT_TRUE(told.wait(4 * kWait.timeoutMs));
    EXPECT_LT(clock.elapsed(), kWait.longestMs / 2);
}

// Threads that want a processor and do not get one: four spinning on one.
TEST(ProcessorWait, CountsWhatThreadsWaitedForAProcessor)
{
    const qint64 before = ProcessorWait::soFarMs();
    std::atomic<bool> stop = false;
    std::vector<std::thread> spinning;
    for (int thread = 0; thread < 4; ++thread) {
        spinning.emplace_back([&stop] {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(0, &one);
            pthread_setaffinity_np(pthread_self(), sizeof one, &one);
            while (!stop) {
            }
        });
    }
    QTest::qWait(400);
    const qint64 during = ProcessorWait::soFarMs();
    stop = true;
    for (std::thread &thread : spinning)
        thread.join();
    // Three of four wait at any moment: some 1.2 s in all; the threads are
    // counted while they run.
    EXPECT_GE(during - before, 400);
}

TEST(PhaseMachine, AShownPictureOrAStopEndsTheWatch)
{
    for (const bool stopped : {false, true}) {
        StartedDisc disc(Phase::Opening, {.timeoutMs = kShortTimeoutMs});
        QSignalSpy noPicture(&disc.machine, &PhaseMachine::noPicture);
        if (stopped)
            disc.machine.stopAsked();
        else
            disc.machine.pictureShown();
        EXPECT_FALSE(noPicture.wait(kShortTimeoutMs * 4)) << stopped;
    }
}

} // namespace
