#include "FakeEngineHost.h"
#include "QtPrinters.h"

#include "player/PicturePanel.h"
#include "protocol/TimeCode.h"
#include "session/DiscSession.h"

#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Phase = EngineState::Phase;

struct PanelFixture {
    FakeEngineHost host;
    DiscSession session{host, QStringLiteral("/media/disc")};
    QWidget holder;
    PicturePanel *panel = new PicturePanel(session, &holder);
    QSignalSpy told{panel, &PicturePanel::told};

    PanelFixture()
    {
        holder.resize(640, 480);
        holder.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&holder));
        panel->moveTo(holder, holder.rect(), false);
        session.play();
    }

    // The engine reports the disc so: in title 1 (of four chapters, 40 s), or in a menu.
    void report(Phase phase, int title = 1, double rate = 1.0, bool rewinding = false)
    {
        DiscInfo disc;
        disc.titles = {{.chapters = 4, .titleSet = 1, .lengthMs = 40000}};
        disc.titleSets = {{.hasRootMenu = true}};
        EngineState state;
        state.phase = phase;
        state.title = title;
        state.chapter = title >= 1 ? 0 : 2;
        state.titleSet = 1;
        state.rate = rate;
        state.rewinding = rewinding;
        state.disc = std::make_shared<const DiscInfo>(disc);
        host.report(state);
    }

    [[nodiscard]] QStringList toldWords()
    {
        QStringList words;
        for (const QList<QVariant> &signal : told)
            words.append(signal.value(0).toString());
        told.clear();
        return words;
    }

    // The panel's moment has passed: it is gone, or only the ‖ is left.
    bool momentIsOver()
    {
        return QTest::qWaitFor(
            [&] { return !panel->isVisible() || panel->lines() == QStringList{QStringLiteral("‖")}; },
            2 * PicturePanel::kShownMs);
    }
};

TEST(PicturePanel, ShowsAndTellsEachChangeOfPaceHoweverItWasAsked)
{
    PanelFixture fixture;
    fixture.report(Phase::Playing);
    // Coming into the title is not a change of pace, and tells nothing.
    EXPECT_TRUE(fixture.toldWords().isEmpty());
    EXPECT_FALSE(fixture.panel->isVisible());

    struct Row {
        std::function<void()> change;
        QString chapterLine;
        QString words;
    };
    const Row rows[] = {
        {[&] { fixture.report(Phase::Paused); }, QStringLiteral("チャプター 1 / 4　‖ 一時停止"), QStringLiteral("一時停止")},
        {[&] { fixture.report(Phase::Playing); }, QStringLiteral("チャプター 1 / 4"), QStringLiteral("再生")},
        {[&] { fixture.report(Phase::Playing, 1, 3.0); }, QStringLiteral("チャプター 1 / 4　▶▶ ×3"), QStringLiteral("早送り ×3")},
        {[&] { fixture.report(Phase::Playing, 1, -3.0, true); }, QStringLiteral("チャプター 1 / 4　◀◀ ×3"), QStringLiteral("巻き戻し ×3")},
        {[&] { fixture.report(Phase::Playing); }, QStringLiteral("チャプター 1 / 4"), QStringLiteral("再生")},
        {[&] { fixture.report(Phase::Paused, 0); }, QStringLiteral("ディスクのメニュー　‖ 一時停止"), QStringLiteral("一時停止")},
    };
    for (const Row &row : rows) {
        fixture.panel->dismiss();
        row.change();
        EXPECT_TRUE(fixture.panel->isVisible()) << row.words.toStdString();
        EXPECT_EQ(fixture.panel->lines().value(0), row.chapterLine);
        EXPECT_EQ(fixture.toldWords(), QStringList{row.words});
    }
    // A state that only repeats the pace tells nothing again.
    fixture.report(Phase::Paused, 0);
    EXPECT_TRUE(fixture.toldWords().isEmpty());
}

TEST(PicturePanel, KeepsTheMarkWhileATitleIsPausedAndNeverStaysOverAMenu)
{
    PanelFixture fixture;
    fixture.report(Phase::Playing);
    fixture.report(Phase::Paused);
    ASSERT_TRUE(fixture.panel->isVisible());
    ASSERT_TRUE(fixture.momentIsOver());
    EXPECT_TRUE(fixture.panel->isVisible());
    EXPECT_EQ(fixture.panel->lines(), QStringList{QStringLiteral("‖")});
    // Played on: the mark goes with the moment that tells it.
    fixture.report(Phase::Playing);
    EXPECT_EQ(fixture.panel->lines().value(0), QStringLiteral("チャプター 1 / 4"));
    ASSERT_TRUE(fixture.momentIsOver());
    EXPECT_FALSE(fixture.panel->isVisible());

    // Paused in a menu: gone after the moment, off the menu's buttons.
    fixture.report(Phase::Playing, 0);
    fixture.report(Phase::Paused, 0);
    ASSERT_TRUE(fixture.panel->isVisible());
    ASSERT_TRUE(fixture.momentIsOver());
    EXPECT_FALSE(fixture.panel->isVisible());
    // A paused title's mark goes along into another holder (full screen
    // left), and goes with a stop.
    fixture.report(Phase::Playing);
    fixture.report(Phase::Paused);
    QWidget other;
    other.resize(320, 240);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    fixture.panel->moveTo(other, other.rect(), false);
    EXPECT_EQ(fixture.panel->parentWidget(), &other);
    EXPECT_TRUE(fixture.panel->isVisible());
    EXPECT_EQ(fixture.panel->lines(), QStringList{QStringLiteral("‖")});
    fixture.report(Phase::Stopped, -1);
    EXPECT_FALSE(fixture.panel->isVisible());
}

