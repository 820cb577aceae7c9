#include "FakeKernel.h"
#include "QtPrinters.h"

#include "feedback/PopupPoll.h"

#include <QAction>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

constexpr qint16 kDownNow = static_cast<qint16>(0x8000);
constexpr qint16 kPressedSinceLastQuery = 0x0001;

struct PollFixture {
    FakeKernel kernel;
    QWidget form;
    QAction fullScreenFlag;
    int menusShown = 0;
    PopupPoll poll{kernel, form, fullScreenFlag, [this] { ++menusShown; }};

    PollFixture()
    {
        fullScreenFlag.setCheckable(true);
        form.setGeometry(100, 200, 311, 258);
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    [[nodiscard]] quintptr formHandle() const { return static_cast<quintptr>(form.winId()); }
    [[nodiscard]] QRect frame() const { return form.frameGeometry(); }
};

enum class Cursor { Inside, LeftEdge, RightEdge, TopEdge, BottomEdge, LeftOut, RightOut, TopOut, BottomOut };

// The test rectangle: the window's outer top-left with the client area's size.
QPoint cursorAt(Cursor where, QPoint topLeft, QSize client)
{
    const int left = topLeft.x(), top = topLeft.y();
    const int right = left + client.width(), bottom = top + client.height();
    switch (where) {
    case Cursor::Inside: return {left + 40, top + 40};
    case Cursor::LeftEdge: return {left, top + 40};
    case Cursor::RightEdge: return {right, top + 40};
    case Cursor::TopEdge: return {left + 40, top};
    case Cursor::BottomEdge: return {left + 40, bottom};
    case Cursor::LeftOut: return {left - 1, top + 40};
    case Cursor::RightOut: return {right + 1, top + 40};
    case Cursor::TopOut: return {left + 40, top - 1};
    case Cursor::BottomOut: return {left + 40, bottom + 1};
    }
    return {};
}

bool inRectangle(Cursor where)
{
    return where <= Cursor::BottomEdge;
}

TEST(PopupPoll, OpensTheMenuExactlyWhenTheConditionsHold)
{
    PollFixture fixture;
    const Cursor cursors[] = {Cursor::Inside,  Cursor::LeftEdge, Cursor::RightEdge, Cursor::TopEdge, Cursor::BottomEdge,
                              Cursor::LeftOut, Cursor::RightOut, Cursor::TopOut,    Cursor::BottomOut};
    for (const bool foreground : {true, false}) {
        for (const bool flag : {false, true}) {
            for (const qint16 button : {kDownNow, kPressedSinceLastQuery, qint16(0)}) {
                for (const Cursor where : cursors) {
                    fixture.kernel.foreground = foreground ? fixture.formHandle() : 0;
                    fixture.fullScreenFlag.setChecked(flag);
                    fixture.kernel.buttonState = button;
                    fixture.kernel.cursor = cursorAt(where, fixture.frame().topLeft(), fixture.form.size());
                    fixture.kernel.queries.clear();
                    fixture.menusShown = 0;

                    fixture.poll.PopupPoll_Tick();

                    const bool pressed = button != 0;
                    const bool expected = foreground ? pressed && inRectangle(where) : flag && pressed;
                    EXPECT_EQ(fixture.menusShown, expected ? 1 : 0)
                        << "foreground " << foreground << ", flag " << flag << ", button " << button << ", cursor "
                        << static_cast<int>(where);

                    // The button is asked once, and only after the foreground.
                    QStringList queries = {QStringLiteral("GetForegroundWindow"),
                                           QStringLiteral("GetAsyncKeyState(2)")};
                    if (foreground && pressed)
                        queries.append(QStringLiteral("GetCursorPos"));
                    EXPECT_EQ(fixture.kernel.queries, queries);
                }
            }
        }
    }
}

TEST(PopupPoll, QuickClickBetweenTicksOpensTheMenuOnTheNextTick)
{
    PollFixture fixture;
    fixture.kernel.foreground = fixture.formHandle();
    fixture.kernel.cursor = fixture.frame().topLeft() + QPoint(50, 50);
    fixture.poll.PopupPoll_Tick();
    EXPECT_EQ(fixture.menusShown, 0);

    // Pressed and released between two ticks: only bit 0 is left.
    fixture.kernel.buttonState = kPressedSinceLastQuery;
    fixture.poll.PopupPoll_Tick();
    EXPECT_EQ(fixture.menusShown, 1);
    fixture.poll.PopupPoll_Tick();
    EXPECT_EQ(fixture.menusShown, 1);
}

TEST(PopupPoll, ClickUsedUpWhileAnotherWindowIsInFrontDoesNotOpenTheMenuLater)
{
    PollFixture fixture;
    fixture.kernel.foreground = 0;
    fixture.kernel.buttonState = kPressedSinceLastQuery;
    fixture.kernel.cursor = fixture.frame().topLeft() + QPoint(50, 50);
    fixture.poll.PopupPoll_Tick();
    EXPECT_EQ(fixture.menusShown, 0);

    fixture.kernel.foreground = fixture.formHandle();
    fixture.poll.PopupPoll_Tick();
    EXPECT_EQ(fixture.menusShown, 0);
}

TEST(PopupPoll, UnknownCursorCountsAsTheScreensOrigin)
{
    PollFixture fixture;
    fixture.kernel.foreground = fixture.formHandle();
    fixture.kernel.buttonState = kDownNow;
    fixture.kernel.cursorKnown = false;
    fixture.poll.PopupPoll_Tick();
    EXPECT_EQ(fixture.menusShown, 0);

    fixture.form.move(0, 0);
    fixture.kernel.buttonState = kDownNow;
    fixture.poll.PopupPoll_Tick();
    EXPECT_EQ(fixture.menusShown, 1);
}

TEST(PopupPoll, AClosedWindowIsNotMadeAgainByThePoll)
{
    // Closing the window takes its native window away; the ticks that come
    // on the program's way out must not bring it back.
    PollFixture fixture;
    fixture.kernel.foreground = fixture.formHandle();
    fixture.kernel.buttonState = kDownNow;
    fixture.form.close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return fixture.form.internalWinId() == 0; }, 5000));
    fixture.kernel.foreground = 0;
    fixture.poll.PopupPoll_Tick();
    EXPECT_EQ(fixture.form.internalWinId(), 0u);
    EXPECT_EQ(fixture.menusShown, 0);
}

} // namespace
