#include "FakeEngineHost.h"
#include "QtPrinters.h"

#include "session/CommandText.h"
#include "session/DiscSession.h"
#include "session/DvdError.h"
#include "session/DvdMenuId.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>

namespace {

using Command = DiscSession::Command;
using Kind = EngineHost::Command::Kind;
using Phase = EngineState::Phase;

// A disc of two titles in two title sets: title 1 has three chapters and its
// set has a root menu; title 2 has one chapter and its set has none.
std::shared_ptr<const DiscInfo> twoTitleDisc(bool titleMenu = true)
{
    DiscInfo disc;
    disc.titles = {{.chapters = 3, .titleSet = 1}, {.chapters = 1, .titleSet = 2}};
    disc.titleSets = {{.hasRootMenu = true}, {.hasRootMenu = false}};
    disc.hasTitleMenu = titleMenu;
    return std::make_shared<const DiscInfo>(disc);
}

EngineState stateOf(Phase phase, int title = -1, int chapter = -1, std::shared_ptr<const DiscInfo> disc = twoTitleDisc())
{
    EngineState state;
    state.phase = phase;
    state.title = title;
    state.chapter = chapter;
    state.titleSet = title >= 1 ? disc->titleSetOf(title) : 0;
    state.disc = std::move(disc);
    return state;
}

struct SessionFixture {
    FakeEngineHost host;
    DiscSession session{host, QStringLiteral("/media/disc")};

