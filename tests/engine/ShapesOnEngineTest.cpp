#include "EngineFixture.h"

#include "engine/FailureText.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

namespace {

const QString kShapes = kDiscs + "/shapes";

// The titles the engine reported while it showed a picture, in order, each
// once where it repeats. (libVLC names title 0 as it opens the disc, before
// the first play has chosen where to go and before any picture.)
struct TitleLog {
    QList<int> titles;

    explicit TitleLog(EngineFixture &fixture)
    {
        QObject::connect(fixture.session.get(), &DiscSession::stateChanged, fixture.player, [this, &fixture] {
            const EngineState &state = fixture.state();
            if (state.hasDisc() && state.picture && state.title >= 0 && (titles.isEmpty() || titles.last() != state.title))
                titles.append(state.title);
        });
    }
};

// The seconds of each title's time as the window was told them, in order:
// told while that title played (a title's time comes after its state).
struct TitleTimes {
    QMap<int, QList<int>> seconds;

    explicit TitleTimes(EngineFixture &fixture)
    {
        QObject::connect(fixture.player, &DvdPlayer::DVDNotify, fixture.player,
                         [this, &fixture](qint32 code, const QVariant &, const QVariant &) {
                             if (code == 282)
                                 seconds[fixture.state().title].append(fixture.seconds());
                         });
    }
    [[nodiscard]] int last(int title) const { return seconds.value(title).value(seconds.value(title).size() - 1, -1); }
};

bool waitForTitle(EngineFixture &fixture, int title, int timeout = kStepTimeoutMs)
{
    const bool reached = QTest::qWaitFor([&] { return fixture.state().title == title; }, timeout);
    if (!reached)
        ADD_FAILURE() << "expected title " << title << ", engine in " << fixture.state().title;
    return reached;
}

TEST(Shapes, TheFirstPlayRunsAndJumpsToTitleTwo)
{
    EngineFixture fixture(kShapes + "/playall");
    const TitleLog log(fixture);
    fixture.click(0);
    ASSERT_TRUE(waitForTitle(fixture, 2, kOpenTimeoutMs));
    // Episode 1's picture, not the title menu first.
    EXPECT_TRUE(fixture.waitForPicture(Picture::Chapter2));
    EXPECT_EQ(log.titles.value(0), 2) << "first shown: title " << log.titles.value(0, -1);
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
}

TEST(Shapes, AWarningTitlePlaysBeforeTheMenu)
{
    EngineFixture fixture(kShapes + "/warning");
    const TitleLog log(fixture);
    fixture.click(0);
    ASSERT_TRUE(fixture.waitForPicture(Picture::Chapter1, kOpenTimeoutMs)); // the warning
    EXPECT_EQ(fixture.state().title, 1);
    // It ends by itself, into the title menu.
    ASSERT_TRUE(fixture.waitForPicture(Picture::TitleMenu));
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.state().inMenu(); }, kStepTimeoutMs));
    EXPECT_EQ(log.titles.value(0), 1) << "first shown: title " << log.titles.value(0, -1);
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
}

TEST(Shapes, PlayAllPlaysTitlesTwoToFourThroughAndBackToTheMenu)
{
    // Each episode is eight seconds long in two chapters, in a colour of its
    // own; each is watched from its start to its last seconds, its picture
    // moving on with its own time (the one before it leaves its time and
    // status line behind as the title changes).
    EngineFixture fixture(kShapes + "/playall");
    const TitleLog log(fixture);
    const TitleTimes times(fixture);
    fixture.click(0);
    const struct {
        int title;
        Picture picture;
    } episodes[] = {{2, Picture::Chapter2}, {3, Picture::Chapter3}, {4, Picture::Chapter4}};
    for (const auto &episode : episodes) {
        ASSERT_TRUE(waitForTitle(fixture, episode.title, kOpenTimeoutMs));
        EXPECT_TRUE(fixture.waitForPicture(episode.picture)) << "title " << episode.title;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return times.last(episode.title) >= 6 && fixture.status().startsWith(" [ Chapter.2 - 00:00:0");
            },
            kStepTimeoutMs))
            << "title " << episode.title << " at " << times.last(episode.title) << " s, "
            << fixture.status().toStdString();
        EXPECT_EQ(fixture.picture(), episode.picture) << "title " << episode.title;
        // From its first chapter's start, chained into or not.
        EXPECT_EQ(times.seconds.value(episode.title).value(0, -1), 0) << "title " << episode.title;
    }
    ASSERT_TRUE(fixture.waitForPicture(Picture::TitleMenu));
    EXPECT_EQ(log.titles, (QList<int>{2, 3, 4, 0}));
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
}

