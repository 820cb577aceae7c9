#include "player/IdlePointerHider.h"

#include <QCursor>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

TEST(IdlePointerHider, HidesThePointerWhenItRestsAndShowsItWhenItMoves)
{
    QWidget window;
    window.resize(300, 200);
    auto *hider = new IdlePointerHider(window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QPoint middle = window.mapToGlobal(window.rect().center());
    QCursor::setPos(middle);

    ASSERT_TRUE(QTest::qWaitFor([&] { return hider->pointerHidden(); }, 4 * IdlePointerHider::kIdleMs));
    EXPECT_EQ(window.cursor().shape(), Qt::BlankCursor);

    QCursor::setPos(middle + QPoint(5, 3));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !hider->pointerHidden(); }, IdlePointerHider::kIdleMs));
    EXPECT_NE(window.cursor().shape(), Qt::BlankCursor);

    // Hidden again after the next rest, and back when the window goes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return hider->pointerHidden(); }, 4 * IdlePointerHider::kIdleMs));
    window.hide();
    EXPECT_FALSE(hider->pointerHidden());
    EXPECT_NE(window.cursor().shape(), Qt::BlankCursor);
}

} // namespace
