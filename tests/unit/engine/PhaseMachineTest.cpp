#include "QtPrinters.h"

#include "engine/FailureText.h"
#include "engine/PhaseMachine.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Phase = EngineState::Phase;

constexpr int kShortTimeoutMs = 30;

// A disc just started, libVLC told to play it.
struct StartedDisc {
    EngineState state;
    PhaseMachine machine;

    explicit StartedDisc(Phase phase, int pictureTimeoutMs = PhaseMachine::kPictureTimeoutMs)
        : machine(state, pictureTimeoutMs)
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
    machine.heldForRewind();
    machine.heldForRewind();
    EXPECT_FALSE(machine.reported(Phase::Paused).changes);
    EXPECT_FALSE(machine.reported(Phase::Paused).changes);
    EXPECT_TRUE(machine.reported(Phase::Paused).changes);

    // A stop forgets the pauses the rewind still had coming.
    machine.heldForRewind();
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
    StartedDisc disc(Phase::Paused, kShortTimeoutMs);
    QSignalSpy noPicture(&disc.machine, &PhaseMachine::noPicture);
    EXPECT_FALSE(noPicture.wait(kShortTimeoutMs * 4));
    disc.state.phase = Phase::Playing;
    EXPECT_TRUE(noPicture.wait(kShortTimeoutMs * 20));
    EXPECT_EQ(noPicture.count(), 1);
}

TEST(PhaseMachine, AShownPictureOrAStopEndsTheWatch)
{
    for (const bool stopped : {false, true}) {
        StartedDisc disc(Phase::Opening, kShortTimeoutMs);
        QSignalSpy noPicture(&disc.machine, &PhaseMachine::noPicture);
        if (stopped)
            disc.machine.stopAsked();
        else
            disc.machine.pictureShown();
        EXPECT_FALSE(noPicture.wait(kShortTimeoutMs * 4)) << stopped;
    }
}

} // namespace
