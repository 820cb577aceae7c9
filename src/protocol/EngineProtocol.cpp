/*
 * Turns commands and events into length-prefixed frames and back, checking every message as it is
 * read. Encoding runs a visit with a FieldWriter and puts the length in front; decoding runs the
 * same visit with a FieldReader over the message bytes alone. Between the two, FrameReader gathers
 * incoming bytes and strips the length, so its output is what the decoders take. The order and
 * types of the calls in a visit are the layout on the wire, so changing them changes what the
 * other side must read.
 */
#include "protocol/EngineProtocol.h"

#include <QDataStream>
#include <QIODevice>

#include <cmath>
#include <limits>

namespace {

// Far more than any message needs; a longer one means the stream is broken.
constexpr quint32 kMaximumFrame = 1 << 20;
// Set on both the writing and the reading stream, so the encoding of strings and numbers does not
// depend on the Qt release each side runs with.
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_4;

// Bounds of what a disc can hold: anything beyond them did not come from a disc.
constexpr int kMaximumTitles = 99;
constexpr int kMaximumChapters = 999;
constexpr int kMaximumAngles = 9;
constexpr int kMaximumEngineArguments = 64;
constexpr qsizetype kMaximumName = 64;
constexpr int kMaximumVolumeName = 128;
constexpr int kMaximumDiscId = 32;
constexpr int kMaximumLanguageCode = 8;
// As list limits this and the next are counts; where a stream is named by index, the highest
// allowed is one less, 7 and 31.
constexpr quint32 kMaximumAudioStreams = 8;
constexpr quint32 kMaximumSubtitleStreams = 32;
constexpr int kMaximumAudioChannels = 8;
// A hundred hours, or 360,000,000 ms. Positions and skipped stretches are held to it as well as
// lengths.
constexpr qint64 kMaximumTitleLengthMs = 100LL * 3600 * 1000;

// Each message's fields are told once, by a visit of its own (visitCommand,
// visitDisc, ...), and the same visit writes them and reads them back: a
// FieldWriter puts each on the stream, a FieldReader takes each off it and
// checks it against the bounds the visit gives. A visit takes the message as
// const when writing and as mutable when reading.

// Puts each field on the stream; the bounds are the reader's business.
class FieldWriter
{
public:
    explicit FieldWriter(QDataStream &stream) : m_stream(stream) {}

    void integer(int value, qint32, qint32, const char *) { m_stream << static_cast<qint32>(value); }
    void integer64(qint64 value, qint64, qint64, const char *) { m_stream << value; }
    void word(quint32 value) { m_stream << value; }
    void flag(bool value) { m_stream << value; }
    void real(double value) { m_stream << value; }
    void text(const QString &value, qsizetype = -1, const char * = nullptr) { m_stream << value; }
    template <typename Enum>
    void kind(Enum value, Enum, const char *)
    {
        // One byte whatever the enum's own underlying type, so an enum sent this way must keep its
        // values within 0 to 255.
        m_stream << static_cast<quint8>(value);
    }
    template <typename List, typename Visit>
    void list(const List &values, quint32, const char *, Visit visit)
    {
        // The count goes first, because the reader must check it before it takes any element.
        m_stream << static_cast<quint32>(values.size());
        for (const auto &value : values)
            visit(value);
    }
    // Whether there is a value, then the value.
    template <typename Value, typename Visit>
    void optional(const std::optional<Value> &value, Visit visit)
    {
        m_stream << value.has_value();
        if (value)
            visit(*value);
    }
    // Nothing is checked when writing: a message whose fields contradict each other is still
    // encoded, and the decoder turns it down.
    template <typename Check>
    void require(Check, const char *)
    {
    }
    [[nodiscard]] bool ok() const { return true; }

private:
    QDataStream &m_stream;
};

// Takes each field off a message's bytes and remembers the first thing found wrong.
class FieldReader
{
public:
    explicit FieldReader(const QByteArray &bytes) : m_stream(bytes) { m_stream.setVersion(kStreamVersion); }

