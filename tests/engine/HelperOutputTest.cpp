#include "EngineFixture.h"

#include "engine/EngineProtocol.h"
#include "engine/TimeCode.h"

#include <QProcess>

namespace {

using EngineProtocol::Command;
using EngineProtocol::Event;

// The helper as the window starts it, with libVLC's own sound output: where
// there is no sound card, ALSA's complaints must not reach standard error,
// which a desktop session writes to the user's journal.
TEST(Helper, KeepsTheSoundLibrarysComplaintsOutOfStandardError)
{
    QProcess helper;
    helper.start(QStringLiteral(LUMBREL_ENGINE_PROGRAM), {});
    ASSERT_TRUE(helper.waitForStarted());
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
            }
            return secondsPlayed >= 3;
        },
        kOpenTimeoutMs);
    EXPECT_TRUE(played);
    helper.closeWriteChannel();
    EXPECT_TRUE(helper.waitForFinished(5000));
    errors += helper.readAllStandardError();
    EXPECT_FALSE(errors.contains("ALSA lib")) << errors.left(400).toStdString();
}

} // namespace
