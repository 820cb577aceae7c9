#include "EngineFixture.h"

#include <QImage>
#include <QSignalSpy>
#include <QTimer>

#include <X11/Xlib.h>

#include <memory>

namespace {

// What the status line said and when, and what the picture showed meanwhile.
struct Timeline {
    struct Said {
        qint64 at;
        QString text;
        int seconds;
    };
    struct Shown {
        qint64 at;
        Picture picture;
    };
    QElapsedTimer clock;
    QList<Said> said;
    QList<Shown> shown;
    QTimer sampler;
    QMetaObject::Connection connection;

    explicit Timeline(EngineFixture &fixture)
    {
        clock.start();
        connection = QObject::connect(fixture.player, &DvdPlayer::DVDNotify, [this, &fixture] {
            said.append({clock.elapsed(), fixture.status(), fixture.seconds()});
        });
        sampler.setInterval(20);
        QObject::connect(&sampler, &QTimer::timeout, [this, &fixture] { shown.append({clock.elapsed(), fixture.picture()}); });
        sampler.start();
    }
    ~Timeline() { QObject::disconnect(connection); }

    [[nodiscard]] std::optional<qint64> firstShown(Picture picture) const
    {
        for (const Shown &sample : shown)
            if (sample.picture == picture)
                return sample.at;
        return std::nullopt;
    }
    [[nodiscard]] std::optional<qsizetype> firstSaid(const QString &start) const
    {
        for (qsizetype index = 0; index < said.size(); ++index)
            if (said[index].text.startsWith(start))
                return index;
        return std::nullopt;
    }
};

TEST(PictureAndTime, ChapterAndTimeChangeTogetherWithThePictureOnceASecond)
{
    EngineFixture fixture;
    fixture.playIntoTitle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.seconds() >= 6; }, kStepTimeoutMs));
    Timeline timeline(fixture);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.status().startsWith(" [ Chapter.2 - 00:00:12"); }, kStepTimeoutMs))
        << fixture.status().toStdString();

    const std::optional<qsizetype> boundary = timeline.firstSaid(QStringLiteral(" [ Chapter.2"));
    const std::optional<qint64> pictureChanged = timeline.firstShown(Picture::Chapter2);
    ASSERT_TRUE(boundary && pictureChanged);
    // Chapter and time of one report tell the same moment, the one on the screen.
    EXPECT_EQ(timeline.said[*boundary].text, QStringLiteral(" [ Chapter.2 - 00:00:10 ]"));
    EXPECT_LE(std::abs(timeline.said[*boundary].at - *pictureChanged), 300)
        << "the line changed chapter at " << timeline.said[*boundary].at << " ms, the picture at " << *pictureChanged;
    for (qsizetype index = 1; index < timeline.said.size(); ++index) {
        const auto &report = timeline.said[index];
        const auto &before = timeline.said[index - 1];
        EXPECT_EQ(report.seconds, before.seconds + 1) << report.text.toStdString();
        EXPECT_NEAR(report.at - before.at, 1000, 200) << report.text.toStdString();
    }
}

TEST(PictureAndTime, RewindTellsEverySecondBackwards)
{
    EngineFixture fixture;
    fixture.playIntoTitle();
    fixture.click(4);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.seconds() >= 14; }, kStepTimeoutMs));
    fixture.click(5);
    Timeline timeline(fixture);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.seconds() <= 6; }, kStepTimeoutMs)) << fixture.seconds();
    ASSERT_GE(timeline.said.size(), 5);
    for (qsizetype index = 1; index < timeline.said.size(); ++index)
        EXPECT_EQ(timeline.said[index].seconds, timeline.said[index - 1].seconds - 1)
            << timeline.said[index].text.toStdString();
}

