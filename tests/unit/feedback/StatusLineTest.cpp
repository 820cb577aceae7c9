#include "WindowFixture.h"

#include "protocol/TimeCode.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

const QString kHint = QStringLiteral("右クリックでメニューが表示されます。");

struct StatusFixture : WindowFixture {
    [[nodiscard]] QString status() const { return control<QLabel>(QStringLiteral("Label1"))->text(); }
};

TEST(StatusLine, ShowsTheHintUntilTheFirstTimeReportAndNeverAgain)
{
    StatusFixture fixture;
    EXPECT_EQ(fixture.status(), kHint);
    fixture.reportDomain(DvdDomain::Title, 12);
    EXPECT_EQ(fixture.status(), kHint);
    fixture.reportTime(12, TimeCode::pack(1, 2, 3, 4));
    EXPECT_EQ(fixture.status(), QStringLiteral(" [ Chapter.12 - 01:02:03 ]"));
    // The line has its values from the session's report, not from the component.
    EXPECT_TRUE(fixture.player->calls.isEmpty()) << fixture.player->calls.join(u' ').toStdString();

    fixture.reportDomain(DvdDomain::Stopped);
    EXPECT_EQ(fixture.status(), QStringLiteral(" [ Chapter.12 - 01:02:03 ]"));
}

TEST(StatusLine, OtherEventCodesChangeNothing)
{
    StatusFixture fixture;
    fixture.reportDomain(DvdDomain::Title, 3);
    fixture.host.reportTime(TimeCode::pack(0, 0, 5, 0), 1, 2);
    for (const qint32 code : {0, 281, 283, -282, 0x11B, 1 << 16 | 282})
        fixture.player->notify(code, QVariant(TimeCode::pack(0, 0, 5, 0)));
    EXPECT_EQ(fixture.status(), kHint);
}

TEST(StatusLine, ATimeWithoutAChapterOrWithoutAReportKeepsTheLastTextSilently)
{
    StatusFixture fixture;
    fixture.reportTime(3, TimeCode::pack(0, 1, 2, 3));
    const QString shown = fixture.status();
    ASSERT_EQ(shown, QStringLiteral(" [ Chapter.3 - 00:01:02 ]"));

    // A title whose chapters are not known.
    fixture.reportTime(0, TimeCode::pack(0, 1, 3, 0));
    EXPECT_EQ(fixture.status(), shown);
    // The component's event with no time of the title kept: the disc has
    // gone to its menus since.
    fixture.reportDomain(DvdDomain::Menu);
    fixture.player->notify(static_cast<qint32>(DvdEventCode::CurrentHmsfTime), TimeCode::pack(0, 1, 4, 0));
    EXPECT_EQ(fixture.status(), shown);
    EXPECT_TRUE(fixture.boxes.boxes.isEmpty());
}

TEST(StatusLine, TellsTheReportNotTheEventsParameter)
{
    StatusFixture fixture;
    fixture.reportDomain(DvdDomain::Title, 2);
    fixture.host.reportTime(TimeCode::pack(10, 59, 58, 29), 1, 1);
    fixture.player->notify(static_cast<qint32>(DvdEventCode::CurrentHmsfTime), QVariant(QStringLiteral("abc")));
    EXPECT_EQ(fixture.status(), QStringLiteral(" [ Chapter.2 - 10:59:58 ]"));
}

} // namespace