    void integer(int &value, qint32 low, qint32 high, const char *what)
    {
        const auto read = take<qint32>();
        // After an earlier fault take() yields 0, which may lie outside the range too; reject()
        // then keeps the first reason, so the error still names the real cause.
        if (read < low || read > high)
            reject(QStringLiteral("%1 out of range: %2").arg(QLatin1String(what)).arg(read));
        value = read;
    }
    void integer64(qint64 &value, qint64 low, qint64 high, const char *what)
    {
        // The value is stored before it is checked. A bad one can therefore sit in the message for
        // a while, but finish() hands out no message once anything was rejected.
        value = take<qint64>();
        if (value < low || value > high)
            reject(QStringLiteral("%1 out of range: %2").arg(QLatin1String(what)).arg(value));
    }
    void word(quint32 &value) { value = take<quint32>(); }
    void flag(bool &value) { value = take<bool>(); }
    void real(double &value) { value = take<double>(); }
    void text(QString &value, qsizetype maximum = -1, const char *what = nullptr)
    {
        value = take<QString>();
        // A negative maximum means no limit of its own. The size counts UTF-16 units, not bytes.
        if (maximum >= 0 && value.size() > maximum)
            reject(QStringLiteral("%1 too long").arg(QLatin1String(what)));
    }
    template <typename Enum>
    void kind(Enum &value, Enum last, const char *what)
    {
        const auto read = take<quint8>();
        // This test holds only while the enum runs from 0 without gaps and last is its highest
        // value; an enumerator added after it is refused until the caller's last moves too.
        if (read > static_cast<quint8>(last))
            reject(QStringLiteral("unknown %1 %2").arg(QLatin1String(what)).arg(read));
        // A refused byte becomes 0, so the field never holds a value beyond last.
        value = static_cast<Enum>(ok() ? read : 0);
    }
    template <typename List, typename Visit>
    void list(List &values, quint32 maximum, const char *what, Visit visit)
    {
        const auto count = take<quint32>();
        // Rejecting here makes ok() false, so the loop below does not run at all and a broken
        // count cannot make the list grow.
        if (count > maximum)
            reject(QStringLiteral("too many %1: %2").arg(QLatin1String(what)).arg(count));
        values.clear();
        for (quint32 index = 0; index < count && ok(); ++index) {
            // Each element is appended with default values and then filled in place, since the
            // visit needs something to write into.
            values.append(typename List::value_type{});
            visit(values.last());
        }
    }
    template <typename Value, typename Visit>
    void optional(std::optional<Value> &value, Visit visit)
    {
        value.reset();
        // An absent value is just its flag on the wire; for a present one, emplace() makes a
        // default value for the visit to fill.
        if (take<bool>() && ok())
            visit(value.emplace());
    }
    // check: whether the fields read so far make sense together.
    template <typename Check>
    void require(Check check, const char *why)
    {
        // ok() comes first so that a check never judges fields left half read by an earlier fault.
        if (ok() && !check())
            reject(QString::fromLatin1(why));
    }

    void reject(const QString &why)
    {
        if (m_error.isEmpty())
            m_error = why;
    }

    [[nodiscard]] bool ok() const { return m_error.isEmpty(); }
    [[nodiscard]] const QString &error() const { return m_error; }

    template <typename Message>
    EngineProtocol::Decoded<Message> finish(Message message)
    {
        // Leftover bytes mean the sender's layout differs from this one, even though every field
        // read so far was within bounds.
        if (ok() && !m_stream.atEnd())
            reject(QStringLiteral("bytes left over after the message"));
        if (!ok())
            return {std::nullopt, m_error};
        return {std::move(message), {}};
    }

private:
    template <typename T>
    T take()
    {
        T value{};
        // Once something is wrong the stream is left alone and every later field reads as zero or
        // empty, so a visit can run to its end without testing after each field.
        if (!ok())
            return value;
        m_stream >> value;
        if (m_stream.status() != QDataStream::Ok)
            reject(QStringLiteral("the message ends too early"));
        return value;
    }

    QDataStream m_stream;
    QString m_error;
};

QByteArray frame(const QByteArray &message)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // A quint32 takes four bytes, highest first. The message is then appended raw, because
    // streaming a QByteArray would write a second length before it. A Ping, kind 13 with no
    // fields, becomes 00 00 00 01 0D.
    stream << static_cast<quint32>(message.size());
    bytes.append(message);
    return bytes;
}