    // Brings the session to a state as the engine would report it.
    void at(const EngineState &state)
    {
        if (state.phase != Phase::Idle && session.state().phase == Phase::Idle) {
            session.play();
            host.commands.clear();
        }
        host.report(state);
    }
};

TEST(DiscSession, DecidesWhatEachCommandMayDoInEveryState)
{
    const QString none;
    struct Row {
        const char *what;
        EngineState state;
        Command command;
        QString refusal; // empty: allowed
    };
    const Row rows[] = {
        {"idle: pause", stateOf(Phase::Idle), Command::Pause, CommandText::notPlaying()},
        {"idle: next", stateOf(Phase::Idle), Command::NextChapter, CommandText::notPlaying()},
        {"idle: fast forward", stateOf(Phase::Idle), Command::FastForward, CommandText::notPlaying()},
        {"idle: root menu", stateOf(Phase::Idle), Command::RootMenu, CommandText::notPlaying()},
        {"idle: play", stateOf(Phase::Idle), Command::Play, none},
        {"idle: stop", stateOf(Phase::Idle), Command::Stop, none},
        {"opening: pause", stateOf(Phase::Opening), Command::Pause, none},
        {"opening: next", stateOf(Phase::Opening), Command::NextChapter, CommandText::notPlaying()},
        {"menu: next", stateOf(Phase::Playing, 0), Command::NextChapter, CommandText::chapterInMenu()},
        {"menu: previous", stateOf(Phase::Playing, 0), Command::PreviousChapter, CommandText::chapterInMenu()},
        {"menu: rewind", stateOf(Phase::Playing, 0), Command::Rewind, CommandText::speedInMenu()},
        {"menu: title menu", stateOf(Phase::Playing, 0), Command::TitleMenu, none},
        {"menu: root menu", stateOf(Phase::Playing, 0), Command::RootMenu, none},
        {"first chapter: next", stateOf(Phase::Playing, 1, 0), Command::NextChapter, none},
        {"last chapter: next", stateOf(Phase::Playing, 1, 2), Command::NextChapter, CommandText::lastChapter()},
        {"last chapter: previous", stateOf(Phase::Playing, 1, 2), Command::PreviousChapter, none},
        {"paused title: next", stateOf(Phase::Paused, 1, 0), Command::NextChapter, none},
        {"paused title: pause", stateOf(Phase::Paused, 1, 0), Command::Pause, none},
        {"title: fast forward", stateOf(Phase::Playing, 1, 1), Command::FastForward, none},
        {"one-chapter title: next", stateOf(Phase::Playing, 2, 0), Command::NextChapter, CommandText::lastChapter()},
        {"set without menus: root menu", stateOf(Phase::Playing, 2, 0), Command::RootMenu, CommandText::noRootMenu()},
        {"set without menus: title menu", stateOf(Phase::Playing, 2, 0), Command::TitleMenu, none},
        {"disc without title menu", stateOf(Phase::Playing, 1, 0, twoTitleDisc(false)), Command::TitleMenu,
         CommandText::noTitleMenu()},
        {"stopped: pause", stateOf(Phase::Stopped, 1, 0), Command::Pause, CommandText::notPlaying()},
        {"stopped: previous", stateOf(Phase::Stopped, 1, 0), Command::PreviousChapter, CommandText::notPlaying()},
    };
    for (const Row &row : rows) {
        SessionFixture fixture;
        fixture.at(row.state);
        const std::optional<QString> refusal = fixture.session.refusal(row.command);
        EXPECT_EQ(refusal.value_or(QString()), row.refusal) << row.what;
        EXPECT_EQ(fixture.session.can(row.command), row.refusal.isEmpty()) << row.what;
    }
}

TEST(DiscSession, ACommandRefusedRaisesItsTextAndAsksNothingOfTheEngine)
{
    struct Row {
        const char *what;
        EngineState state;
        std::function<void(DiscSession &)> call;
        QString text;
    };
    const Row rows[] = {
        {"next in the menu", stateOf(Phase::Playing, 0), [](DiscSession &s) { s.nextChapter(); },
         CommandText::chapterInMenu()},
        {"next in the last chapter", stateOf(Phase::Playing, 1, 2), [](DiscSession &s) { s.nextChapter(); },
         CommandText::lastChapter()},
        {"pause when stopped", stateOf(Phase::Stopped), [](DiscSession &s) { s.pause(); }, CommandText::notPlaying()},
        {"a speed of zero", stateOf(Phase::Playing, 1, 0), [](DiscSession &s) { s.playForwards(0.0); },
         CommandText::badSpeed()},
        {"a speed beyond any", stateOf(Phase::Playing, 1, 0), [](DiscSession &s) { s.playBackwards(1000.0); },
         CommandText::badSpeed()},
        {"an unknown menu", stateOf(Phase::Playing, 1, 0), [](DiscSession &s) { s.showMenu(7); },
         CommandText::unknownMenu(7)},
        {"the chapter in a menu", stateOf(Phase::Playing, 0), [](DiscSession &s) { (void)s.currentChapter(); },
         CommandText::noChapterInMenu()},
    };
    for (const Row &row : rows) {
        SessionFixture fixture;
        fixture.at(row.state);
        try {
            row.call(fixture.session);
            ADD_FAILURE() << row.what << ": no failure";
        } catch (const DvdError &error) {
            EXPECT_EQ(error.description(), row.text) << row.what;
        }
        EXPECT_TRUE(fixture.host.commands.isEmpty()) << row.what;
    }
}

TEST(DiscSession, CommandsThatMayGoAskTheEngineOnce)
{
    SessionFixture fixture;
    fixture.session.play();
    fixture.session.play(); // still opening: nothing more
    ASSERT_EQ(fixture.host.kinds(), (QList<Kind>{Kind::Open}));
    EXPECT_EQ(fixture.host.commands[0].path, QStringLiteral("/media/disc"));

    fixture.host.commands.clear();
    fixture.host.report(stateOf(Phase::Playing, 1, 1));
    fixture.session.nextChapter();
    fixture.session.previousChapter();
    fixture.session.playForwards(3.0);
    fixture.session.showMenu(static_cast<qint32>(DvdMenuId::Root));
    fixture.session.showMenu(static_cast<qint32>(DvdMenuId::Title));
    fixture.session.play();
    ASSERT_EQ(fixture.host.kinds(), (QList<Kind>{Kind::PlayChapter, Kind::PlayChapter, Kind::PlayForwards,
                                                 Kind::ShowRootMenu, Kind::ShowTitleMenu, Kind::Resume}));
    // The chapter after the one shown, then back from the one asked for.
    EXPECT_EQ(fixture.host.commands[0].chapter, 2);
    EXPECT_EQ(fixture.host.commands[1].chapter, 1);
    EXPECT_EQ(fixture.host.commands[2].speed, 3.0);

    // Before the first chapter: its own start.
    fixture.host.commands.clear();
    fixture.host.report(stateOf(Phase::Playing, 1, 0));
    fixture.session.previousChapter();
    EXPECT_EQ(fixture.host.commands.value(0).chapter, 0);
}

TEST(DiscSession, ASecondPressBeforeTheJumpShowsCountsFromTheChapterAskedFor)
{
    SessionFixture fixture;
    fixture.at(stateOf(Phase::Playing, 1, 0));
    fixture.session.nextChapter();
    // The picture, and with it the state, is still in the first chapter.
    fixture.host.report(stateOf(Phase::Playing, 1, 0));
    EXPECT_EQ(fixture.session.refusal(Command::NextChapter).value_or(QString()), QString());
    fixture.session.nextChapter();
    // The last chapter asked for: no further.
    EXPECT_EQ(fixture.session.refusal(Command::NextChapter), CommandText::lastChapter());
    ASSERT_EQ(fixture.host.commands.size(), 2);
    EXPECT_EQ(fixture.host.commands[0].chapter, 1);
    EXPECT_EQ(fixture.host.commands[1].chapter, 2);

    // Once the picture is there, the state counts again: the disc playing on
    // into its last chapter leaves no next one. So it does once the disc has
    // refused a jump.
    SessionFixture reached;
    reached.at(stateOf(Phase::Playing, 1, 0));
    reached.session.nextChapter();
    reached.host.report(stateOf(Phase::Playing, 1, 1));
    reached.host.report(stateOf(Phase::Playing, 1, 2));
    EXPECT_EQ(reached.session.refusal(Command::NextChapter), CommandText::lastChapter());

    fixture.host.report(stateOf(Phase::Playing, 1, 2));
    fixture.session.previousChapter();
    EXPECT_EQ(fixture.host.commands.value(2).chapter, 1);
    emit fixture.host.refused(EngineProtocol::Refusal::Chapter);
    fixture.session.previousChapter();
    EXPECT_EQ(fixture.host.commands.value(3).chapter, 1);
}

TEST(DiscSession, AStopHoldsUntilTheEngineHasStoppedAndTheNextPlayOpensAgain)
{
    SessionFixture fixture;
    fixture.at(stateOf(Phase::Playing, 1, 0));
    fixture.session.stop();
    EXPECT_EQ(fixture.session.state().phase, Phase::Stopped);
    // What the engine said before it had the stop changes nothing.
    fixture.host.report(stateOf(Phase::Playing, 1, 1));
    EXPECT_EQ(fixture.session.state().phase, Phase::Stopped);
    EXPECT_FALSE(fixture.session.can(Command::NextChapter));
    fixture.host.report(stateOf(Phase::Stopped, 1, 1));
    fixture.session.stop(); // already stopped: nothing more
    fixture.session.play();
    EXPECT_EQ(fixture.host.kinds(), (QList<Kind>{Kind::Stop, Kind::Open}));
}

TEST(DiscSession, TellsTimesOfTitlesOnlyAndTheChapterOfTheState)
{
    SessionFixture fixture;
    QSignalSpy times(&fixture.session, &DiscSession::timeReported);
    fixture.at(stateOf(Phase::Playing, 0));
    fixture.host.reportTime(0x00050000, 0, 0); // of the menus: not a title's
    EXPECT_EQ(times.count(), 0);
    fixture.host.report(stateOf(Phase::Playing, 1, 1));
    fixture.host.reportTime(0x000b0000, 1, 1);
    ASSERT_EQ(times.count(), 1);
    EXPECT_EQ(times[0][0].toInt(), 0x000b0000);
    EXPECT_EQ(fixture.session.lastTimeCode(), 0x000b0000);
    EXPECT_EQ(fixture.session.currentChapter(), 2);
    // Back in the menus, the title's time is no one's.
    fixture.host.report(stateOf(Phase::Playing, 0));
    EXPECT_FALSE(fixture.session.lastTimeCode());
}

TEST(DiscSession, RefusedJumpsAndAMissingEngineAreToldInPlainWords)
{
    SessionFixture fixture;
    QSignalSpy failures(&fixture.session, &DiscSession::failed);
    QSignalSpy changes(&fixture.session, &DiscSession::stateChanged);
    fixture.at(stateOf(Phase::Playing, 1, 0));
    emit fixture.host.refused(EngineProtocol::Refusal::Chapter);
    emit fixture.host.refused(EngineProtocol::Refusal::RootMenu);
    emit fixture.host.refused(EngineProtocol::Refusal::TitleMenu);
    // Told from the event loop, once the engine's report has been handled.
    EXPECT_EQ(failures.count(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return failures.count() >= 3; }));
    ASSERT_EQ(failures.count(), 3);
    EXPECT_EQ(failures[0][0].toString(), CommandText::chapterRefused());
    EXPECT_EQ(failures[1][0].toString(), CommandText::noRootMenu());
    EXPECT_EQ(failures[2][0].toString(), CommandText::noTitleMenu());
    // A refused jump leaves the disc playing where it is.
    EXPECT_EQ(fixture.session.state().phase, Phase::Playing);

