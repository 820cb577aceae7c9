#include "FakeEngineHost.h"
#include "FakeKernel.h"
#include "QtPrinters.h"
#include "RecordingMessageBoxes.h"

#include "desktop/DesktopSession.h"
#include "desktop/MprisService.h"
#include "player/VlcDvdPlayer.h"
#include "session/DiscSession.h"
#include "window/FrmMain.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace {

using Kind = EngineHost::Command::Kind;
using Phase = EngineState::Phase;

std::shared_ptr<const DiscInfo> discOfThreeChapters()
{
    DiscInfo disc;
    disc.titles = {{.chapters = 3, .titleSet = 1, .lengthMs = 30'000}};
    disc.titleSets = {{.hasRootMenu = true}};
    disc.hasTitleMenu = true;
    disc.volumeName = QStringLiteral("FILM");
    return std::make_shared<const DiscInfo>(disc);
}

// The window's process as the program puts it together, over an engine
// that a test speaks for, with the media controls on the test's session bus.
struct MediaControls {
    FakeEngineHost host;
    DiscSession session{host, QString()};
    RecordingMessageBoxes boxes;
    FakeKernel kernel;
    std::unique_ptr<FrmMain> window = std::make_unique<FrmMain>(std::make_unique<VlcDvdPlayer>(session), boxes, kernel);
    std::unique_ptr<DesktopSession> desktop =
        std::make_unique<DesktopSession>(QDBusConnection::sessionBus(), session, window->commands(), *window);

    [[nodiscard]] MprisService &mpris() const { return *desktop->mpris(); }

    void at(Phase phase, int title, int chapter)
    {
        if (session.state().phase == Phase::Idle && phase != Phase::Idle) {
            session.play();
            host.commands.clear();
        }
        EngineState state;
        state.phase = phase;
        state.title = title;
        state.chapter = chapter;
        state.titleSet = 1;
        state.disc = discOfThreeChapters();
        host.report(state);
    }

    // The commands the controls have queued, run.
    void settle() { QCoreApplication::processEvents(); }
};

TEST(MprisService, TellsWhatThePlayerCanDoInEachState)
{
    struct Row {
        const char *what;
        Phase phase;
        int title;
        int chapter;
        const char *status;
        bool canGoNext;
        bool canGoPrevious;
        bool canPause;
        const char *track;
    };
    const Row rows[] = {
        {"nothing played", Phase::Idle, -1, -1, "Stopped", false, false, false, "/org/mpris/MediaPlayer2/TrackList/NoTrack"},
        {"the disc's menu", Phase::Playing, 0, -1, "Playing", false, false, true, "/org/lumbrel/Lumbrel/Menu"},
        {"first chapter", Phase::Playing, 1, 0, "Playing", true, true, true, "/org/lumbrel/Lumbrel/Title1"},
        {"last chapter", Phase::Playing, 1, 2, "Playing", false, true, true, "/org/lumbrel/Lumbrel/Title1"},
        {"paused", Phase::Paused, 1, 1, "Paused", true, true, true, "/org/lumbrel/Lumbrel/Title1"},
        {"stopped", Phase::Stopped, 1, 1, "Stopped", false, false, false, "/org/mpris/MediaPlayer2/TrackList/NoTrack"},
    };
    for (const Row &row : rows) {
        MediaControls controls;
        ASSERT_NE(controls.desktop->mpris(), nullptr) << "no session bus";
        controls.at(row.phase, row.title, row.chapter);
        MprisService &mpris = controls.mpris();
        EXPECT_EQ(mpris.playbackStatus(), QLatin1String(row.status)) << row.what;
        EXPECT_EQ(mpris.canGoNext(), row.canGoNext) << row.what;
        EXPECT_EQ(mpris.canGoPrevious(), row.canGoPrevious) << row.what;
        EXPECT_EQ(mpris.canPause(), row.canPause) << row.what;
        EXPECT_EQ(mpris.metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path(),
                  QLatin1String(row.track))
            << row.what;
    }
}

TEST(MprisService, ControlsRunTheWindowsCommandsThroughTheSession)
{
    MediaControls controls;
    ASSERT_NE(controls.desktop->mpris(), nullptr) << "no session bus";
    controls.mpris().playPause();
    controls.settle();
    EXPECT_EQ(controls.host.kinds(), (QList<Kind>{Kind::Open}));

    controls.host.commands.clear();
    controls.at(Phase::Playing, 1, 0);
    controls.mpris().next();
    controls.mpris().playPause();
    controls.settle();
    ASSERT_EQ(controls.host.kinds(), (QList<Kind>{Kind::PlayChapter, Kind::Pause}));
    EXPECT_EQ(controls.host.commands[0].chapter, 1);

    controls.host.commands.clear();
    controls.at(Phase::Paused, 1, 1);
    controls.mpris().playPause();
    controls.mpris().previous();
    controls.mpris().stop();
    controls.settle();
    ASSERT_EQ(controls.host.kinds(), (QList<Kind>{Kind::Resume, Kind::PlayChapter, Kind::Stop}));
    EXPECT_EQ(controls.host.commands[1].chapter, 0);
    EXPECT_TRUE(controls.boxes.boxes.isEmpty());
}

TEST(MprisService, ThePositionIsTheLastTimeReportedOfTheTitle)
{
    MediaControls controls;
    ASSERT_NE(controls.desktop->mpris(), nullptr) << "no session bus";
    controls.at(Phase::Playing, 1, 0);
    EXPECT_EQ(controls.mpris().positionMicroseconds(), 0);
    controls.host.reportTime(0x00070000, 1, 0); // 00:00:07:00
    EXPECT_EQ(controls.mpris().positionMicroseconds(), 7'000'000);
    EXPECT_EQ(controls.mpris().metadata().value(QStringLiteral("mpris:length")).toLongLong(), 30'000'000);
    controls.at(Phase::Playing, 0, -1);
    EXPECT_EQ(controls.mpris().positionMicroseconds(), 0);
}

TEST(MprisService, TheVolumeIsTheSessionsAsHeardAndSettingItIsBounded)
{
    MediaControls controls;
    ASSERT_NE(controls.desktop->mpris(), nullptr) << "no session bus";
    MprisService &mpris = controls.mpris();
    EXPECT_DOUBLE_EQ(mpris.volume(), 1.0);
    struct Row {
        double asked;
        int volume; // of the session, and the engine asked for it
        double heard;
    };
    const Row rows[] = {
        {0.5, 50, 0.5}, {0.333, 33, 0.33}, {1.7, 100, 1.0}, {-0.25, 0, 0.0}, {0.0, 0, 0.0}, {0.8, 80, 0.8},
    };
    for (const Row &row : rows) {
        mpris.setVolume(row.asked);
        EXPECT_EQ(controls.session.state().volume, row.volume) << row.asked;
        EXPECT_DOUBLE_EQ(mpris.volume(), row.heard) << row.asked;
        EXPECT_EQ(controls.host.commands.last().kind, Kind::SetVolume) << row.asked;
        EXPECT_EQ(controls.host.commands.last().volume, row.volume) << row.asked;
    }
    // Not a number: nothing changes.
    const qsizetype asked = controls.host.commands.size();
    mpris.setVolume(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(controls.host.commands.size(), asked);
    EXPECT_DOUBLE_EQ(mpris.volume(), 0.8);

    // Muted from the window: silence, and a volume set ends the mute.
    controls.session.setMuted(true);
    EXPECT_DOUBLE_EQ(mpris.volume(), 0.0);
    mpris.setVolume(0.6);
    EXPECT_FALSE(controls.session.state().muted);
    EXPECT_DOUBLE_EQ(mpris.volume(), 0.6);
    EXPECT_TRUE(controls.boxes.boxes.isEmpty());
}

} // namespace