TEST(Shapes, TheTitleMenuIsReachedFromATitleSetWithoutMenus)
{
    EngineFixture fixture(kShapes + "/playall");
    fixture.click(0);
    ASSERT_TRUE(waitForTitle(fixture, 2, kOpenTimeoutMs));
    ASSERT_TRUE(fixture.waitForPicture(Picture::Chapter2));
    fixture.click(8);
    ASSERT_TRUE(fixture.waitForPicture(Picture::TitleMenu));
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.state().inMenu(); }, kStepTimeoutMs));
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
    // The menu answers: "Intro" plays title 1.
    fixture.player->setFocus();
    QTest::keyClick(fixture.player, Qt::Key_Down);
    QTest::keyClick(fixture.player, Qt::Key_Return);
    EXPECT_TRUE(waitForTitle(fixture, 1));
    EXPECT_TRUE(fixture.waitForPicture(Picture::Chapter1));
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
}

TEST(Shapes, TheAngleBlockPlaysThroughWithTheChapterOfThePicture)
{
    // Chapter 1 (red), the angle block as chapter 2 (angle 1 green, angle 2
    // yellow), chapter 3 (blue), four seconds each; the first angle plays.
    EngineFixture fixture(kShapes + "/angles");
    fixture.click(0);
    ASSERT_TRUE(fixture.waitForPicture(Picture::Chapter1, kOpenTimeoutMs));
    ASSERT_TRUE(fixture.waitForPicture(Picture::Chapter2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.status().startsWith(" [ Chapter.2"); }, kStepTimeoutMs))
        << fixture.status().toStdString();
    bool otherAngle = false;
    const bool third = QTest::qWaitFor(
        [&] {
            otherAngle = otherAngle || fixture.picture() == Picture::Chapter4;
            return fixture.picture() == Picture::Chapter3;
        },
        kStepTimeoutMs);
    ASSERT_TRUE(third) << "picture shows " << name(fixture.picture());
    EXPECT_FALSE(otherAngle);
    // The status line goes with the picture into chapter 3.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fixture.status().startsWith(" [ Chapter.3"); }, 1500))
        << fixture.status().toStdString();
    // The disc ends after chapter 3, stopped as any disc that ends.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return fixture.state().phase == EngineState::Phase::Stopped; }, kStepTimeoutMs));
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
}

TEST(Shapes, AMenuAskedInAPauseAfterARewindPlaysInItsPlaceWhereTheTitleHasAnotherSize)
{
    // Rewind, Space (a pause on the rewind's last picture), then M or T:
    // from the title's small pictures into the full-size menu, whose new
    // output libVLC places and draws only as pictures come.
    const struct {
        Qt::Key key;
        Picture menu;
    } rows[] = {{Qt::Key_M, Picture::RootMenu}, {Qt::Key_T, Picture::TitleMenu}};
    for (const auto &row : rows) {
        EngineFixture fixture(kShapes + "/sizes");
        fixture.click(0);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return fixture.state().inTitle() && fixture.seconds() >= 6; }, kOpenTimeoutMs));
        fixture.player->setFocus();
        const int from = fixture.seconds();
        QTest::keyClick(fixture.player, Qt::Key_Left, Qt::ControlModifier);
        // A few steps back: the picture held is the rewind's.
        ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.seconds() <= from - 3; }, kStepTimeoutMs));
        QTest::keyClick(fixture.player, Qt::Key_Space);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return fixture.state().phase == EngineState::Phase::Paused; }, kStepTimeoutMs));
        QTest::keyClick(fixture.player, row.key);
        // The whole picture, not only the middle column.
        const auto menuShown = [&] {
            for (const QPointF at : {QPointF(0.15, 0.9), QPointF(0.85, 0.1), QPointF(0.5, 0.96)}) {
                const std::optional<QColor> colour = fixture.colourAt(at.x(), at.y());
                if (!colour || classify(*colour) != row.menu)
                    return false;
            }
            return true;
        };
        EXPECT_TRUE(QTest::qWaitFor(menuShown, kStepTimeoutMs)) << name(row.menu);
        // And it stays, longer than any cover over a new output.
        EXPECT_FALSE(QTest::qWaitFor([&] { return !menuShown(); }, 4000)) << name(row.menu);
        EXPECT_EQ(fixture.state().phase, EngineState::Phase::Playing) << name(row.menu);
        EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
    }
}

TEST(Shapes, PlacesThatHoldNoDvdSaySo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString empty = dir.filePath(QStringLiteral("empty"));
    ASSERT_TRUE(QDir().mkpath(empty));
    const QString random = dir.filePath(QStringLiteral("random.iso"));
    {
        QFile file(random);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray noise(600 * 1024, '\0');
        for (int index = 0; index < noise.size(); ++index)
            noise[index] = static_cast<char>((static_cast<qint64>(index) * 7919 + 13) % 251);
        file.write(noise);
    }
    struct Row {
        QString disc;
        QString text;
    };
    for (const Row &row : {Row{empty, FailureText::noDvdFolder()}, Row{random, FailureText::noDiscImage()}}) {
        EngineFixture fixture(row.disc);
        fixture.click(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !fixture.boxes.boxes.isEmpty(); }, kOpenTimeoutMs))
            << row.disc.toStdString();
        EXPECT_EQ(fixture.boxes.boxes[0].text, row.text);
        EXPECT_EQ(fixture.state().phase, EngineState::Phase::Stopped);
    }
}

} // namespace
