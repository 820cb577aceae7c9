#include "window/FirstFrame.h"

#include <QPainter>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A window that counts its paints.
class CountingWindow : public QWidget
{
public:
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::black);
    }
};

TEST(FirstFrame, RunsOnceAfterTheWindowsFirstPaint)
{
    CountingWindow window;
    window.resize(200, 100);
    int runs = 0;
    int paintsWhenRun = -1;
    FirstFrame::then(window, [&] {
        ++runs;
        paintsWhenRun = window.paints;
    });
    // Not while the window is not on the screen.
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);

    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 5000));
    EXPECT_GE(paintsWhenRun, 1);
    // Not again on later frames.
    window.update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.paints > paintsWhenRun; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST(FirstFrame, RunsAtTheLatestForAWindowNotDrawn)
{
    CountingWindow window;
    int runs = 0;
    FirstFrame::then(window, [&] { ++runs; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, FirstFrame::kLatestMs + 5000));
    EXPECT_EQ(window.paints, 0);
    // Once: a first frame after it does not bring it again.
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.paints > 0; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 1);
}

TEST(FirstFrame, AWindowOnTheScreenIsDrawnBeforeTheWorkHoweverLateItsFrame)
{
    CountingWindow window;
    window.resize(200, 100);
    // On the screen, and not drawn: a frame held up (a busy machine).
    window.setUpdatesEnabled(false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int runs = 0;
    int paintsWhenRun = -1;
    FirstFrame::then(
        window,
        [&] {
            ++runs;
            paintsWhenRun = window.paints;
        },
        0);
    // The time given is over.
    QCoreApplication::processEvents();
    ASSERT_EQ(window.paints, 0);
    EXPECT_EQ(runs, 0);

    window.setUpdatesEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs > 0; }, 5000));
    EXPECT_GE(paintsWhenRun, 1);
}

TEST(FirstFrame, NeverRunsForAWindowGoneBeforeItsFirstFrame)
{
    int runs = 0;
    {
        auto window = std::make_unique<CountingWindow>();
        FirstFrame::then(*window, [&] { ++runs; });
        window->show();
        window.reset();
    }
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0);
}

} // namespace