    const int before = changes.count();
    emit fixture.host.unavailable();
    EXPECT_TRUE(QTest::qWaitFor([&] { return failures.count() >= 4; }));
    EXPECT_EQ(failures.count(), 4);
    EXPECT_EQ(failures[3][0].toString(), CommandText::engineUnavailable());
    EXPECT_EQ(fixture.session.state().phase, Phase::Stopped);
    EXPECT_EQ(changes.count(), before + 1);
}

TEST(DiscSession, MenuKeysGoToTheEngineOnlyWhileAMenuShows)
{
    SessionFixture fixture;
    EXPECT_FALSE(fixture.session.navigate(MenuNavigation::Down));
    fixture.at(stateOf(Phase::Playing, 1, 0));
    EXPECT_FALSE(fixture.session.navigate(MenuNavigation::Down));
    fixture.host.report(stateOf(Phase::Playing, 0));
    EXPECT_TRUE(fixture.session.navigate(MenuNavigation::Down));
    ASSERT_EQ(fixture.host.kinds(), (QList<Kind>{Kind::Navigate}));
    EXPECT_EQ(fixture.host.commands[0].direction, MenuNavigation::Down);
}

TEST(DiscSession, TheVolumeIsBoundedGoesInStepsAndAnyChangeEndsAMute)
{
    // Each row from full volume, unmuted, with or without a disc.
    struct Row {
        const char *what;
        std::function<void(DiscSession &)> change;
        int volume;
        bool muted;
        int audible;
    };
    const Row rows[] = {
        {"a step down", [](DiscSession &s) { s.changeVolume(-1); }, 95, false, 95},
        {"three steps down", [](DiscSession &s) { s.changeVolume(-3); }, 85, false, 85},
        {"below nothing", [](DiscSession &s) { s.setVolume(-20); }, 0, false, 0},
        {"beyond the disc's own level",
         [](DiscSession &s) {
             s.setVolume(40);
             s.setVolume(140);
         },
         100, false, 100},
        {"muted", [](DiscSession &s) { s.setMuted(true); }, 100, true, 0},
        {"muted, then a step down",
         [](DiscSession &s) {
             s.setMuted(true);
             s.changeVolume(-1);
         },
         95, false, 95},
        {"muted, then set", [](DiscSession &s) {
             s.setMuted(true);
             s.setVolume(40);
         },
         40, false, 40},
    };
    for (const bool disc : {false, true}) {
        for (const Row &row : rows) {
            SessionFixture fixture;
            if (disc)
                fixture.at(stateOf(Phase::Playing, 1, 0));
            QSignalSpy changes(&fixture.session, &DiscSession::volumeChanged);
            row.change(fixture.session);
            EXPECT_EQ(fixture.session.state().volume, row.volume) << row.what;
            EXPECT_EQ(fixture.session.state().muted, row.muted) << row.what;
            EXPECT_EQ(fixture.session.audibleVolume(), row.audible) << row.what;
            ASSERT_FALSE(fixture.host.commands.isEmpty()) << row.what;
            EXPECT_EQ(fixture.host.commands.last().kind, Kind::SetVolume) << row.what;
            EXPECT_EQ(fixture.host.commands.last().volume, row.volume) << row.what;
            EXPECT_EQ(fixture.host.commands.last().muted, row.muted) << row.what;
            EXPECT_GE(changes.count(), 1) << row.what;
        }
    }

    // Already there: nothing asked, nothing told.
    SessionFixture fixture;
    QSignalSpy changes(&fixture.session, &DiscSession::volumeChanged);
    fixture.session.changeVolume(1);
    fixture.session.setMuted(false);
    EXPECT_TRUE(fixture.host.commands.isEmpty());
    EXPECT_EQ(changes.count(), 0);
}