template <typename Write>
QByteArray framed(Write write)
{
    QByteArray message;
    {
        // The block ends the stream's use of the array before the length is taken from it.
        QDataStream stream(&message, QIODevice::WriteOnly);
        stream.setVersion(kStreamVersion);
        FieldWriter writer(stream);
        write(writer);
    }
    return frame(message);
}

template <typename Io, typename Strings>
void visitLanguages(Io &io, Strings &languages, quint32 maximum)
{
    // The language lists share this visit; only the greatest number of entries differs, given by
    // the caller.
    io.list(languages, maximum, "streams",
            [&](auto &language) { io.text(language, kMaximumLanguageCode, "language code"); });
}

template <typename Io, typename Disc>
void visitDisc(Io &io, Disc &disc)
{
    io.list(disc.titles, kMaximumTitles, "titles", [&](auto &title) {
        io.integer(title.chapters, 0, kMaximumChapters, "chapters");
        io.integer(title.titleSet, 0, kMaximumTitles, "title set");
        io.integer64(title.lengthMs, -1, kMaximumTitleLengthMs, "title length");
        io.integer(title.angles, 1, kMaximumAngles, "angles");
    });
    io.list(disc.titleSets, kMaximumTitles, "title sets", [&](auto &set) {
        io.flag(set.hasRootMenu);
        io.integer(set.framesPerSecond, 25, 30, "frame rate");
        visitLanguages(io, set.audioLanguages, kMaximumAudioStreams);
        visitLanguages(io, set.subtitleLanguages, kMaximumSubtitleStreams);
        io.list(set.audioFormats, kMaximumAudioStreams, "streams", [&](auto &format) {
            io.kind(format.coding, DiscInfo::AudioFormat::Coding::Dts, "audio coding");
            io.integer(format.channels, 0, kMaximumAudioChannels, "audio channels");
        });
        io.list(set.subtitlesForced, kMaximumSubtitleStreams, "streams", [&](auto &forced) { io.flag(forced); });
        // Flags and languages belong together by position: the third flag is for the third
        // language. Each list may be within its own limit and still not fit the other, so the
        // sizes are compared once both are read.
        io.require([&] { return set.subtitlesForced.size() == set.subtitleLanguages.size(); },
                   "subtitle streams and their forced flags differ in number");
        io.flag(set.menusWide);
        io.flag(set.titlesWide);
    });
    io.flag(disc.hasTitleMenu);
    io.flag(disc.titleMenuWide);
    io.flag(disc.scrambled);
    io.text(disc.volumeName, kMaximumVolumeName, "volume name");
    io.text(disc.discId, kMaximumDiscId, "disc id");
}

template <typename Io, typename State>
void visitState(Io &io, State &state)
{
    // The disc pointer in the state is not sent here; it has to reach the other side through a
    // Disc event, so a decoded state has it null.
    io.kind(state.phase, EngineState::Phase::Stopped, "phase");
    io.integer(state.title, -1, kMaximumTitles, "title");
    io.integer(state.chapter, -1, kMaximumChapters, "chapter");
    io.real(state.rate);
    // The size of the rate is what counts, so a negative one is accepted: -8 passes, 65 and NaN do
    // not.
    io.require([&] { return std::isfinite(state.rate) && std::fabs(state.rate) <= EngineProtocol::kMaximumSpeed; },
               "rate out of range");
    io.flag(state.rewinding);
    io.integer(state.titleSet, 0, kMaximumTitles, "title set");
    io.flag(state.wide);
    io.text(state.videoOutput, kMaximumName, "video output name");
    io.text(state.audioLanguage, kMaximumLanguageCode, "language code");
    // -1 stands for no stream, so the range is -1 to 7 here and -1 to 31 for subtitles.
    io.integer(state.audioStream, -1, static_cast<int>(kMaximumAudioStreams) - 1, "audio stream");
    io.integer(state.subtitleStream, -1, static_cast<int>(kMaximumSubtitleStreams) - 1, "subtitle stream");
    io.integer(state.angle, 0, kMaximumAngles, "angle");
    io.flag(state.picture);
    io.integer(state.volume, 0, EngineState::kFullVolume, "volume");
    io.flag(state.muted);
    io.word(state.soundRequest);
}

