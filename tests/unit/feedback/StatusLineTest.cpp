#include "WindowFixture.h"

#include "feedback/StatusLine.h"

#include <QLabel>
#include <QPoint>

#include <gtest/gtest.h>

namespace {

constexpr qint32 kTimeEvent = 282;
const QString kHint = QStringLiteral("右クリックでメニューが表示されます。");

struct StatusFixture : WindowFixture {
    [[nodiscard]] QString status() const { return control<QLabel>(QStringLiteral("Label1"))->text(); }
};

TEST(StatusLine, ShowsTheHintUntilTheFirstTimeReport)
{
    StatusFixture fixture;
    EXPECT_EQ(fixture.status(), kHint);
    fixture.player->chapter = 12;
    fixture.player->timeText = QStringLiteral("01:02:03:04");
    fixture.player->notify(kTimeEvent, QVariant(qint32(0x04030201)));
    EXPECT_EQ(fixture.status(), QStringLiteral(" [ Chapter.12 - 01:02:03 ]"));
    EXPECT_EQ(fixture.player->calls, QStringList{"DVDTimeCode2bstr(67305985)"});
}

TEST(StatusLine, OtherEventCodesChangeNothing)
{
    StatusFixture fixture;
    for (const qint32 code : {0, 281, 283, -282, 0x11B, 1 << 16 | 282})
        fixture.player->notify(code, QVariant(qint32(5)));
    EXPECT_EQ(fixture.status(), kHint);
    EXPECT_TRUE(fixture.player->calls.isEmpty());
}

TEST(StatusLine, FailuresKeepTheLastTextSilently)
{
    StatusFixture fixture;
    fixture.player->chapter = 3;
    fixture.player->notify(kTimeEvent, QVariant(qint32(1)));
    const QString shown = fixture.status();
    ASSERT_EQ(shown, QStringLiteral(" [ Chapter.3 - 01:02:03 ]"));

    fixture.player->failures.insert(QStringLiteral("CurrentChapter"), QStringLiteral("メニューの表示中です。"));
    fixture.player->notify(kTimeEvent, QVariant(qint32(2)));
    EXPECT_EQ(fixture.status(), shown);
    fixture.player->failures.clear();

    fixture.player->failures.insert(QStringLiteral("DVDTimeCode2bstr"), QStringLiteral("変換できません。"));
    fixture.player->notify(kTimeEvent, QVariant(qint32(2)));
    EXPECT_EQ(fixture.status(), shown);
    fixture.player->failures.clear();

    // Parameters that are no 32-bit integer.
    for (const QVariant &bad : {QVariant(), QVariant(QStringLiteral("abc")), QVariant(QPoint(1, 2)),
                                QVariant(5e9), QVariant(qlonglong(1) << 40), QVariant(qQNaN())})
        fixture.player->notify(kTimeEvent, bad);
    EXPECT_EQ(fixture.status(), shown);
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
}

TEST(StatusLine, ShortTimeTextIsShownWhole)
{
    StatusFixture fixture;
    fixture.player->chapter = 1;
    fixture.player->timeText = QStringLiteral("0:1");
    fixture.player->notify(kTimeEvent, QVariant(qint32(0)));
    EXPECT_EQ(fixture.status(), QStringLiteral(" [ Chapter.1 - 0:1 ]"));
}

TEST(StatusLine, ConvertsTheParameterToA32BitInteger)
{
    struct Row {
        QVariant value;
        std::optional<qint32> expected;
    };
    const Row rows[] = {
        {QVariant(qint32(-7)), -7},
        {QVariant(quint32(0x7FFFFFFF)), 0x7FFFFFFF},
        {QVariant(quint32(0x80000000u)), std::nullopt},
        {QVariant(2.5), 2}, // halves to the even neighbour
        {QVariant(3.5), 4},
        {QVariant(QStringLiteral(" 42 ")), 42},
        {QVariant(QStringLiteral("")), std::nullopt},
        {QVariant(qlonglong(-2147483648LL)), std::numeric_limits<qint32>::min()},
        {QVariant(qlonglong(2147483648LL)), std::nullopt},
    };
    for (const Row &row : rows)
        EXPECT_EQ(StatusLine::toInt32(row.value), row.expected) << row.value.toString().toStdString();
}

} // namespace
