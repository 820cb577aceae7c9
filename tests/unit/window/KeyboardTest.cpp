#include "WindowFixture.h"

#include <QApplication>
#include <QFrame>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The window shown and in front, so that the focus moves as it does for a user.
struct KeyboardFixture : WindowFixture {
    KeyboardFixture()
    {
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    void focus(QWidget *control)
    {
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(control->hasFocus()) << control->objectName().toStdString();
    }

    // As a user reaches it: with Tab, which also makes the toolkit show focus marks.
    void tabTo(QWidget *control)
    {
        for (int step = 0; step < 20 && !control->hasFocus(); ++step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(control->hasFocus()) << control->objectName().toStdString();
    }
};

TEST(Keyboard, EnterAndReturnClickTheFocusedButton)
{
    const struct {
        int index;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *call;
    } rows[] = {
        {0, Qt::Key_Return, Qt::NoModifier, "Play"},
        {2, Qt::Key_Enter, Qt::KeypadModifier, "Stop"},
        {8, Qt::Key_Return, Qt::NoModifier, "ShowMenu(2)"},
    };
    for (const auto &row : rows) {
        KeyboardFixture fixture;
        QPushButton *button = fixture.button(row.index);
        fixture.focus(button);
        QSignalSpy clicks(button, &QPushButton::clicked);
        QTest::keyClick(button, row.key, row.modifiers);
        ASSERT_TRUE(clicks.count() == 1 || clicks.wait(1000)) << row.index;
        EXPECT_EQ(fixture.player->calls, QStringList{row.call}) << row.index;
        EXPECT_TRUE(button->hasFocus()) << row.index;
    }
}

TEST(Keyboard, ArrowsSteerTheDiscMenuWhereverTheFocusIs)
{
    KeyboardFixture fixture;
    fixture.player->inMenu = true;
    const QList<QWidget *> controls = {fixture.control<QFrame>(QStringLiteral("picScreen")),
                                       fixture.control<QWidget>(QStringLiteral("picPlayer")), fixture.button(0),
                                       fixture.button(8)};
    for (QWidget *control : controls) {
        fixture.focus(control);
        fixture.player->calls.clear();
        for (Qt::Key key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_Up, Qt::Key_Left})
            QTest::keyClick(control, key);
        EXPECT_EQ(fixture.player->calls,
                  (QStringList{"navigate(Down)", "navigate(Right)", "navigate(Up)", "navigate(Left)"}))
            << control->objectName().toStdString();
        EXPECT_TRUE(control->hasFocus()) << control->objectName().toStdString();
    }

    // Tab still moves on, and Enter on a button still clicks it.
    fixture.focus(fixture.button(0));
    QTest::keyClick(fixture.button(0), Qt::Key_Tab);
    EXPECT_TRUE(fixture.button(8)->hasFocus());
    fixture.player->calls.clear();
    QSignalSpy clicks(fixture.button(8), &QPushButton::clicked);
    QTest::keyClick(fixture.button(8), Qt::Key_Return);
    ASSERT_TRUE(clicks.count() == 1 || clicks.wait(1000));
    EXPECT_EQ(fixture.player->calls, QStringList{"ShowMenu(2)"});
}

TEST(Keyboard, WithoutADiscMenuArrowsMoveTheFocusAlongTheBar)
{
    KeyboardFixture fixture;
    fixture.focus(fixture.button(0));
    QTest::keyClick(fixture.button(0), Qt::Key_Right);
    EXPECT_FALSE(fixture.button(0)->hasFocus());
    EXPECT_TRUE(fixture.player->calls.isEmpty());
}

TEST(Keyboard, EveryControlThatTakesTheFocusShowsIt)
{
    KeyboardFixture fixture;
    const auto grabOf = [&](const QWidget *control) {
        const QRect area(control->mapTo(fixture.window.get(), QPoint(0, 0)), control->size());
        return fixture.window->grab(area).toImage();
    };
    // Each with the focus first on a control outside its area.
    const struct {
        const char *control;
        const char *elsewhere;
    } rows[] = {
        {"picScreen", "cmdPlayer_3"}, {"MSWebDVD1", "cmdPlayer_3"}, {"picPlayer", "picScreen"},
        {"cmdPlayer_0", "picScreen"}, {"cmdPlayer_8", "MSWebDVD1"},
    };
    for (const auto &row : rows) {
        const char *name = row.control;
        auto *control = fixture.control<QWidget>(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr) << name;
        fixture.tabTo(fixture.control<QWidget>(QString::fromLatin1(row.elsewhere)));
        const QImage unfocused = grabOf(control);
        fixture.tabTo(control);
        EXPECT_NE(grabOf(control), unfocused) << name;
    }
    // The panel's mark and the picture's are told apart.
    auto *panel = fixture.control<QFrame>(QStringLiteral("picScreen"));
    fixture.tabTo(panel);
    const QImage panelFocused = grabOf(panel);
    fixture.tabTo(fixture.player);
    EXPECT_NE(grabOf(panel), panelFocused);
}

// Notes where the command menu opens and closes it again, so that the test goes on.
struct MenuCatcher {
    QMenu &menu;
    std::optional<QPoint> openedAt;
    QTimer timer;

    explicit MenuCatcher(QMenu &watched) : menu(watched)
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (menu.isVisible() && !openedAt) {
                openedAt = menu.pos();
                menu.close();
            }
        });
        timer.start();
    }
};

TEST(Keyboard, ShiftF10AndTheMenuKeyOpenTheCommandMenuAtTheFocusedControl)
{
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *focused;
    } rows[] = {
        {Qt::Key_F10, Qt::ShiftModifier, "MSWebDVD1"},
        {Qt::Key_Menu, Qt::NoModifier, "MSWebDVD1"},
        {Qt::Key_F10, Qt::ShiftModifier, "cmdPlayer_4"},
        {Qt::Key_Menu, Qt::NoModifier, "picPlayer"},
    };
    for (const auto &row : rows) {
        KeyboardFixture fixture;
        auto *control = fixture.control<QWidget>(QString::fromLatin1(row.focused));
        fixture.focus(control);
        MenuCatcher catcher(fixture.window->menu());
        QTest::keyClick(control, row.key, row.modifiers);
        ASSERT_TRUE(QTest::qWaitFor([&] { return catcher.openedAt.has_value(); }, 2000)) << row.focused;
        EXPECT_EQ(*catcher.openedAt, control->mapToGlobal(control->rect().center())) << row.focused;
        EXPECT_TRUE(fixture.player->calls.isEmpty()) << row.focused;
    }
}

} // namespace