template <typename Io, typename Streams>
void visitStreams(Io &io, Streams &streams)
{
    // Each of the three choices may be missing on its own. Subtitles switched off is not a missing
    // choice: it travels as a present value, kSubtitlesOff.
    io.optional(streams.audio, [&](auto &stream) {
        io.integer(stream, 0, static_cast<int>(kMaximumAudioStreams) - 1, "audio stream");
    });
    io.optional(streams.subtitle, [&](auto &stream) {
        io.integer(stream, StreamChoice::kSubtitlesOff, static_cast<int>(kMaximumSubtitleStreams) - 1,
                   "subtitle stream");
    });
    io.optional(streams.angle, [&](auto &angle) { io.integer(angle, 1, kMaximumAngles, "angle"); });
}

template <typename Io, typename Time>
void visitTime(Io &io, Time &time)
{
    // The bounds are the whole 32-bit range, so any packed time code passes; the fields after it
    // are the ones that are checked.
    io.integer(time.timeCode, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), "time code");
    // Starts at 1, unlike the title in a state, so a report for the menus, title 0, does not
    // decode.
    io.integer(time.title, 1, kMaximumTitles, "title");
    io.integer(time.chapter, -1, kMaximumChapters, "chapter");
    io.integer64(time.shownMs, 0, kMaximumTitleLengthMs, "time");
    io.flag(time.jumped);
}

// The fields of a command after its kind. A greeting of another build is
// understood as far as its version, whatever follows it there.
template <typename Io, typename Message>
void visitCommand(Io &io, Message &command)
{
    using Kind = EngineProtocol::Command::Kind;
    // The kind must be set before this runs, as it decides which fields follow. There is no
    // default branch, so a compiler that warns about unhandled enumerators can point out a new
    // kind.
    switch (command.kind) {
    case Kind::Hello:
        io.word(command.version);
        // If the version itself could not be read it is 0, which also differs from kVersion, so
        // nothing more is taken and the read fault is what gets reported.
        if (command.version != EngineProtocol::kVersion)
            return;
        io.list(command.engineArguments, kMaximumEngineArguments, "engine arguments",
                [&](auto &argument) { io.text(argument); });
        return;
    case Kind::SetVideoWindow:
        io.word(command.window);
        io.require([&] { return command.window != 0; }, "no video window");
        return;
    case Kind::Open:
        // The path has no limit of its own; the frame's maximum length is what bounds it.
        io.text(command.path);
        visitStreams(io, command.streams);
        return;
    case Kind::ChooseStreams:
        visitStreams(io, command.streams);
        return;
    case Kind::PlayForwards:
    case Kind::PlayBackwards:
        io.real(command.speed);
        io.require([&] { return EngineProtocol::isValidSpeed(command.speed); }, "speed out of range");
        return;
    case Kind::Navigate:
        io.kind(command.direction, MenuNavigation::Activate, "direction");
        return;
    case Kind::PlayChapter:
        // Chapters are counted from 0 here, so the last index is one below the greatest count: 998
        // for 999 chapters.
        io.integer(command.chapter, 0, kMaximumChapters - 1, "chapter");
        return;
    case Kind::PlayFrom:
        io.integer(command.title, 1, kMaximumTitles, "title");
        io.integer64(command.timeMs, 0, kMaximumTitleLengthMs, "time");
        return;
    case Kind::SetVolume:
        io.integer(command.volume, 0, EngineState::kFullVolume, "volume");
        io.flag(command.muted);
        io.word(command.soundRequest);
        return;
    case Kind::Seek:
        io.integer64(command.timeMs, 0, kMaximumTitleLengthMs, "time");
        return;
    case Kind::Resume:
    case Kind::Pause:
    case Kind::Stop:
    case Kind::ShowRootMenu:
    case Kind::ShowTitleMenu:
    case Kind::Ping:
        return;
    }
}