TEST(PictureAndTime, NoTimeReachesTheLineAfterTheTitleEnds)
{
    EngineFixture fixture;
    fixture.playIntoTitle();
    for (int chapter = 2; chapter <= 4; ++chapter) {
        fixture.click(4);
        ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.player->CurrentChapter() == chapter; }, kStepTimeoutMs));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.status().startsWith(QStringLiteral(" [ Chapter.4")); },
                                kStepTimeoutMs));
    Timeline timeline(fixture);
    // The title ends at 0:40 and the disc goes back to its title menu.
    ASSERT_TRUE(fixture.waitForPicture(Picture::TitleMenu, 20000));
    const QString last = fixture.status();
    const qsizetype reports = timeline.said.size();
    QSignalSpy ticks(fixture.window->findChild<QTimer *>(QStringLiteral("Timer1")), &QTimer::timeout);
    while (ticks.count() < 20 && ticks.wait(1000)) {
    }
    EXPECT_EQ(timeline.said.size(), reports);
    EXPECT_EQ(fixture.status(), last);
    ASSERT_FALSE(timeline.said.isEmpty());
    QString told;
    for (const auto &report : timeline.said)
        told += report.text + QLatin1Char('\n');
    for (const auto &report : timeline.said) {
        EXPECT_LE(report.seconds, 40) << told.toStdString();
        EXPECT_GE(report.seconds, 30) << told.toStdString();
    }
    EXPECT_TRUE(last.startsWith(QStringLiteral(" [ Chapter.4 - 00:00:"))) << told.toStdString();
}

// The extent of the lit part of an image along its middle row and column.
QSize paintedSize(const QImage &image)
{
    const auto lit = [&](int x, int y) { return qGray(image.pixel(x, y)) > 24; };
    int left = -1, right = -1, top = -1, bottom = -1;
    for (int x = 0; x < image.width(); ++x)
        if (lit(x, image.height() / 2)) {
            left = left < 0 ? x : left;
            right = x;
        }
    for (int y = 0; y < image.height(); ++y)
        if (lit(image.width() / 2, y)) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    return left < 0 || top < 0 ? QSize() : QSize(right - left + 1, bottom - top + 1);
}

// Grabs the picture widget (its own window with libVLC's inside) every few
// milliseconds from now until the picture has shown for a second; the shapes
// of all the grabs that show something.
QList<QSize> shapesAsTheVideoStarts(QWidget *on)
{
    QList<QSize> shapes;
    QElapsedTimer clock;
    clock.start();
    std::optional<qint64> firstLit;
    while (clock.elapsed() < kOpenTimeoutMs && (!firstLit || clock.elapsed() - *firstLit < 1000)) {
        const QSize size = paintedSize(on->screen()->grabWindow(on->winId()).toImage());
        if (size.isValid()) {
            shapes.append(size);
            if (!firstLit)
                firstLit = clock.elapsed();
        }
        QTest::qWait(10);
    }
    return shapes;
}

// The size the X server has for a window: what a drawing in it can cover.
QSize windowSize(unsigned long window)
{
    const std::unique_ptr<Display, int (*)(Display *)> display(XOpenDisplay(nullptr), &XCloseDisplay);
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!display || !XGetGeometry(display.get(), window, &root, &x, &y, &width, &height, &border, &depth))
        return {};
    return QSize(static_cast<int>(width), static_cast<int>(height));
}

bool hasShape(QSize painted, QSize area, double aspect)
{
    // As wide as the area, or as high, and of the disc's shape (within the
    // few hundredths by which a disc's pixel shape differs from it).
    const double expectedWidth = std::min<double>(area.width(), area.height() * aspect);
    const double expectedHeight = std::min<double>(area.height(), area.width() / aspect);
    return std::abs(painted.width() - expectedWidth) <= 3 + expectedWidth * 0.03
           && std::abs(painted.height() - expectedHeight) <= 3 + expectedHeight * 0.03;
}

// On the sanitizer build the helper runs several times slower, and libVLC's
// first frames after a resize come before it has caught up: the first frames'
// shape is held to account on the normal build only (memory and undefined
// behaviour are what that build is for).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kFirstFramesOnTime = false;
#else
constexpr bool kFirstFramesOnTime = true;
#endif

