/*
 * Drives a DiscSession through a FakeEngineHost, which records the commands the session sends and
 * lets a test report states, times and refusals as an engine would. A test brings the session to a
 * state, acts on it, and compares the recorded commands and the session's signals with what it
 * expects. Discs come and go through setDrives, ejects go to an ejector that holds its callbacks
 * until the test answers, and kept places go through a StateStore in a temporary directory. The
 * session refuses some calls by throwing DvdError and others by a signal.
 */
#include "FakeEngineHost.h"
#include "QtPrinters.h"

#include "session/CommandText.h"
#include "session/DiscSession.h"
#include "session/DvdError.h"
#include "session/DriveEjector.h"
#include "session/DvdMenuId.h"
#include "session/StateStore.h"

#include <QSignalSpy>
#include <QTemporaryDir>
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
    // Titles and title sets are numbered from 1, so titles[0] is title 1 and titleSets[0] is set
    // 1. Title 2 falls in the set without a root menu, which the menu rows of the command table
    // depend on.
    DiscInfo disc;
    disc.titles = {{.chapters = 3, .titleSet = 1}, {.chapters = 1, .titleSet = 2}};
    disc.titleSets = {{.hasRootMenu = true}, {.hasRootMenu = false}};
    disc.hasTitleMenu = titleMenu;
    return std::make_shared<const DiscInfo>(disc);
}

// Title 0 means the menus, and chapters count from 0: chapter 2 is the last of title 1's three,
// chapter 0 the last of title 2's one. The sound and stream fields keep their defaults, so a test
// that needs them sets them on the state it gets back.
EngineState stateOf(Phase phase, int title = -1, int chapter = -1, std::shared_ptr<const DiscInfo> disc = twoTitleDisc())
{
    EngineState state;
    state.phase = phase;
    state.title = title;
    state.chapter = chapter;
    // Must come before the move below, which leaves disc empty: looking up the title set
    // afterwards would go through a null pointer. Titles below 1 have no set and get 0 without a
    // lookup.
    state.titleSet = title >= 1 ? disc->titleSetOf(title) : 0;
    state.disc = std::move(disc);
    return state;
}

// The host is declared before the session because members are built in order and destroyed in
// reverse: the session works on this very host, so the host must exist first and go last.
struct SessionFixture {
    FakeEngineHost host;
    DiscSession session{host, QStringLiteral("/media/disc")};

    // Brings the session to a state as the engine would report it.
    void at(const EngineState &state)
    {
        // An idle session is asked to play first, so that it has a disc on order before the engine
        // speaks of one. The Open this sends is cleared, and a test's recorded commands then start
        // from none. Once the session has left Idle, at() only reports and leaves the recorded
        // commands as they are.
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
    // A pause is taken while the disc is still opening, a chapter step is not, since there is no
    // chapter to count from yet. The root menu belongs to the title set, so title 2 is refused it;
    // the title menu belongs to the disc and is open to title 2 as well. Pausing what is already
    // paused is allowed.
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
        {"idle: jump", stateOf(Phase::Idle), Command::Jump, CommandText::notPlaying()},
        {"menu: jump", stateOf(Phase::Playing, 0), Command::Jump, CommandText::jumpInMenu()},
        {"title: jump", stateOf(Phase::Playing, 1, 1), Command::Jump, none},
        {"paused title: jump", stateOf(Phase::Paused, 1, 1), Command::Jump, none},
    };
    for (const Row &row : rows) {
        // A fresh session for each row: a chapter or a stop asked for in one row would otherwise
        // still count in the next.
        SessionFixture fixture;
        fixture.at(row.state);
        // An allowed command has no refusal at all, which value_or turns into an empty string to
        // match the table's column. can() has to agree with it: true exactly where the text is
        // empty.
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
    // The two speeds and menu 7 are refused for their argument, since title 1 is playing.
    // currentChapter() is a question rather than a command but throws in the menus all the same;
    // its result is cast away because the row is about the throw.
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
            // Reached only if the call came back without throwing. It records the failure and
            // throws nothing itself, so the remaining rows still run.
            ADD_FAILURE() << row.what << ": no failure";
        } catch (const DvdError &error) {
            EXPECT_EQ(error.description(), row.text) << row.what;
        }
        // at() cleared the commands, so one found here could only come from the refused call: the
        // refusal has to be decided before the engine is asked.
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
    // From chapter 1, next asks for 2. No state comes in between, so previous counts from that 2
    // and asks for 1; counted from the chapter shown it would have asked for 0.
    fixture.host.report(stateOf(Phase::Playing, 1, 1));
    fixture.session.nextChapter();
    fixture.session.previousChapter();
    fixture.session.playForwards(3.0);
    fixture.session.showMenu(static_cast<qint32>(DvdMenuId::Root));
    fixture.session.showMenu(static_cast<qint32>(DvdMenuId::Title));
    // With the disc already playing, play() sends Resume and not a second Open, which would start
    // the disc over.
    fixture.session.play();
    // The parentheses keep the commas inside the braces from being read as further macro
    // arguments. A list of a single kind has no such comma and does without them.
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
    // value(0) gives a default command if nothing was recorded, where [0] would read past the end
    // of an empty list.
    EXPECT_EQ(fixture.host.commands.value(0).chapter, 0);
}

TEST(DiscSession, ASecondPressBeforeTheJumpShowsCountsFromTheChapterAskedFor)
{
    SessionFixture fixture;
    fixture.at(stateOf(Phase::Playing, 1, 0));
    fixture.session.nextChapter();
    // The picture, and with it the state, is still in the first chapter.
    fixture.host.report(stateOf(Phase::Playing, 1, 0));
    // Counted from chapter 1, asked for but not shown, chapter 2 is still ahead. The repeated
    // report of chapter 0 must not cancel that count, or the second press would ask for chapter 1
    // again.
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
    // Chapter 1 is asked for and then reported, which settles the jump. When the disc plays on
    // into chapter 2, the session has to count from there; if it still held on to chapter 1, it
    // would allow a step to 2, the chapter already playing.
    reached.at(stateOf(Phase::Playing, 1, 0));
    reached.session.nextChapter();
    reached.host.report(stateOf(Phase::Playing, 1, 1));
    reached.host.report(stateOf(Phase::Playing, 1, 2));
    EXPECT_EQ(reached.session.refusal(Command::NextChapter), CommandText::lastChapter());

    // The state is now in chapter 2, so previous asks for 1. The refusal drops that request, and
    // the second press counts from chapter 2 again and asks for 1 once more; without the drop it
    // would go on to 0. The commands are not cleared in this test, hence the indexes 2 and 3.
    fixture.host.report(stateOf(Phase::Playing, 1, 2));
    fixture.session.previousChapter();
    EXPECT_EQ(fixture.host.commands.value(2).chapter, 1);
    emit fixture.host.refused(EngineProtocol::Refusal::Chapter);
    fixture.session.previousChapter();
    EXPECT_EQ(fixture.host.commands.value(3).chapter, 1);
}

// The first title of twoTitleDisc, 90 minutes long.
std::shared_ptr<const DiscInfo> discOfAFilm()
{
    // twoTitleDisc() hands out a shared const object, so the facts are copied, changed and shared
    // anew. Ninety minutes are 5,400,000 ms, the upper bound the jumps below are held to.
    DiscInfo disc = *twoTitleDisc();
    disc.titles[0].lengthMs = 90LL * 60 * 1000;
    return std::make_shared<const DiscInfo>(disc);
}