// The fields of an event after its kind.
template <typename Io, typename Message>
void visitEvent(Io &io, Message &event)
{
    using Kind = EngineProtocol::Event::Kind;
    switch (event.kind) {
    case Kind::Hello:
        io.word(event.version);
        return;
    case Kind::State:
        visitState(io, event.state);
        return;
    case Kind::Disc:
        // A missing disc is a message in itself, sent as a lone false, and tells that no disc is
        // open.
        io.optional(event.disc, [&](auto &disc) { visitDisc(io, disc); });
        return;
    case Kind::Time:
        visitTime(io, event.time);
        return;
    case Kind::Failed:
        io.text(event.description);
        return;
    case Kind::Refused:
        io.kind(event.refusal, EngineProtocol::Refusal::TitleMenu, "refusal");
        return;
    case Kind::DiscChoseStreams:
        visitStreams(io, event.streams);
        return;
    case Kind::Skipped:
        io.integer64(event.skippedMs, 0, kMaximumTitleLengthMs, "skipped time");
        return;
    case Kind::Unavailable:
    case Kind::Pong:
        return;
    }
}

// A message whole: its kind, then the fields its visit tells.
template <typename Message, typename Visit>
QByteArray encodeMessage(const Message &message, const char *what, Visit visit)
{
    return framed([&](FieldWriter &writer) {
        // Must match the order in decodeMessage: the reader needs the kind before it can choose
        // the fields.
        writer.kind(message.kind, Message::kLastKind, what);
        visit(writer, message);
    });
}

template <typename Message, typename Visit>
EngineProtocol::Decoded<Message> decodeMessage(const QByteArray &bytes, const char *what, Visit visit)
{
    FieldReader reader(bytes);
    // Fields the kind does not carry keep the defaults of a new message, as they are not on the
    // wire; a value set in one by the sender is lost.
    Message message;
    reader.kind(message.kind, Message::kLastKind, what);
    // An unknown kind has been stored as 0, which is Hello in both enums, so the visit must not go
    // on to treat it as a greeting.
    if (reader.ok())
        visit(reader, message);
    // Another build's greeting ends with its version: what follows is not this build's to read.
    if (reader.ok() && message.kind == Message::Kind::Hello && message.version != EngineProtocol::kVersion)
        return {message, {}};
    // Reached by every message but another build's greeting, so bytes after the last field are an
    // error here.
    return reader.finish(message);
}

} // namespace

namespace EngineProtocol {

bool isValidSpeed(double speed)
{
    // The speed is positive for playing backwards too, since the command's kind gives the
    // direction. Zero is refused: stopping the picture is a command of its own.
    return std::isfinite(speed) && speed > 0.0 && speed <= kMaximumSpeed;
}

QByteArray encode(const Command &command)
{
    // The visit is a function template and cannot be passed as a value, so a generic lambda wraps
    // it and lets the reader or writer be deduced.
    return encodeMessage(command, "command", [](auto &io, auto &message) { visitCommand(io, message); });
}

QByteArray encode(const Event &event)
{
    return encodeMessage(event, "event", [](auto &io, auto &message) { visitEvent(io, message); });
}

Decoded<Command> decodeCommand(const QByteArray &bytes)
{
    return decodeMessage<Command>(bytes, "command", [](auto &io, auto &message) { visitCommand(io, message); });
}

Decoded<Event> decodeEvent(const QByteArray &bytes)
{
    return decodeMessage<Event>(bytes, "event", [](auto &io, auto &message) { visitEvent(io, message); });
}

std::optional<QByteArray> FrameReader::next()
{
    // One append() may bring several frames or part of one, so callers repeat next() until it
    // returns nothing. A failure is final: m_failed is not reset, because after a bad length there
    // is no telling where the next frame starts.
    if (m_failed || m_buffer.size() < 4)
        return std::nullopt;
    quint32 length = 0;
    {
        QDataStream header(m_buffer.left(4));
        header >> length;
    }
    // Checked before waiting for the body, so a broken length is reported at once instead of
    // letting the buffer grow towards it.
    if (length > kMaximumFrame) {
        m_failed = true;
        return std::nullopt;
    }
    // The buffer stays untouched until the frame is whole: with a length of 10 and 12 bytes held,
    // two more are awaited.
    if (m_buffer.size() < 4 + static_cast<qsizetype>(length))
        return std::nullopt;
    // A length of 0 gives an empty message here, not nothing; the decoder then reports that it
    // ends too early.
    QByteArray message = m_buffer.mid(4, length);
    m_buffer.remove(0, 4 + length);
    return message;
}

} // namespace EngineProtocol