TEST(PictureAndTime, ThePictureHasItsDiscsShapeFromItsFirstFrame)
{
    struct Row {
        QString disc;
        double aspect;
        bool entersTitle; // from the disc's menu into its title
        // A picture of the size libVLC gives the disc's frames before it has
        // the window's (its pixels at their shape), where an unscaled frame
        // reaches the picture's top and bottom in its middle; none: the
        // unscaled frame falls short of the bottom already.
        QSize ownSize;
    };
    const Row rows[] = {
        {kDiscs + "/folder", 4.0 / 3.0, true, {}},
        {kDiscs + "/wide", 16.0 / 9.0, false, QSize(1024, 576)},
    };
    for (const Row &row : rows) {
        EngineFixture fixture(row.disc);
        // Pictures narrower and wider than the window's area, and of the
        // disc's own size; the focus stays off the picture and its mark.
        QList<QSize> windowSizes = {QSize(360, 440), QSize(700, 300)};
        if (row.ownSize.isValid())
            windowSizes.append(row.ownSize + (fixture.window->size() - fixture.player->size()));
        for (const QSize windowSize : windowSizes) {
            fixture.window->findChild<QPushButton *>(QStringLiteral("cmdPlayer_0"))->setFocus();
            fixture.window->resize(windowSize);
            // Laid out, down to the picture's own X window: what Play shows
            // from then on has the new size.
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return fixture.window->size() == windowSize && fixture.player->videoWindow() != 0
                           && ::windowSize(fixture.player->videoWindow())
                                  == VlcDvdPlayer::pictureArea(fixture.player->size() * fixture.player->devicePixelRatio(),
                                                               fixture.state().wide)
                                         .size();
                },
                kStepTimeoutMs));
            fixture.click(0);
            const QSize area = fixture.player->size();
            for (const QSize shape : shapesAsTheVideoStarts(fixture.player))
                EXPECT_TRUE(hasShape(shape, area, row.aspect) || !kFirstFramesOnTime)
                    << row.disc.toStdString() << ": " << shape.width() << " x " << shape.height() << " in "
                    << area.width() << " x " << area.height();
            if (row.entersTitle) {
                fixture.player->setFocus();
                QTest::keyClick(fixture.player, Qt::Key_Return);
                fixture.window->findChild<QPushButton *>(QStringLiteral("cmdPlayer_0"))->setFocus();
                for (const QSize shape : shapesAsTheVideoStarts(fixture.player))
                    EXPECT_TRUE(hasShape(shape, area, row.aspect) || !kFirstFramesOnTime)
                        << "the title: " << shape.width() << " x " << shape.height() << " in " << area.width()
                        << " x " << area.height();
            }
            fixture.click(2);
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return !paintedSize(fixture.player->screen()->grabWindow(fixture.player->winId()).toImage()).isValid(); },
                kStepTimeoutMs))
                << "the picture stays after Stop";
        }
    }
}

TEST(PictureAndTime, BlackAfterStopAndAtTheDiscsEnd)
{
    const auto black = [](EngineFixture &fixture) {
        return !paintedSize(fixture.player->screen()->grabWindow(fixture.player->winId()).toImage()).isValid();
    };
    {
        EngineFixture fixture;
        fixture.playIntoTitle();
        fixture.window->findChild<QPushButton *>(QStringLiteral("cmdPlayer_2"))->setFocus();
        fixture.click(2);
        EXPECT_TRUE(QTest::qWaitFor([&] { return black(fixture); }, kStepTimeoutMs)) << "after Stop";
    }
    {
        // A title of eight seconds with nothing after it.
        EngineFixture fixture(kDiscs + "/wide");
        fixture.window->findChild<QPushButton *>(QStringLiteral("cmdPlayer_0"))->setFocus();
        fixture.click(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !black(fixture); }, kOpenTimeoutMs));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return fixture.state().phase == EngineState::Phase::Stopped; }, 20000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return black(fixture); }, kStepTimeoutMs)) << "at the end";
        EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
    }
}

} // namespace
