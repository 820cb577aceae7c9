#pragma once

#include "protocol/EngineState.h"
#include "protocol/MenuNavigation.h"
#include "protocol/StreamChoice.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The messages between the window and the engine: commands go to the engine,
// events come back. Over the helper's standard input and output each message
// is a frame, a 32-bit length and then the message as a QDataStream: its kind
// and the arguments that kind carries. Everything is checked on decoding; a
// message that does not decode is a protocol error, never a silent drop.
namespace EngineProtocol {

// Raised whenever the layout or the meaning of a message changes. The first
// message each way carries it, so that a window and a helper of different
// builds (a package upgraded while the window runs) refuse each other.
inline constexpr quint32 kVersion = 15;

// How the helper ends when the window spoke in a way it could not take.
inline constexpr int kExitProtocolError = 3;
inline constexpr int kExitOtherVersion = 4;

// The fastest a disc may be played either way; the window refuses anything
// beyond it before asking, and the engine takes nothing beyond it.
inline constexpr double kMaximumSpeed = 64.0;
[[nodiscard]] bool isValidSpeed(double speed);

// Something the window asks of the engine.
struct Command {
    enum class Kind : quint8 {
        Hello,          // the first message: version, extra libVLC options
        SetVideoWindow, // window
        Open,           // path (empty: find the disc), streams
        Resume,
        Pause,
        Stop,
        PlayForwards,   // speed
        PlayBackwards,  // speed
        PlayChapter,    // chapter, of the title playing
        ShowRootMenu,
        ShowTitleMenu,
        Navigate,       // direction
        SetVolume,      // volume, muted, soundRequest
        Ping,           // answered by Pong from the helper's main thread
        ChooseStreams,  // streams: the viewer's choice for the disc open
        // title, timeMs: where the viewer left the disc just opened; it goes
        // there as soon as the disc lets it (after its first play, where it
        // will not start a title before).
        PlayFrom,
        Seek, // timeMs, within the title playing
    };
    static constexpr Kind kLastKind = Kind::Seek;

    // Made with designated initialisers: {.kind = Kind::Open, .path = path}.
    Kind kind = Kind::Stop;
    quint32 version = kVersion;
    QStringList engineArguments{};
    quint32 window = 0;
    QString path{};
    double speed = 1.0;
    int chapter = 0; // counted from 0
    int title = 1;
    qint64 timeMs = 0; // within the title
    MenuNavigation direction = MenuNavigation::Activate;
    int volume = EngineState::kFullVolume; // 0 to kFullVolume
    bool muted = false;
    // SetVolume's number, one more for each the window asks; the engine's
    // state tells the last it carried out.
    quint32 soundRequest = 0;
    StreamChoice streams{};

    friend bool operator==(const Command &, const Command &) = default;
};

// Why the disc would not go where the window asked.
enum class Refusal : quint8 { Chapter, RootMenu, TitleMenu };

// The playing time of a title, once per second shown.
struct TimeReport {
    qint32 timeCode = 0; // hh/mm/ss/ff, as TimeCode packs it
    int title = 0;
    int chapter = 0;     // counted from 0
    qint64 shownMs = 0;  // the same time, to the millisecond
    // The time has not run on from the last report at the playing rate: the
    // title's first report, a jump (a chapter, the end of trick play) or a turn.
    bool jumped = false;

    friend bool operator==(const TimeReport &, const TimeReport &) = default;
};

// Something the engine tells the window.
struct Event {
    enum class Kind : quint8 {
        Hello,  // the answer to the window's Hello: the helper's version
        State,  // state
        Time,   // time
        Failed,      // description, for the user
        Refused,     // refusal: the disc would not make the last jump; it plays on
        Unavailable, // libVLC would not start in the helper
        Pong,        // the helper is alive and its main thread free
        // disc: the facts of the disc just opened, or none once no disc is
        // open; told once a disc, ahead of the first state that plays it.
        Disc,
        // streams: the viewer's choice as the engine holds it now, the disc's
        // own program (a button of its menu) having chosen some stream anew.
        DiscChoseStreams,
        // skippedMs: the disc could not be read for a stretch of the title,
        // which playback passed over; it plays on.
        Skipped,
    };
    static constexpr Kind kLastKind = Kind::Skipped;

    Kind kind = Kind::State;
    quint32 version = kVersion;
    // Without its disc, which comes in a Disc event of its own.
    EngineState state{};
    std::optional<DiscInfo> disc{};
    TimeReport time{};
    QString description{};
    Refusal refusal = Refusal::Chapter;
    StreamChoice streams{};
    qint64 skippedMs = 0;

    friend bool operator==(const Event &, const Event &) = default;
};

// What a decoder makes of a frame: the message, or why there is none.
template <typename Message>
struct Decoded {
    std::optional<Message> message;
    QString error;
};

[[nodiscard]] QByteArray encode(const Command &command);
[[nodiscard]] QByteArray encode(const Event &event);
[[nodiscard]] Decoded<Command> decodeCommand(const QByteArray &frame);
[[nodiscard]] Decoded<Event> decodeEvent(const QByteArray &frame);

// Collects bytes as they come and cuts them into frames.
class FrameReader
{
public:
    void append(const QByteArray &bytes) { m_buffer.append(bytes); }
    // The next whole frame's message bytes; nothing while it is incomplete.
    // A length no message can have makes failed() true and yields nothing more.
    [[nodiscard]] std::optional<QByteArray> next();
    [[nodiscard]] bool failed() const { return m_failed; }

private:
    QByteArray m_buffer;
    bool m_failed = false;
};

} // namespace EngineProtocol