TEST(PicturePanel, ShowsAndTellsTheVolumeAndTheSessionsWords)
{
    PanelFixture fixture;
    fixture.report(Phase::Playing);
    fixture.session.changeVolume(-1);
    EXPECT_TRUE(fixture.panel->isVisible());
    EXPECT_EQ(fixture.panel->lines().value(2), QStringLiteral("音量 95%"));
    fixture.session.setMuted(true);
    EXPECT_EQ(fixture.panel->lines().value(2), QStringLiteral("音量 ミュート"));
    emit fixture.session.noticed(QStringLiteral("英語 AC-3 5.1（音声 2/3）"));
    EXPECT_EQ(fixture.panel->lines().value(3), QStringLiteral("英語 AC-3 5.1（音声 2/3）"));
    EXPECT_EQ(fixture.toldWords(),
              (QStringList{QStringLiteral("音量 95%"), QStringLiteral("音量 ミュート"), QStringLiteral("英語 AC-3 5.1（音声 2/3）")}));
    // All of it goes with the moment; the next shows only what is new.
    ASSERT_TRUE(fixture.momentIsOver());
    // The sound asked for where it stays, at either end: shown and told all
    // the same, once a request.
    for (const auto &ask : std::initializer_list<std::function<void(DiscSession &)>>{
             [](DiscSession &s) { s.setMuted(true); }, [](DiscSession &s) { s.setMuted(false); },
             [](DiscSession &s) { s.setVolume(100); }, [](DiscSession &s) { s.changeVolume(1); },
             [](DiscSession &s) { s.changeVolume(-100); }, [](DiscSession &s) { s.changeVolume(-1); }})
        ask(fixture.session);
    EXPECT_TRUE(fixture.panel->isVisible());
    EXPECT_EQ(fixture.panel->lines().value(2), QStringLiteral("音量 0%"));
    EXPECT_EQ(fixture.toldWords(), (QStringList{QStringLiteral("音量 ミュート"), QStringLiteral("音量 95%"),
                                                QStringLiteral("音量 100%"), QStringLiteral("音量 100%"),
                                                QStringLiteral("音量 0%"), QStringLiteral("音量 0%")}));
    ASSERT_TRUE(fixture.momentIsOver());
    EXPECT_FALSE(fixture.panel->isVisible());
    emit fixture.session.noticed(QStringLiteral("アングルはありません"));
    EXPECT_EQ(fixture.panel->lines().size(), 3);
    EXPECT_EQ(fixture.panel->lines().value(2), QStringLiteral("アングルはありません"));
    // Words with no picture shown are told all the same.
    fixture.holder.hide();
    fixture.panel->dismiss();
    emit fixture.session.noticed(QStringLiteral("音声 1/3"));
    EXPECT_FALSE(fixture.panel->isVisible());
    EXPECT_EQ(fixture.toldWords(), (QStringList{QStringLiteral("アングルはありません"), QStringLiteral("音声 1/3")}));
}

TEST(PicturePanel, AJumpIsShownOnTheTimeLineOnceAndToldWhereTo)
{
    PanelFixture fixture;
    fixture.report(Phase::Playing);
    fixture.host.reportTime(TimeCode::pack(0, 0, 5, 0), 1, 0, 5'000);
    ASSERT_TRUE(fixture.momentIsOver());
    fixture.session.jumpBy(10'000);
    EXPECT_TRUE(fixture.panel->isVisible());
    // The jump's picture comes: the time line tells it, and nothing else does.
    fixture.host.reportTime(TimeCode::pack(0, 0, 15, 0), 1, 0, 15'000, true);
    EXPECT_EQ(fixture.panel->lines(), (QStringList{QStringLiteral("チャプター 1 / 4"), QStringLiteral("00:00:15 / 00:00:40")}));
    EXPECT_EQ(fixture.toldWords(), QStringList{QStringLiteral("00:00:15 / 00:00:40")});
}

} // namespace