TEST(DiscSession, AJumpAsksTheEngineForAMomentWithinTheTitleAndSaysWhere)
{
    struct Row {
        const char *what;
        qint64 fromMs;
        qint64 byMs;
        std::optional<qint64> toMs; // none: the moment given is where it goes
        qint64 askedMs;
        QString words;
    };
    // 754,000 ms is 12:34, and 10,000 more is 764,000, or 12:44. 4,000 - 10,000 would be -6,000
    // and is held at 0; 5,370,000 + 60,000 would be 5,430,000 and is held at the title's
    // 5,400,000. A moment past the end is held the same way, and the words show the bounded
    // moment, not the one wished for.
    const Row rows[] = {
        {"on", 754'000, 10'000, {}, 764'000, "00:12:44 / 01:30:00"},
        {"back", 754'000, -60'000, {}, 694'000, "00:11:34 / 01:30:00"},
        {"back past the start", 4'000, -10'000, {}, 0, "00:00:00 / 01:30:00"},
        {"on past the end", 5'370'000, 60'000, {}, 5'400'000, "01:30:00 / 01:30:00"},
        {"to a moment", 754'000, 0, 3'600'000, 3'600'000, "01:00:00 / 01:30:00"},
        {"to a moment past the end", 754'000, 0, 6'000'000, 5'400'000, "01:30:00 / 01:30:00"},
    };
    for (const Row &row : rows) {
        SessionFixture fixture;
        fixture.at(stateOf(Phase::Paused, 1, 1, discOfAFilm()));
        // A jump by an offset counts from the last time the engine told, so one is reported before
        // the call. The time code passed is 0, so the clock in the words can only come from the
        // milliseconds.
        fixture.host.reportTime(0, 1, 1, row.fromMs);
        QSignalSpy words(&fixture.session, &DiscSession::jumpAsked);
        // byMs is not read where toMs is set, so the zeros in those rows carry no meaning.
        if (row.toMs)
            fixture.session.jumpTo(*row.toMs);
        else
            fixture.session.jumpBy(row.byMs);
        // Stops the test when nothing or too much was asked, since the lines below index the first
        // command. The title is paused here: a jump does not need the disc to be running.
        ASSERT_EQ(fixture.host.commands.size(), 1) << row.what;
        EXPECT_EQ(fixture.host.commands[0].kind, Kind::Seek) << row.what;
        EXPECT_EQ(fixture.host.commands[0].timeMs, row.askedMs) << row.what;
        ASSERT_EQ(words.size(), 1) << row.what;
        EXPECT_EQ(words[0][0].toString(), row.words) << row.what;
    }
}

// Where a chapter step throws DvdError, jumpBy gives its refusal through noticed and returns
// normally, so a caller has nothing to catch. The session is idle for the first jump and in a menu
// for the second, and neither reaches the engine.
TEST(DiscSession, AJumpThatCannotBeMadeNowIsToldInWordsAndAsksNothing)
{
    SessionFixture fixture;
    QSignalSpy words(&fixture.session, &DiscSession::noticed);
    fixture.session.jumpBy(10'000);
    fixture.at(stateOf(Phase::Playing, 0));
    fixture.session.jumpBy(10'000);
    EXPECT_TRUE(fixture.host.commands.isEmpty());
    ASSERT_EQ(words.size(), 2);
    EXPECT_EQ(words[0][0].toString(), CommandText::notPlaying());
    EXPECT_EQ(words[1][0].toString(), CommandText::jumpInMenu());

    // One on its way: the next waits for its picture, told by a jumped time.
    fixture.host.report(stateOf(Phase::Playing, 1, 0, discOfAFilm()));
    fixture.session.jumpBy(10'000);
    // An ordinary time, without the jumped flag, does not end the wait: it may belong to the
    // picture from before the jump. The next jump is therefore still refused.
    fixture.host.reportTime(0, 1, 0, 500);
    fixture.session.jumpBy(10'000);
    EXPECT_EQ(words.last()[0].toString(), CommandText::jumpUnderWay());
    // The last argument marks the time as the first after a jump. That frees the session for the
    // next one, which counts from the new time: 10,000 + 10,000 gives the 20,000 asked.
    fixture.host.reportTime(0, 1, 1, 10'000, true);
    fixture.session.jumpBy(10'000);
    ASSERT_EQ(fixture.host.kinds(), (QList<Kind>{Kind::Seek, Kind::Seek}));
    EXPECT_EQ(fixture.host.commands[1].timeMs, 20'000);
    // Or for another title, should the first never show.
    fixture.host.report(stateOf(Phase::Playing, 2, 0, discOfAFilm()));
    fixture.session.jumpBy(10'000);
    EXPECT_EQ(fixture.host.commands.size(), 3);
    // Settles the jump in title 2. Without it the loop below could be refused for a jump under way
    // instead of for the speed.
    fixture.host.reportTime(0, 2, 0, 10'000, true);

    // Fast forward and rewind go on: nothing is asked, a word says why.
    for (const double rate : {3.0, -3.0}) {
        EngineState state = stateOf(Phase::Playing, 2, 0, discOfAFilm());
        state.rate = rate;
        state.rewinding = rate < 0;
        fixture.host.report(state);
        fixture.session.jumpBy(10'000);
        EXPECT_EQ(fixture.host.commands.size(), 3) << rate;
        EXPECT_EQ(words.last()[0].toString(), CommandText::jumpInTrickPlay()) << rate;
    }
}

// stop() shows Stopped at once, before the engine has answered, and holds it against reports still
// on their way. The engine's own Stopped ends that hold. With a state store attached, a second
// stop has a further effect, tested further down: it forgets the disc's place.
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
    // From here the engine has the stop, so the following play() sends Open where a playing
    // session would send Resume. The Stop in the list is the first one; stopping again added none.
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
    // In the packing of TimeCode the seconds are the third byte from the bottom, so this is 5 s
    // and the next one 11 s. Title 0 marks the time as the menus' own, and the session must not
    // pass it on.
    fixture.host.reportTime(0x00050000, 0, 0); // of the menus: not a title's
    EXPECT_EQ(times.count(), 0);
    fixture.host.report(stateOf(Phase::Playing, 1, 1));
    fixture.host.reportTime(0x000b0000, 1, 1);
    ASSERT_EQ(times.count(), 1);
    EXPECT_EQ(times[0][0].toInt(), 0x000b0000);
    EXPECT_EQ(fixture.session.lastTimeCode(), 0x000b0000);
    // The engine counts chapters from 0 and currentChapter() from 1, so the state's chapter 1 is
    // told as 2.
    EXPECT_EQ(fixture.session.currentChapter(), 2);
    // Back in the menus, the title's time is no one's.
    fixture.host.report(stateOf(Phase::Playing, 0));
    // The time code is an optional: empty in the menus, which keeps a menu apart from a title
    // standing at zero.
    EXPECT_FALSE(fixture.session.lastTimeCode());
}

TEST(DiscSession, RefusedJumpsAndAMissingEngineAreToldInPlainWords)
{
    SessionFixture fixture;
    QSignalSpy failures(&fixture.session, &DiscSession::failed);
    QSignalSpy changes(&fixture.session, &DiscSession::stateChanged);
    fixture.at(stateOf(Phase::Playing, 1, 0));
    // Refusals are sent straight from the host, as the engine's answer would come. For the two
    // menus the viewer gets the same text as when the session refuses the command itself.
    emit fixture.host.refused(EngineProtocol::Refusal::Chapter);
    emit fixture.host.refused(EngineProtocol::Refusal::RootMenu);
    emit fixture.host.refused(EngineProtocol::Refusal::TitleMenu);
    // Told from the event loop, once the engine's report has been handled.
    EXPECT_EQ(failures.count(), 0);
    // Runs the event loop until three failures have come or the wait times out. The exact count is
    // checked afterwards, because the wait would also be content with more than three.
    ASSERT_TRUE(QTest::qWaitFor([&] { return failures.count() >= 3; }));
    ASSERT_EQ(failures.count(), 3);
    EXPECT_EQ(failures[0][0].toString(), CommandText::chapterRefused());
    EXPECT_EQ(failures[1][0].toString(), CommandText::noRootMenu());
    EXPECT_EQ(failures[2][0].toString(), CommandText::noTitleMenu());
    // A refused jump leaves the disc playing where it is.
    EXPECT_EQ(fixture.session.state().phase, Phase::Playing);

    // Counted only now, so that the changes from reaching the title are left out. A missing engine
    // must give one change of state, to Stopped, and one failure; several changes would have the
    // listeners redraw for nothing.
    const int before = changes.count();
    emit fixture.host.unavailable();
    EXPECT_TRUE(QTest::qWaitFor([&] { return failures.count() >= 4; }));
    EXPECT_EQ(failures.count(), 4);
    EXPECT_EQ(failures[3][0].toString(), CommandText::engineUnavailable());
    EXPECT_EQ(fixture.session.state().phase, Phase::Stopped);
    EXPECT_EQ(changes.count(), before + 1);
}

// navigate() tells whether the key was taken: false while idle or in a title, true in a menu. The
// list holding exactly one Navigate at the end shows that the press in the title sent nothing.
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
    // A step is 5: one down from 100 gives 95, three give 85. The row with 140 goes to 40 first,
    // because 140 is held at 100 and from full volume that would be no change and would send
    // nothing. A mute keeps the volume at 100 and makes only the audible one 0; setting or
    // stepping the volume afterwards lifts it.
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
    // The volume can be changed before any disc is open, so the same rows run on an idle session
    // and on a playing one, and the command is sent in both cases.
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
            // Guards the calls to last() below, which need a list that is not empty.
            ASSERT_FALSE(fixture.host.commands.isEmpty()) << row.what;
            EXPECT_EQ(fixture.host.commands.last().kind, Kind::SetVolume) << row.what;
            EXPECT_EQ(fixture.host.commands.last().volume, row.volume) << row.what;
            EXPECT_EQ(fixture.host.commands.last().muted, row.muted) << row.what;
            // At least one and not exactly one, since the rows that make two calls may be told of
            // both changes.
            EXPECT_GE(changes.count(), 1) << row.what;
        }
    }

    // Already there: nothing asked, nothing told.
    SessionFixture fixture;
    QSignalSpy changes(&fixture.session, &DiscSession::volumeChanged);
    // One step up from 100 would be 105, is held at 100 and so changes nothing. Lifting a mute
    // that is not set is no change either, and neither may send a command or a signal.
    fixture.session.changeVolume(1);
    fixture.session.setMuted(false);
    EXPECT_TRUE(fixture.host.commands.isEmpty());
    EXPECT_EQ(changes.count(), 0);
}

TEST(DiscSession, TheVolumeAskedHoldsUntilTheEngineShowsItThenTheEnginesCounts)
{
    SessionFixture fixture;
    fixture.at(stateOf(Phase::Playing, 1, 0));
    // 100 goes to 95 and then 90: the second step counts from the first although the engine has
    // answered neither.
    fixture.session.changeVolume(-1);
    fixture.session.changeVolume(-1);
    ASSERT_EQ(fixture.host.commands.size(), 2);
    EXPECT_EQ(fixture.host.commands[1].volume, 90);

    // Each SetVolume carries a number one higher than the one before. The engine's states bring
    // back the number of the last command carried out, and that is how the session knows an old
    // state from a current one.
    const quint32 last = fixture.host.commands[1].soundRequest;
    EXPECT_EQ(fixture.host.commands[0].soundRequest + 1, last);

    // States the engine sent before it had the commands, or between them:
    // the volume stays.
    QSignalSpy changes(&fixture.session, &DiscSession::volumeChanged);
    EngineState before = stateOf(Phase::Playing, 1, 1);
    // This state has its sound at the defaults, and the next one answers the first command with
    // 95. Neither carries the last number, so their volume is passed over, while the rest of the
    // state is taken: the chapter goes from 0 to 1.
    fixture.host.report(before);
    before.volume = 95;
    before.soundRequest = fixture.host.commands[0].soundRequest;
    fixture.host.report(before);
    EXPECT_EQ(fixture.session.state().volume, 90);
    EXPECT_EQ(fixture.session.state().chapter, 1);
    EXPECT_EQ(changes.count(), 0);

    EngineState shown = stateOf(Phase::Playing, 1, 1);
    // The last number with the volume asked for: the engine has caught up. Nothing changes for a
    // listener, so no signal follows.
    shown.volume = 90;
    shown.soundRequest = last;
    fixture.host.report(shown);
    EXPECT_EQ(fixture.session.state().volume, 90);
    // From then on the engine's word is the volume, as after a new helper.
    shown.volume = 60;
    // The number is still the last one asked, so 60 and muted are taken as the engine's own doing
    // and told in a single signal. The step after it counts from there, 60 + 5 = 65, and lifts the
    // mute.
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
        // A scoped enum cannot be streamed into the failure messages, so its number is kept for
        // them.
        const int row = static_cast<int>(order);
        SessionFixture fixture;
        fixture.at(stateOf(Phase::Playing, 1, 0));
        // The seed is fixed, and the standard fixes the sequence this generator gives for it, so a
        // shuffled order that fails can be run again exactly as it was.
        std::mt19937 random(26);
        // What the engine has sent and the session not had yet: the state
        // after each change it carried out.
        QList<EngineState> echoes;
        // takeAt removes the echo before it is reported, so no state is delivered twice.
        const auto deliver = [&](qsizetype index) {
            fixture.host.report(echoes.takeAt(index));
        };
        // Index of the next command the engine has not carried out. It stays right only as long as
        // the host's commands are not cleared during the test.
        qsizetype asked = 0;
        const auto engineTakesNewCommands = [&] {
            for (; asked < fixture.host.commands.size(); ++asked) {
                const EngineHost::Command &command = fixture.host.commands[asked];
                // The echo carries the command's volume, mute and number, as the engine's state
                // would once the command is done. The number is what counts: the same volume is
                // asked on the way up and on the way down, so volume alone could not tell a late
                // echo from the current one.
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
                    // Starts once five echoes wait and leaves two, so the session hears of changes
                    // that are several notches old. In the reversed order nothing is delivered
                    // until the turning is over.
                    for (int sent = 0; sent < 3; ++sent)
                        deliver(0);
                }
            } else if (order == Order::Shuffled && !echoes.isEmpty() && random() % 2 == 0) {
                // Sends a random echo after about half of the calls that have one waiting, so that
                // old and new states mix while the wheel still turns.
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
                // From 50, ten notches up reach 100 and the other forty stay there; twenty down
                // reach 0 and the last thirty stay there. The check after each notch catches an
                // echo that pulls the volume back, even if a later notch would cover it up.
                expected = std::clamp(expected + notch * DiscSession::kVolumeStep, 0, EngineState::kFullVolume);
                ASSERT_EQ(fixture.session.state().volume, expected) << "order " << row << ", notch " << turned;
            }
        }
        // Hands over what is left. In the reversed order the newest echo comes first and matches
        // the last request; the older ones behind it must still change nothing, although the
        // session has had its answer by then.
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
        // One more step shows what the session counts from: 0 + 5 = 5. A late echo taken for the
        // volume would give another number here.
        fixture.session.changeVolume(1);
        EXPECT_EQ(fixture.host.commands.last().volume, 5) << "order " << row;
    }
}

TEST(DiscSession, AnotherDiscIsOpenedAtOnceWhileOneIsOpenAndAtTheNextPlayOtherwise)
{
    SessionFixture fixture;
    // With nothing open the new path is only remembered, and the Open comes with the next play(),
    // carrying the second path and not the one the session was built with.
    fixture.session.openDisc(QStringLiteral("/media/second"));
    EXPECT_TRUE(fixture.host.commands.isEmpty());
    fixture.session.play();
    ASSERT_EQ(fixture.host.kinds(), QList<Kind>{Kind::Open});
    EXPECT_EQ(fixture.host.commands[0].path, QStringLiteral("/media/second"));

    // Cleared by hand: play() has already taken the session out of Idle, so at() will not do it.
    fixture.host.commands.clear();
    fixture.at(stateOf(Phase::Playing, 1, 0));
    // While a disc plays, the new one is opened in its place by a single Open, with no Stop before
    // it, and the session is back in Opening until the engine reports.
    fixture.session.openDisc(QStringLiteral("/media/third"));
    ASSERT_EQ(fixture.host.kinds(), QList<Kind>{Kind::Open});
    EXPECT_EQ(fixture.host.commands[0].path, QStringLiteral("/media/third"));
    EXPECT_EQ(fixture.session.state().phase, Phase::Opening);
}

DiscDrive emptyDrive(const char *device)
{
    DiscDrive drive;
    drive.device = QString::fromLatin1(device);
    return drive;
}

DiscDrive driveWithVideo(const char *device, const char *name)
{
    return {.device = QString::fromLatin1(device), .holdsDisc = true, .holdsVideo = true,
            .discName = QString::fromLatin1(name)};
}

// A locator that must not ask a drive: the watch of the drives knows them.
DiscLocator locatorThatAsksNoDrive(const QTemporaryDir &dir)
{
    // The directory has no file named none, so both lists come up empty. The callback fails the
    // test if a drive is asked anyway, since asking could wake or block a real drive; what the
    // session knows of discs must come from setDrives.
    DiscLocator::Sources sources;
    sources.cdromInfoPath = dir.filePath(QStringLiteral("none"));
    sources.mountsPath = dir.filePath(QStringLiteral("none"));
    sources.driveHoldsDisc = [](const QString &device) {
        ADD_FAILURE() << "asked the drive " << device.toStdString();
        return false;
    };
    return DiscLocator(sources);
}

TEST(DiscSession, TakesAVideoDiscInsertedStoppedOnlyWhereItHasNoDiscOfItsOwn)
{
    struct Row {
        const char *what;
        const char *named;    // the disc the program was started with
        bool playing;         // the session plays when the disc comes
        DiscDrive inserted;
        bool taken;
    };
    // A disc is taken if the session was started without one or with that very drive, is not
    // playing, and the disc holds video. A path to another drive or to an image file is a choice
    // already made and stays.
    const Row rows[] = {
        {"started without a disc", "", false, driveWithVideo("/dev/sr0", "FILM"), true},
        {"started with its empty drive", "/dev/sr0", false, driveWithVideo("/dev/sr0", "FILM"), true},
        {"started with another drive", "/dev/sr1", false, driveWithVideo("/dev/sr0", "FILM"), false},
        {"started with an image", "/media/film.iso", false, driveWithVideo("/dev/sr0", "FILM"), false},
        {"playing what the engine found", "", true, driveWithVideo("/dev/sr0", "FILM"), false},
        {"a disc that is no video DVD", "", false, {.device = "/dev/sr0", .holdsDisc = true, .discName = "CD"}, false},
    };
    for (const Row &row : rows) {
        FakeEngineHost host;
        DiscSession session(host, QString::fromLatin1(row.named));
        // The first list a session gets is its starting point and inserts nothing. An insertion is
        // seen by comparing the next list with it, so both drives are reported empty here first.
        session.setDrives({emptyDrive("/dev/sr0"), emptyDrive("/dev/sr1")});
        if (row.playing) {
            session.play();
            host.report(stateOf(Phase::Playing, 1, 0));
        }
        host.commands.clear();
        QSignalSpy changes(&session, &DiscSession::stateChanged);
        QSignalSpy noticed(&session, &DiscSession::noticed);
        DiscDrives drives = {emptyDrive("/dev/sr0"), emptyDrive("/dev/sr1")};
        // Puts the new disc in its own drive's place in the list and leaves the other drive empty.
        drives[row.inserted.device == QLatin1String("/dev/sr0") ? 0 : 1] = row.inserted;
        session.setDrives(drives);

        // Nothing starts by itself, taken or not.
        EXPECT_TRUE(host.commands.isEmpty()) << row.what;
        EXPECT_EQ(session.waitingDiscName(), row.taken ? row.inserted.discName : QString()) << row.what;
        EXPECT_EQ(changes.size(), row.taken ? 1 : 0) << row.what;
        EXPECT_EQ(noticed.size(), row.taken ? 1 : 0) << row.what;
        if (row.taken) {
            EXPECT_EQ(noticed.value(0).value(0).toString(), QStringLiteral("ディスクが入りました（FILM）")) << row.what;
        }
        // A playing session would answer play() with Resume, so the check of the path opened is
        // for the others.
        if (row.playing)
            continue;
        session.play();
        ASSERT_EQ(host.kinds(), QList<Kind>{Kind::Open}) << row.what;
        // A disc that was taken is opened by its drive's device; otherwise the path from the start
        // still holds. Playing also uses up the waiting name, so the disc is not offered a second
        // time.
        EXPECT_EQ(host.commands[0].path, row.taken ? row.inserted.device : QString::fromLatin1(row.named)) << row.what;
        EXPECT_TRUE(session.waitingDiscName().isEmpty()) << row.what;
    }
}

TEST(DiscSession, TheDiscsInTheDrivesWhenTheWatchStartsAreNotTakenAsInserted)
{
    FakeEngineHost host;
    DiscSession session(host, QString());
    QSignalSpy changes(&session, &DiscSession::stateChanged);
    // The same disc that is taken in the table above, but in the first list and so not an
    // insertion: no waiting name, no signal, no command.
    session.setDrives({driveWithVideo("/dev/sr0", "FILM")});
    EXPECT_TRUE(session.waitingDiscName().isEmpty());
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_TRUE(host.commands.isEmpty());
}

TEST(DiscSession, ADiscGoneFromItsDriveStopsItAndForgetsItsFactsThenTheNextInsertedIsTaken)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    FakeEngineHost host;
    DiscSession session(host, QStringLiteral("/dev/sr0"), locatorThatAsksNoDrive(dir));
    session.setDrives({driveWithVideo("/dev/sr0", "FIRST"), emptyDrive("/dev/sr1")});
    EXPECT_FALSE(session.knowsNoDisc());
    session.play();
    // Kept as a variable because the late report further down is made from it, with this disc's
    // facts still inside.
    const EngineState playing = stateOf(Phase::Playing, 1, 0);
    host.report(playing);
    host.commands.clear();

    // The drive the disc plays from is empty, which stops the engine and drops the disc's facts at
    // once.
    session.setDrives({emptyDrive("/dev/sr0"), emptyDrive("/dev/sr1")});
    EXPECT_EQ(host.kinds(), QList<Kind>{Kind::Stop});
    // The engine's word on the disc that has gone is not taken for its facts.
    EngineState stopped = playing;
    stopped.phase = Phase::Stopped;
    host.report(stopped);
    EXPECT_EQ(session.state().phase, Phase::Stopped);
    EXPECT_EQ(session.state().disc, nullptr);
    EXPECT_TRUE(session.knowsNoDisc());

    host.commands.clear();
    // The session was started with the first drive, yet the disc in the second one is taken: its
    // own disc has gone, so it is free for the next, whichever drive that comes in.
    session.setDrives({emptyDrive("/dev/sr0"), driveWithVideo("/dev/sr1", "SECOND")});
    EXPECT_TRUE(host.commands.isEmpty());
    EXPECT_EQ(session.waitingDiscName(), QStringLiteral("SECOND"));
    EXPECT_FALSE(session.knowsNoDisc());
    // The late report comes a second time, now with a new disc waiting. Its facts are the old
    // disc's and must not pass for the new one's, so the state stays without any until the new
    // disc has been opened.
    host.report(stopped);
    EXPECT_EQ(session.state().disc, nullptr);
    session.play();
    ASSERT_EQ(host.kinds(), QList<Kind>{Kind::Open});
    EXPECT_EQ(host.commands[0].path, QStringLiteral("/dev/sr1"));
    // The new disc's facts, once the engine has opened it, are its own.
    host.report(stateOf(Phase::Playing, 0));
    EXPECT_NE(session.state().disc, nullptr);
}

TEST(DiscSession, StartedWithoutADiscItPlaysTheFirstDriveWithAVideoDvdAndOnlyThatDriveEmptiedStopsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const DiscDrive cd = {.device = "/dev/sr0", .holdsDisc = true, .discName = "MUSIC"};
    const DiscDrive film = driveWithVideo("/dev/sr1", "FILM");
    const DiscDrive other = driveWithVideo("/dev/sr2", "OTHER");
    FakeEngineHost host;
    DiscSession session(host, QString(), locatorThatAsksNoDrive(dir));
    // The first drive holds a disc without video and is passed over, so the film in the second is
    // opened. No disc was inserted here: the choice is made when play() is called.
    session.setDrives({cd, film, other});
    session.play();
    ASSERT_EQ(host.kinds(), QList<Kind>{Kind::Open});
    EXPECT_EQ(host.commands[0].path, QStringLiteral("/dev/sr1"));
    host.report(stateOf(Phase::Playing, 1, 0));
    host.commands.clear();

    // The other drives emptied, one by one and then gone altogether.
    session.setDrives({emptyDrive("/dev/sr0"), film, other});
    session.setDrives({emptyDrive("/dev/sr0"), film, emptyDrive("/dev/sr2")});
    session.setDrives({film});
    EXPECT_TRUE(host.commands.isEmpty());
    EXPECT_EQ(session.state().phase, Phase::Playing);
    EXPECT_NE(session.state().disc, nullptr);

    session.setDrives({emptyDrive("/dev/sr1")});
    EXPECT_EQ(host.kinds(), QList<Kind>{Kind::Stop});
    EXPECT_EQ(session.state().disc, nullptr);

    // Where the watch knows no video DVD, the engine looks for a disc itself.
    host.commands.clear();
    // Ends the wait for the engine's stop, so that the next play() starts from a settled session.
    host.report(stateOf(Phase::Stopped));
    session.setDrives({cd});
    session.play();
    ASSERT_EQ(host.kinds(), QList<Kind>{Kind::Open});
    EXPECT_EQ(host.commands[0].path, QString());
}

// Ejects as a test tells it to: it keeps what it was asked until answered.
struct FakeEjector final : DriveEjector {
    // The devices asked for and the callbacks are kept side by side in order of asking. Calling a
    // callback with nothing means the disc came out; calling it with a text means the drive
    // refused, for that reason.
    QStringList asked;
    QList<Outcome> waiting;

    void eject(const QString &device, Outcome done) override
    {
        asked.append(device);
        waiting.append(std::move(done));
    }
};

TEST(DiscSession, EjectStopsWhatPlaysFromTheDriveFirstAndTellsWhatTheDriveSays)
{
    FakeEngineHost host;
    FakeEjector ejector;
    DiscSession session(host, QStringLiteral("/dev/sr0"));
    session.setEjector(&ejector);
    session.setDrives({driveWithVideo("/dev/sr0", "FILM")});
    session.play();
    host.report(stateOf(Phase::Playing, 1, 0));
    host.commands.clear();

    session.eject();
    EXPECT_EQ(host.kinds(), QList<Kind>{Kind::Stop});
    // The drive's door stays locked until the engine has let go of the disc.
    EXPECT_TRUE(ejector.asked.isEmpty());
    // A second press while the stop is under way must not add a second eject, and a late Playing
    // must not let the first one through. That is why exactly one device is expected after
    // Stopped.
    session.eject();
    host.report(stateOf(Phase::Playing, 1, 0));
    EXPECT_TRUE(ejector.asked.isEmpty());
    host.report(stateOf(Phase::Stopped));
    ASSERT_EQ(ejector.asked, QStringList{QStringLiteral("/dev/sr0")});

    QSignalSpy noticed(&session, &DiscSession::noticed);
    QSignalSpy failures(&session, &DiscSession::failed);
    // Takes the callback out of the list and answers it. Success is told at once through noticed.
    ejector.waiting.takeFirst()(std::nullopt);
    EXPECT_EQ(noticed.size(), 1);
    EXPECT_EQ(noticed.value(0).value(0).toString(), CommandText::discEjected());

    // Stopped: at once. A refusal is told as a late failure is.
    session.eject();
    ASSERT_EQ(ejector.asked.size(), 2);
    ejector.waiting.takeFirst()(CommandText::discInUse());
    ASSERT_TRUE(failures.wait(5000));
    EXPECT_EQ(failures.value(0).value(0).toString(), CommandText::discInUse());
}

TEST(DiscSession, ADiscNamedByItsMountPointOrALinkOfItsDeviceIsTheDrivesDisc)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // paths holds the other names the drive answers to: links to its device and, while the disc is
    // mounted, its mount point. The flag fills the drive or leaves it empty.
    const auto sr0 = [](bool video, const char *name, QStringList paths) {
        return DiscDrive{.device = "/dev/sr0", .holdsDisc = video, .holdsVideo = video, .discName = name, .paths = paths};
    };
    {
        SCOPED_TRACE("named by where the desktop mounted it");
        FakeEngineHost host;
        FakeEjector ejector;
        DiscSession session(host, QStringLiteral("/media/user/FILM"), locatorThatAsksNoDrive(dir));
        session.setEjector(&ejector);
        session.setDrives({sr0(true, "FILM", {"/dev/cdrom", "/media/user/FILM"})});
        session.play();
        host.report(stateOf(Phase::Playing, 1, 0));
        host.commands.clear();
        // The session knows its disc as a mount point. It has to find the drive through paths,
        // both to see that the disc plays from it and must be stopped first, and to give the
        // ejector the device.
        session.eject();
        EXPECT_EQ(host.kinds(), QList<Kind>{Kind::Stop});
        host.report(stateOf(Phase::Stopped));
        EXPECT_EQ(ejector.asked, QStringList{QStringLiteral("/dev/sr0")});
        // Unmounted first, then out.
        session.setDrives({sr0(true, "FILM", {"/dev/cdrom"})});
        session.setDrives({sr0(false, "", {"/dev/cdrom"})});
        EXPECT_TRUE(session.knowsNoDisc());
        session.setDrives({sr0(true, "SECOND", {"/dev/cdrom"})});
        EXPECT_EQ(session.waitingDiscName(), QStringLiteral("SECOND"));
    }
    {
        SCOPED_TRACE("named by a link of its device, empty at the start");
        FakeEngineHost host;
        DiscSession session(host, QStringLiteral("/dev/cdrom"), locatorThatAsksNoDrive(dir));
        // The link matches the drive through paths, so the session counts as started with its own
        // empty drive and may take the next disc there. It is then opened by the device itself and
        // not by the link.
        session.setDrives({sr0(false, "", {"/dev/cdrom"})});
        EXPECT_TRUE(session.knowsNoDisc());
        session.setDrives({sr0(true, "FILM", {"/dev/cdrom"})});
        EXPECT_EQ(session.waitingDiscName(), QStringLiteral("FILM"));
        session.play();
        ASSERT_EQ(host.kinds(), QList<Kind>{Kind::Open});
        EXPECT_EQ(host.commands[0].path, QStringLiteral("/dev/sr0"));
    }
}

TEST(DiscSession, EjectLeavesADiscOfAFilePlayingAndIsRefusedWithoutAnyDrive)
{
    FakeEngineHost host;
    FakeEjector ejector;
    DiscSession session(host, QStringLiteral("/media/film.iso"));
    session.setEjector(&ejector);
    session.play();
    host.report(stateOf(Phase::Playing, 1, 0));
    host.commands.clear();
    // The film plays from a file, so opening a drive's door does not disturb it: no Stop is sent
    // and the ejector is asked at once.
    session.eject();
    EXPECT_TRUE(host.commands.isEmpty());
    // The ejector finds the drive: the session knows none.
    EXPECT_EQ(ejector.asked, QStringList{QString()});

    // An empty list is different from no list: before it the session had not been told about
    // drives and let the ejector try, now it knows there are none and refuses by throwing.
    session.setDrives({});
    try {
        session.eject();
        ADD_FAILURE() << "eject without a drive was taken";
    } catch (const DvdError &error) {
        EXPECT_EQ(error.description(), CommandText::noDrive());
    }
    // This session has no ejector, which is refused with the same text. The one device asked
    // earlier is still the only one, so the refused call above did not reach the ejector.
    DiscSession alone(host, QString());
    EXPECT_EQ(alone.refusal(Command::Eject), CommandText::noDrive());
    EXPECT_EQ(ejector.asked.size(), 1);
}

// Title 1 plays three audio streams in three codings and two subtitle
// streams, one of forced captions; title 2, in a set of its own, has two
// angles and one audio stream of unknown language and coding.
std::shared_ptr<const DiscInfo> discOfStreams()
{
    using Coding = DiscInfo::AudioFormat::Coding;
    // Languages and formats belong together by position: audio stream 1 is Japanese, MPEG, two
    // channels. Set 2 names one stream with no language and lists no formats, and title 1 is given
    // no angles.
    DiscInfo disc;
    disc.titles = {{.chapters = 2, .titleSet = 1}, {.chapters = 1, .titleSet = 2, .angles = 2}};
    disc.titleSets = {{.audioLanguages = {"en", "ja", "fr"},
                       .audioFormats = {{Coding::Ac3, 6}, {Coding::Mpeg, 2}, {Coding::Lpcm, 1}},
                       .subtitleLanguages = {"en", "xx"},
                       .subtitlesForced = {false, true}},
                      {.audioLanguages = {""}}};
    return std::make_shared<const DiscInfo>(disc);
}

// Audio and subtitle streams count from 0, with -1 for none; angles count from 1, with 0 for none.
EngineState playingStreams(int title, int audio, int subtitle = -1, int angle = 0)
{
    EngineState state = stateOf(Phase::Playing, title, 0, discOfStreams());
    state.audioStream = audio;
    state.subtitleStream = subtitle;
    state.angle = angle;
    return state;
}

TEST(DiscSession, EachStreamKeyStepsFromWhatPlaysAndNamesWhatItChose)
{
    using Stream = DiscSession::Stream;
    struct Press {
        Stream stream;
        QString words;
    };
    struct Row {
        const char *what;
        EngineState state;
        QList<Press> presses;
        StreamChoice chosen;
    };
    // Audio goes round its three streams: from index 1 to 2, to 0 and back to 1, shown as 3/3,
    // 1/3, 2/3. Subtitles have off as one more stop between the last and the first. Six channels
    // read as 5.1, two as stereo, one as mono, and a language code without a known name is shown
    // as it is. Where there is nothing to choose, the words say so and the choice stays empty.
    const Row rows[] = {
        {"audio from the disc's second, wrapping",
         playingStreams(1, 1),
         {{Stream::Audio, "音声 3/3 フランス語 LPCM モノラル"}, {Stream::Audio, "音声 1/3 英語 AC-3 5.1"},
          {Stream::Audio, "音声 2/3 日本語 MPEG ステレオ"}},
         {.audio = 1}},
        {"audio of none known starts at the first", playingStreams(1, -1), {{Stream::Audio, "音声 1/3 英語 AC-3 5.1"}},
         {.audio = 0}},
        {"subtitles from off through each and off again",
         playingStreams(1, 0),
         {{Stream::Subtitles, "字幕 1/2 英語"}, {Stream::Subtitles, "字幕 2/2 xx （強制字幕）"},
          {Stream::Subtitles, "字幕 オフ"}, {Stream::Subtitles, "字幕 1/2 英語"}},
         {.subtitle = 0}},
        {"subtitles from the disc's second", playingStreams(1, 0, 1), {{Stream::Subtitles, "字幕 オフ"}},
         {.subtitle = StreamChoice::kSubtitlesOff}},
        {"angles wrap", playingStreams(2, 0, -1, 1),
         {{Stream::Angle, "アングル 2/2"}, {Stream::Angle, "アングル 1/2"}}, {.angle = 1}},
        {"an unknown language and coding leave only the number", playingStreams(2, 0),
         {{Stream::Audio, "音声 1/1"}}, {.audio = 0}},
        {"no angle block", playingStreams(1, 0), {{Stream::Angle, "アングルはありません"}}, {}},
        {"no subtitles", playingStreams(2, 0), {{Stream::Subtitles, "字幕はありません"}}, {}},
        {"in a menu", stateOf(Phase::Playing, 0, -1, discOfStreams()),
         {{Stream::Audio, CommandText::notInTitle()}}, {}},
        {"stopped", stateOf(Phase::Stopped, -1, -1, discOfStreams()),
         {{Stream::Subtitles, CommandText::notPlaying()}}, {}},
    };
    for (const Row &row : rows) {
        SessionFixture fixture;
        fixture.at(row.state);
        QSignalSpy words(&fixture.session, &DiscSession::noticed);
        // No state is reported between the presses, so from the second one on the step counts from
        // the session's own choice and not from what the engine last said.
        for (const Press &press : row.presses)
            fixture.session.nextStream(press.stream);
        ASSERT_EQ(words.size(), row.presses.size()) << row.what;
        for (qsizetype index = 0; index < row.presses.size(); ++index)
            EXPECT_EQ(words[index].at(0).toString(), row.presses[index].words) << row.what;
        // Only the kind of stream that was pressed is set in the choice; the others stay empty and
        // so are left to the disc.
        EXPECT_EQ(fixture.session.streamChoice(), row.chosen) << row.what;
        // Each choice goes to the engine as it is made; nothing where there was none.
        const bool chose = row.chosen != StreamChoice{};
        EXPECT_EQ(fixture.host.commands.size(), chose ? row.presses.size() : 0) << row.what;
        if (chose) {
            EXPECT_EQ(fixture.host.commands.last().kind, Kind::ChooseStreams) << row.what;
            EXPECT_EQ(fixture.host.commands.last().streams, row.chosen) << row.what;
        }
    }
}

TEST(DiscSession, TheStreamsChosenGoWithEachPlayOfTheDiscAndNotWithAnother)
{
    SessionFixture fixture;
    // Audio 1 is playing and no subtitles. The two presses choose audio 2 and subtitle 0, and the
    // angle, not touched, stays without a value.
    fixture.at(playingStreams(1, 1));
    fixture.session.nextStream(DiscSession::Stream::Audio);
    fixture.session.nextStream(DiscSession::Stream::Subtitles);
    const StreamChoice chosen{.audio = 2, .subtitle = 0, .angle = std::nullopt};
    fixture.session.stop();
    fixture.host.report(stateOf(Phase::Stopped, -1, -1, discOfStreams()));
    fixture.host.commands.clear();
    fixture.session.play();
    ASSERT_EQ(fixture.host.kinds(), QList<Kind>{Kind::Open});
    // The choice outlives the stop and travels inside the Open, so the disc begins with it and
    // needs no command of its own for the streams.
    EXPECT_EQ(fixture.host.commands[0].streams, chosen);

    // Another disc, opened while this one plays, starts with its own.
    fixture.host.report(playingStreams(1, 2, 0));
    fixture.host.commands.clear();
    fixture.session.openDisc(QStringLiteral("/media/other"));
    ASSERT_EQ(fixture.host.kinds(), QList<Kind>{Kind::Open});
    EXPECT_EQ(fixture.host.commands[0].streams, StreamChoice{});
}

// The disc of the places' tests: one title of an hour, known by its id.
std::shared_ptr<const DiscInfo> discWithId(const QString &id = QStringLiteral("0123456789abcdef0123456789abcdef"))
{
    // Places are kept under discId, so a disc made anew with the same id is the same disc to the
    // store. The length of 3,600,000 ms decides below whether a title counts as played to its end.
    DiscInfo disc;
    disc.titles = {{.chapters = 4, .titleSet = 1, .lengthMs = 3600000}};
    disc.titleSets = {{.hasRootMenu = true}};
    disc.discId = id;
    return std::make_shared<const DiscInfo>(disc);
}

// The session gets a bare pointer and the fixture owns the store. A test that puts another store
// in its place destroys the first one and must call setStateStore right after, before the session
// is used again.
struct PlacesFixture : SessionFixture {
    QTemporaryDir dir;
    std::unique_ptr<StateStore> store = std::make_unique<StateStore>(dir.path());
    std::shared_ptr<const DiscInfo> disc = discWithId();

    PlacesFixture() { session.setStateStore(store.get()); }

    // What the file holds once the store has written it.
    [[nodiscard]] std::optional<DiscPlace> kept() const
    {
        // Waits for the writing to finish and then reads the directory with a second store, so the
        // answer comes from disk and not from what the first store holds in memory.
        store->waitUntilWritten();
        return StateStore(dir.path()).place(disc->discId);
    }
    void keep(int title, qint64 ms)
    {
        // Goes to the store directly, past the session, as if an earlier run had left the place
        // there. Waiting for the write lets another store on the same directory read it.
        store->keepPlace({.discId = disc->discId, .title = title, .timeMs = ms, .lastPlayed = QDateTime::currentDateTimeUtc()});
        store->waitUntilWritten();
    }
    // Play: the disc opens, its facts come, it plays in a title.
    void playInTitle(qint64 ms)
    {
        // The order matters: the Opening state brings the disc's id, by which a kept place is
        // looked up, and only then do the title and a time within it follow.
        session.play();
        host.report(stateOf(Phase::Opening, -1, -1, disc));
        host.report(stateOf(Phase::Playing, 1, 0, disc));
        host.reportTime(0, 1, 0, ms);
    }
    [[nodiscard]] QList<EngineHost::Command> playFroms() const
    {
        QList<EngineHost::Command> found;
        for (const EngineHost::Command &command : host.commands)
            if (command.kind == Kind::PlayFrom)
                found.append(command);
        return found;
    }
};

TEST(DiscSession, PlayOnADiscLeftSomewhereGoesStraightThereAndSaysSo)
{
    PlacesFixture fixture;
    fixture.keep(1, 754000);
    QSignalSpy noticed(&fixture.session, &DiscSession::noticed);
    fixture.session.play();
    // The place can be looked up only now, since the id comes with the disc's facts and not with
    // its path. The engine is sent there while the disc is still opening, before a menu or a title
    // has shown.
    fixture.host.report(stateOf(Phase::Opening, -1, -1, fixture.disc));
    ASSERT_EQ(fixture.playFroms().size(), 1);
    EXPECT_EQ(fixture.playFroms()[0].title, 1);
    EXPECT_EQ(fixture.playFroms()[0].timeMs, 754000);
    // Once: the facts come with every state of the disc.
    fixture.host.report(stateOf(Phase::Playing, 0, -1, fixture.disc));
    EXPECT_EQ(fixture.playFroms().size(), 1);
    // Said as the place's picture shows, once.
    fixture.host.report(stateOf(Phase::Playing, 1, 0, fixture.disc));
    // The title begins at 0 before the engine gets to the place, which is too early for the
    // notice. 753,600 is 400 ms short of 754,000 and counts as arrived; the words still say
    // 00:12:34, the place kept, where 753,600 cut to seconds would be 00:12:33.
    fixture.host.reportTime(0, 1, 0, 0, true);
    EXPECT_TRUE(noticed.isEmpty());
    for (const qint64 ms : {753600, 754000})
        fixture.host.reportTime(0, 1, 0, ms, true);
    ASSERT_EQ(noticed.size(), 1);
    EXPECT_EQ(noticed[0][0].toString(), QStringLiteral("前回の続きから再生します（00:12:34）"));

    // Another disc, or a place its disc does not have, plays from its start.
    for (const auto &[what, disc] : {std::pair{"another disc", discWithId(QStringLiteral("ffff"))},
                                     std::pair{"a title too many", fixture.disc}}) {
        SCOPED_TRACE(what);
        // Leaves a place in title 2, which this disc of one title does not have. The session made
        // next reads the same directory, as a later run would, and must ask for no place in either
        // case: one disc has another id, the other lacks the title.
        fixture.keep(2, 1000);
        PlacesFixture other;
        other.store = std::make_unique<StateStore>(fixture.dir.path());
        other.session.setStateStore(other.store.get());
        other.session.play();
        other.host.report(stateOf(Phase::Opening, -1, -1, disc));
        EXPECT_TRUE(other.playFroms().isEmpty());
    }
}

TEST(DiscSession, APlaceTheDiscFailedOnItsWayToIsForgottenAndTheNextPlayStartsAfresh)
{
    PlacesFixture fixture;
    fixture.keep(1, 754000);
    fixture.session.play();
    fixture.host.report(stateOf(Phase::Opening, -1, -1, fixture.disc));
    ASSERT_EQ(fixture.playFroms().size(), 1);
    QSignalSpy failed(&fixture.session, &DiscSession::failed);
    // The engine fails before a time near the place has come, so the place itself is held to blame
    // and forgotten. Kept, it would lead the next play into the same failure.
    emit fixture.host.failed(QStringLiteral("the helper ended"));
    EXPECT_FALSE(fixture.kept());
    // The box is told all the same.
    ASSERT_TRUE(failed.wait(1000));
    fixture.host.report(stateOf(Phase::Stopped, -1, -1, fixture.disc));
    fixture.session.play();
    fixture.host.report(stateOf(Phase::Opening, -1, -1, fixture.disc));
    // Still the one from the first play: the second sent none.
    EXPECT_EQ(fixture.playFroms().size(), 1);

    // A failure once the place has been reached leaves it kept.
    fixture.keep(1, 20000);
    PlacesFixture landed;
    landed.store = std::make_unique<StateStore>(fixture.dir.path());
    landed.session.setStateStore(landed.store.get());
    landed.session.play();
    landed.host.report(stateOf(Phase::Opening, -1, -1, fixture.disc));
    landed.host.report(stateOf(Phase::Playing, 1, 0, fixture.disc));
    // This time the place is reached before the failure, so the failure is not put down to it and
    // the viewer can come back to it later.
    landed.host.reportTime(0, 1, 0, 20000, true);
    emit landed.host.failed(QStringLiteral("the disc cannot be read"));
    landed.store->waitUntilWritten();
    EXPECT_TRUE(StateStore(fixture.dir.path()).place(fixture.disc->discId));
}

TEST(DiscSession, ThePlaceIsKeptAtStopAndAtTheEndButNotBeforeTheDiscIsThere)
{
    PlacesFixture fixture;
    fixture.playInTitle(12000);
    fixture.session.keepPlace();
    ASSERT_TRUE(fixture.kept());
    EXPECT_EQ(fixture.kept()->title, 1);
    EXPECT_NEAR(fixture.kept()->timeMs, 12000, 500);
    fixture.host.reportTime(0, 1, 2, 23000);
    // stop() keeps the place on its own, from the last time told, without waiting for the engine
    // to report Stopped.
    fixture.session.stop();
    EXPECT_NEAR(fixture.kept()->timeMs, 23000, 500);
    fixture.host.report(stateOf(Phase::Stopped, -1, -1, fixture.disc));

    // Played again, it is sent to 23 s; the title's first moments before it
    // gets there are not its place.
    fixture.session.play();
    // A new object with the same id: the disc is known again by its id and not by its address.
    fixture.host.report(stateOf(Phase::Opening, -1, -1, discWithId()));
    ASSERT_EQ(fixture.playFroms().size(), 1);
    fixture.host.report(stateOf(Phase::Playing, 1, 0, fixture.disc));
    // The engine is on its way to 23,000 and shows the start of the title first. Keeping the place
    // now must not replace 23,000 with 0. At 22,600, 400 ms short, it counts as arrived, and times
    // are followed again.
    fixture.host.reportTime(0, 1, 0, 0, true);
    fixture.session.keepPlace();
    EXPECT_NEAR(fixture.kept()->timeMs, 23000, 500);
    fixture.host.reportTime(0, 1, 2, 22600, true);
    fixture.host.reportTime(0, 1, 2, 27000);
    fixture.session.keepPlace();
    EXPECT_NEAR(fixture.kept()->timeMs, 27000, 500);
}

TEST(DiscSession, ThePlaceKeepsTheStreamsChosenAndPlayTakesThemBack)
{
    const StreamChoice chosen{.audio = 1, .subtitle = StreamChoice::kSubtitlesOff, .angle = 2};
    PlacesFixture fixture;
    fixture.playInTitle(20000);
    fixture.session.setStreamChoice(chosen);
    fixture.session.stop();
    ASSERT_TRUE(fixture.kept());
    EXPECT_EQ(fixture.kept()->streams, chosen);

    // The next run: the streams go to the engine before the place is asked.
    PlacesFixture next;
    next.store = std::make_unique<StateStore>(fixture.dir.path());
    next.session.setStateStore(next.store.get());
    next.session.play();
    next.host.report(stateOf(Phase::Opening, -1, -1, fixture.disc));
    // The Open went out before the disc's id was known, so the streams kept with the place need a
    // command of their own. It comes ahead of PlayFrom, so that the picture at the place starts
    // with them.
    ASSERT_EQ(next.host.kinds(), (QList<Kind>{Kind::Open, Kind::ChooseStreams, Kind::PlayFrom}));
    EXPECT_EQ(next.host.commands[1].streams, chosen);
    EXPECT_EQ(next.session.streamChoice(), chosen);
}

TEST(DiscSession, StopWhileStoppedOrATitlePlayedToItsEndForgetsThePlace)
{
    struct Row {
        const char *what;
        std::function<void(PlacesFixture &)> act;
        bool forgotten;
    };
    // The title lasts 3,600,000 ms. Left at 3,599,200 it has 800 ms to go and counts as played
    // out; left at 3,590,000 it has 10 s to go and keeps its place.
    const Row rows[] = {
        {"stop, then stop again",
         [](PlacesFixture &f) {
             f.session.stop();
             f.host.report(stateOf(Phase::Stopped, -1, -1, f.disc));
             f.session.stop();
         },
         true},
        {"the title played to its end, into the menu",
         [](PlacesFixture &f) {
             f.host.reportTime(0, 1, 3, 3599200);
             f.host.report(stateOf(Phase::Playing, 0, -1, f.disc));
         },
         true},
        {"the title left before its end",
         [](PlacesFixture &f) {
             f.host.reportTime(0, 1, 3, 3590000);
             f.host.report(stateOf(Phase::Playing, 0, -1, f.disc));
         },
         false},
        {"stop once", [](PlacesFixture &f) { f.session.stop(); }, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        PlacesFixture fixture;
        fixture.playInTitle(20000);
        fixture.session.keepPlace();
        ASSERT_TRUE(fixture.kept());
        row.act(fixture);
        EXPECT_EQ(!fixture.kept(), row.forgotten);
    }

    // Stop before any disc has opened in this run: the next disc played starts afresh.
    PlacesFixture fixture;
    fixture.keep(1, 20000);
    // No disc is known yet, so there is no id to forget a place under. The session has to remember
    // the stop until the facts come, and then forget the place instead of going to it.
    fixture.session.stop();
    fixture.session.play();
    fixture.host.report(stateOf(Phase::Opening, -1, -1, fixture.disc));
    EXPECT_TRUE(fixture.playFroms().isEmpty());
    EXPECT_FALSE(fixture.kept());
}

TEST(DiscSession, ADiscTakenOutOfItsDriveKeepsItsPlaceWhetherItPlayedOrWasStopped)
{
    for (const bool stoppedFirst : {false, true}) {
        SCOPED_TRACE(stoppedFirst ? "stopped first" : "playing");
        PlacesFixture fixture;
        // The drive's device is the path the fixture's session was built with, which makes the
        // drive the session's own.
        fixture.session.setDrives({driveWithVideo("/media/disc", "FILM")});
        fixture.playInTitle(60000);
        if (stoppedFirst) {
            fixture.session.stop();
            fixture.host.report(stateOf(Phase::Stopped, -1, -1, fixture.disc));
        }
        // In the stopped case the drive goes empty after a stop. That must not be treated as a
        // second stop, which would forget the place.
        fixture.session.setDrives({emptyDrive("/media/disc")});
        const std::optional<DiscPlace> place = fixture.kept();
        ASSERT_TRUE(place);
        EXPECT_EQ(place->title, 1);
        EXPECT_GE(place->timeMs, 60000);
    }
}

} // namespace

TEST(DiscSession, AStretchPassedOverIsAWordForTheViewerNotAFailure)
{
    SessionFixture fixture;
    QSignalSpy failures(&fixture.session, &DiscSession::failed);
    QSignalSpy words(&fixture.session, &DiscSession::noticed);
    fixture.at(stateOf(Phase::Playing, 1, 0));
    // In whole seconds, and at least one: something was passed over.
    const struct {
        qint64 skippedMs;
        // 2.48 s rounds to 2 and 61.5 s to 62; 0.3 s would round to 0 and is raised to 1.
        const char *seconds;
    } rows[] = {{2480, "2"}, {300, "1"}, {61500, "62"}};
    for (const auto &row : rows)
        emit fixture.host.skipped(row.skippedMs);
    ASSERT_EQ(words.count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(words[i][0].toString(), QStringLiteral("読み取れない部分を飛ばしました（%1 秒）").arg(QLatin1String(rows[i].seconds)));
    // Failures are told from the event loop, so it has to run once before their count means
    // anything.
    QCoreApplication::processEvents();
    EXPECT_EQ(failures.count(), 0);
    EXPECT_EQ(fixture.session.state().phase, Phase::Playing);
}
