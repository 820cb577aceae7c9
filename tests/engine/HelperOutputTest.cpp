#include "EngineFixture.h"

#include "protocol/EngineProtocol.h"
#include "protocol/TimeCode.h"

#include <QProcess>

namespace {

using EngineProtocol::Command;
using EngineProtocol::Event;

// What the helper prints on standard error while the title plays, as the
// window starts it, with libVLC's own sound output and the logging rules given;
// discsTold: how often the helper told the disc's facts meanwhile.
QByteArray standardErrorWhilePlaying(const QString &loggingRules, int *discsTold = nullptr)
{
    QProcess helper;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    if (!loggingRules.isEmpty())
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), loggingRules);
    helper.setProcessEnvironment(environment);
    helper.start(QStringLiteral(LUMBREL_ENGINE_PROGRAM), {});
    EXPECT_TRUE(helper.waitForStarted());
    helper.write(EngineProtocol::encode(Command{.kind = Command::Kind::Hello, .engineArguments = {QStringLiteral("--vout=dummy")}}));
    helper.write(EngineProtocol::encode(Command{.kind = Command::Kind::Open, .path = kDiscs + "/languages"}));

    // Three seconds of the title played, by the helper's own time reports.
    EngineProtocol::FrameReader reader;
    int secondsPlayed = 0;
    QByteArray errors;
    const bool played = QTest::qWaitFor(
        [&] {
            errors += helper.readAllStandardError();
            reader.append(helper.readAllStandardOutput());
            while (const std::optional<QByteArray> frame = reader.next()) {
                const auto event = EngineProtocol::decodeEvent(*frame).message;
                if (event && event->kind == Event::Kind::Time)
                    secondsPlayed = static_cast<int>(TimeCode::wholeSeconds(event->time.timeCode));
                // The facts come before the first state that plays the disc.
                if (event && event->kind == Event::Kind::Disc && discsTold)
                    ++*discsTold;
                if (event && event->kind == Event::Kind::State && event->state.hasDisc() && discsTold) {
                    EXPECT_EQ(*discsTold, 1);
                }
            }
            return secondsPlayed >= 3;
        },
        kOpenTimeoutMs);
    EXPECT_TRUE(played);
    helper.closeWriteChannel();
    EXPECT_TRUE(helper.waitForFinished(5000));
    return errors + helper.readAllStandardError();
}

// A desktop session writes standard error to the user's journal: the helper
// says nothing there while it plays (no sound library's complaints where
// there is no sound card, no video output line) unless asked to.
TEST(Helper, StaysQuietOnStandardErrorUnlessItsLoggingIsTurnedOn)
{
    int discsTold = 0;
    const QByteArray quiet = standardErrorWhilePlaying({}, &discsTold);
    // Once for the disc, not with every state.
    EXPECT_EQ(discsTold, 1);
    EXPECT_TRUE(quiet.trimmed().isEmpty()) << quiet.left(400).toStdString();

    const QByteArray told = standardErrorWhilePlaying(QStringLiteral("lumbrel.engine.debug=true"));
    EXPECT_TRUE(told.contains("lumbrel.engine: video output ")) << told.left(400).toStdString();
    EXPECT_FALSE(told.contains("ALSA lib")) << told.left(400).toStdString();
}

} // namespace