TEST(DiscSession, TheVolumeAskedHoldsUntilTheEngineShowsItThenTheEnginesCounts)
{
    SessionFixture fixture;
    fixture.at(stateOf(Phase::Playing, 1, 0));
    fixture.session.changeVolume(-1);
    fixture.session.changeVolume(-1);
    ASSERT_EQ(fixture.host.commands.size(), 2);
    EXPECT_EQ(fixture.host.commands[1].volume, 90);

    const quint32 last = fixture.host.commands[1].soundRequest;
    EXPECT_EQ(fixture.host.commands[0].soundRequest + 1, last);

    // States the engine sent before it had the commands, or between them:
    // the volume stays.
    QSignalSpy changes(&fixture.session, &DiscSession::volumeChanged);
    EngineState before = stateOf(Phase::Playing, 1, 1);
    fixture.host.report(before);
    before.volume = 95;
    before.soundRequest = fixture.host.commands[0].soundRequest;
    fixture.host.report(before);
    EXPECT_EQ(fixture.session.state().volume, 90);
    EXPECT_EQ(fixture.session.state().chapter, 1);
    EXPECT_EQ(changes.count(), 0);

    EngineState shown = stateOf(Phase::Playing, 1, 1);
    shown.volume = 90;
    shown.soundRequest = last;
    fixture.host.report(shown);
    EXPECT_EQ(fixture.session.state().volume, 90);
    // From then on the engine's word is the volume, as after a new helper.
    shown.volume = 60;
    shown.muted = true;
    fixture.host.report(shown);
    EXPECT_EQ(fixture.session.state().volume, 60);
    EXPECT_TRUE(fixture.session.state().muted);
    EXPECT_EQ(changes.count(), 1);
    fixture.session.changeVolume(1);
    EXPECT_EQ(fixture.host.commands.last().volume, 65);
    EXPECT_FALSE(fixture.host.commands.last().muted);
}

// The desktop sets 50, then the wheel turns 50 notches up and 50 down faster
// than the engine answers, and the engine's states come back late, in
// reverse or shuffled: each notch goes on from the one before, and the sound
// ends where the last change asked, with the same volume asked several times
// on the way.
TEST(DiscSession, EveryChangeOfTheVolumeEndsWhereTheLastAskedWhateverTheOrderOfTheEchoes)
{
    enum class Order { Lagging, Reversed, Shuffled };
    for (const Order order : {Order::Lagging, Order::Reversed, Order::Shuffled}) {
        const int row = static_cast<int>(order);
        SessionFixture fixture;
        fixture.at(stateOf(Phase::Playing, 1, 0));
        std::mt19937 random(26);
        // What the engine has sent and the session not had yet: the state
        // after each change it carried out.
        QList<EngineState> echoes;
        const auto deliver = [&](qsizetype index) {
            fixture.host.report(echoes.takeAt(index));
        };
        qsizetype asked = 0;
        const auto engineTakesNewCommands = [&] {
            for (; asked < fixture.host.commands.size(); ++asked) {
                const EngineHost::Command &command = fixture.host.commands[asked];
                EngineState echo = stateOf(Phase::Playing, 1, 0);
                echo.volume = command.volume;
                echo.muted = command.muted;
                echo.soundRequest = command.soundRequest;
                echoes.append(echo);
            }
            if (order == Order::Lagging) {
                // In order, some changes behind, a few at a time: on the way
                // down the state of the same volume on the way up comes
                // just after that volume is asked, and more after it.
                if (echoes.size() > 4) {
                    for (int sent = 0; sent < 3; ++sent)
                        deliver(0);
                }
            } else if (order == Order::Shuffled && !echoes.isEmpty() && random() % 2 == 0) {
                deliver(static_cast<qsizetype>(random() % echoes.size()));
            }
        };

        fixture.session.setVolume(50);
        engineTakesNewCommands();
        int expected = 50;
        for (const int notch : {1, -1}) {
            for (int turned = 0; turned < 50; ++turned) {
                fixture.session.changeVolume(notch);
                engineTakesNewCommands();
                expected = std::clamp(expected + notch * DiscSession::kVolumeStep, 0, EngineState::kFullVolume);
                ASSERT_EQ(fixture.session.state().volume, expected) << "order " << row << ", notch " << turned;
            }
        }
        while (!echoes.isEmpty()) {
            switch (order) {
            case Order::Lagging: deliver(0); break;
            case Order::Reversed: deliver(echoes.size() - 1); break;
            case Order::Shuffled: deliver(static_cast<qsizetype>(random() % echoes.size())); break;
            }
        }
        EXPECT_EQ(fixture.session.state().volume, 0) << "order " << row;
        EXPECT_EQ(fixture.session.audibleVolume(), 0) << "order " << row;
        EXPECT_EQ(fixture.host.commands.last().volume, 0) << "order " << row;
        fixture.session.changeVolume(1);
        EXPECT_EQ(fixture.host.commands.last().volume, 5) << "order " << row;
    }
}

TEST(DiscSession, AnotherDiscIsOpenedAtOnceWhileOneIsOpenAndAtTheNextPlayOtherwise)
{
    SessionFixture fixture;
    fixture.session.openDisc(QStringLiteral("/media/second"));
    EXPECT_TRUE(fixture.host.commands.isEmpty());
    fixture.session.play();
    ASSERT_EQ(fixture.host.kinds(), QList<Kind>{Kind::Open});
    EXPECT_EQ(fixture.host.commands[0].path, QStringLiteral("/media/second"));

    fixture.host.commands.clear();
    fixture.at(stateOf(Phase::Playing, 1, 0));
    fixture.session.openDisc(QStringLiteral("/media/third"));
    ASSERT_EQ(fixture.host.kinds(), QList<Kind>{Kind::Open});
    EXPECT_EQ(fixture.host.commands[0].path, QStringLiteral("/media/third"));
    EXPECT_EQ(fixture.session.state().phase, Phase::Opening);
}

} // namespace
