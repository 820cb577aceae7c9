#include "protocol/EngineProtocol.h"

#include <QDataStream>
#include <QIODevice>

#include <cmath>

namespace {

// Far more than any message needs; a longer one means the stream is broken.
constexpr quint32 kMaximumFrame = 1 << 20;
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_4;

// Bounds of what a disc can hold: anything beyond them did not come from a disc.
constexpr int kMaximumTitles = 99;
constexpr int kMaximumChapters = 999;
constexpr int kMaximumEngineArguments = 64;
constexpr qsizetype kMaximumName = 64;
constexpr int kMaximumVolumeName = 128;
constexpr int kMaximumLanguageCode = 8;
constexpr int kMaximumAudioStreams = 8;
constexpr qint64 kMaximumTitleLengthMs = 100LL * 3600 * 1000;

// A stream over a message's bytes that remembers the first thing found wrong.
class MessageReader
{
public:
    explicit MessageReader(const QByteArray &bytes) : m_stream(bytes) { m_stream.setVersion(kStreamVersion); }

    template <typename T>
    T read()
    {
        T value{};
        m_stream >> value;
        if (m_stream.status() != QDataStream::Ok)
            reject(QStringLiteral("the message ends too early"));
        return value;
    }

    // A whole number within [low, high].
    qint32 readInt(qint32 low, qint32 high, const char *what)
    {
        const auto value = read<qint32>();
        if (value < low || value > high)
            reject(QStringLiteral("%1 out of range: %2").arg(QLatin1String(what)).arg(value));
        return value;
    }

    quint32 readCount(quint32 maximum, const char *what)
    {
        const auto count = read<quint32>();
        if (count > maximum)
            reject(QStringLiteral("too many %1: %2").arg(QLatin1String(what)).arg(count));
        return ok() ? count : 0;
    }

    template <typename Enum>
    Enum readKind(Enum last, const char *what)
    {
        const auto value = read<quint8>();
        if (value > static_cast<quint8>(last))
            reject(QStringLiteral("unknown %1 %2").arg(QLatin1String(what)).arg(value));
        return static_cast<Enum>(ok() ? value : 0);
    }

    void reject(const QString &why)
    {
        if (m_error.isEmpty())
            m_error = why;
    }

    [[nodiscard]] bool ok() const { return m_error.isEmpty(); }
    [[nodiscard]] bool atEnd() const { return m_stream.atEnd(); }
    [[nodiscard]] const QString &error() const { return m_error; }

    template <typename Message>
    EngineProtocol::Decoded<Message> finish(Message message)
    {
        if (ok() && !atEnd())
            reject(QStringLiteral("bytes left over after the message"));
        if (!ok())
            return {std::nullopt, m_error};
        return {std::move(message), {}};
    }

private:
    QDataStream m_stream;
    QString m_error;
};

QByteArray frame(const QByteArray &message)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << static_cast<quint32>(message.size());
    bytes.append(message);
    return bytes;
}

template <typename Write>
QByteArray framed(Write write)
{
    QByteArray message;
    {
        QDataStream stream(&message, QIODevice::WriteOnly);
        stream.setVersion(kStreamVersion);
        write(stream);
    }
    return frame(message);
}

void writeDisc(QDataStream &stream, const DiscInfo &disc)
{
    stream << static_cast<quint32>(disc.titles.size());
    for (const DiscInfo::Title &title : disc.titles)
        stream << static_cast<qint32>(title.chapters) << static_cast<qint32>(title.titleSet);
    stream << static_cast<quint32>(disc.titleSets.size());
    for (const DiscInfo::TitleSet &set : disc.titleSets)
        stream << set.hasRootMenu << static_cast<qint32>(set.framesPerSecond) << set.menusWide << set.titlesWide;
    stream << disc.hasTitleMenu << disc.scrambled << disc.titleMenuWide;
    stream << disc.volumeName;
    for (const DiscInfo::Title &title : disc.titles)
        stream << static_cast<qint64>(title.lengthMs);
    for (const DiscInfo::TitleSet &set : disc.titleSets)
        stream << set.audioLanguages;
}

DiscInfo readDisc(MessageReader &reader)
{
    DiscInfo disc;
    const quint32 titles = reader.readCount(kMaximumTitles, "titles");
    for (quint32 index = 0; index < titles && reader.ok(); ++index) {
        DiscInfo::Title title;
        title.chapters = reader.readInt(0, kMaximumChapters, "chapters");
        title.titleSet = reader.readInt(0, kMaximumTitles, "title set");
        disc.titles.append(title);
    }
    const quint32 sets = reader.readCount(kMaximumTitles, "title sets");
    for (quint32 index = 0; index < sets && reader.ok(); ++index) {
        DiscInfo::TitleSet set;
        set.hasRootMenu = reader.read<bool>();
        set.framesPerSecond = reader.readInt(25, 30, "frame rate");
        set.menusWide = reader.read<bool>();
        set.titlesWide = reader.read<bool>();
        disc.titleSets.append(set);
    }
    disc.hasTitleMenu = reader.read<bool>();
    disc.scrambled = reader.read<bool>();
    disc.titleMenuWide = reader.read<bool>();
    disc.volumeName = reader.read<QString>();
    if (disc.volumeName.size() > kMaximumVolumeName)
        reader.reject(QStringLiteral("volume name too long"));
    for (DiscInfo::Title &title : disc.titles) {
        title.lengthMs = reader.read<qint64>();
        if (title.lengthMs < -1 || title.lengthMs > kMaximumTitleLengthMs)
            reader.reject(QStringLiteral("title length out of range: %1").arg(title.lengthMs));
    }
    for (DiscInfo::TitleSet &set : disc.titleSets) {
        const quint32 streams = reader.readCount(kMaximumAudioStreams, "audio streams");
        for (quint32 index = 0; index < streams && reader.ok(); ++index) {
            set.audioLanguages.append(reader.read<QString>());
            if (set.audioLanguages.last().size() > kMaximumLanguageCode)
                reader.reject(QStringLiteral("language code too long"));
        }
    }
    return disc;
}

void writeState(QDataStream &stream, const EngineState &state)
{
    stream << static_cast<quint8>(state.phase) << static_cast<qint32>(state.title)
           << static_cast<qint32>(state.chapter) << state.rate << state.rewinding
           << static_cast<qint32>(state.titleSet) << state.videoOutput << static_cast<bool>(state.disc);
    if (state.disc)
        writeDisc(stream, *state.disc);
    stream << state.audioLanguage << state.wide << state.picture << static_cast<qint32>(state.volume) << state.muted;
}

EngineState readState(MessageReader &reader)
{
    EngineState state;
    state.phase = reader.readKind(EngineState::Phase::Stopped, "phase");
    state.title = reader.readInt(-1, kMaximumTitles, "title");
    state.chapter = reader.readInt(-1, kMaximumChapters, "chapter");
    state.rate = reader.read<double>();
    if (!std::isfinite(state.rate) || std::fabs(state.rate) > EngineProtocol::kMaximumSpeed)
        reader.reject(QStringLiteral("rate out of range"));
    state.rewinding = reader.read<bool>();
    state.titleSet = reader.readInt(0, kMaximumTitles, "title set");
    state.videoOutput = reader.read<QString>();
    if (state.videoOutput.size() > kMaximumName)
        reader.reject(QStringLiteral("video output name too long"));
    if (reader.read<bool>())
        state.disc = std::make_shared<const DiscInfo>(readDisc(reader));
    state.audioLanguage = reader.read<QString>();
    if (state.audioLanguage.size() > kMaximumLanguageCode)
        reader.reject(QStringLiteral("language code too long"));
    state.wide = reader.read<bool>();
    state.picture = reader.read<bool>();
    state.volume = reader.readInt(0, EngineState::kFullVolume, "volume");
    state.muted = reader.read<bool>();
    return state;
}

} // namespace

namespace EngineProtocol {

bool isValidSpeed(double speed)
{
    return std::isfinite(speed) && speed > 0.0 && speed <= kMaximumSpeed;
}

QByteArray encode(const Command &command)
{
    return framed([&](QDataStream &stream) {
        stream << static_cast<quint8>(command.kind);
        switch (command.kind) {
        case Command::Kind::Hello:
            // The version first and alone, whatever follows it in other builds.
            stream << command.version << command.engineArguments;
            break;
        case Command::Kind::SetVideoWindow:
            stream << command.window;
            break;
        case Command::Kind::Open:
            stream << command.path;
            break;
        case Command::Kind::PlayForwards:
        case Command::Kind::PlayBackwards:
            stream << command.speed;
            break;
        case Command::Kind::Navigate:
            stream << static_cast<quint8>(command.direction);
            break;
        case Command::Kind::PlayChapter:
            stream << static_cast<qint32>(command.chapter);
            break;
        case Command::Kind::SetVolume:
            stream << static_cast<qint32>(command.volume) << command.muted;
            break;
        case Command::Kind::Resume:
        case Command::Kind::Pause:
        case Command::Kind::Stop:
        case Command::Kind::ShowRootMenu:
        case Command::Kind::ShowTitleMenu:
        case Command::Kind::Ping:
            break;
        }
    });
}

Decoded<Command> decodeCommand(const QByteArray &bytes)
{
    MessageReader reader(bytes);
    Command command{.kind = reader.readKind(Command::kLastKind, "command")};
    if (!reader.ok())
        return reader.finish(command);
    switch (command.kind) {
    case Command::Kind::Hello:
        command.version = reader.read<quint32>();
        // Another build's greeting is understood as far as its version.
        if (command.version != kVersion)
            return {reader.ok() ? std::optional(command) : std::nullopt, reader.error()};
        {
            const quint32 count = reader.readCount(kMaximumEngineArguments, "engine arguments");
            for (quint32 index = 0; index < count && reader.ok(); ++index)
                command.engineArguments.append(reader.read<QString>());
        }
        break;
    case Command::Kind::SetVideoWindow:
        command.window = reader.read<quint32>();
        if (command.window == 0)
            reader.reject(QStringLiteral("no video window"));
        break;
    case Command::Kind::Open:
        command.path = reader.read<QString>();
        break;
    case Command::Kind::PlayForwards:
    case Command::Kind::PlayBackwards:
        command.speed = reader.read<double>();
        if (!isValidSpeed(command.speed))
            reader.reject(QStringLiteral("speed out of range: %1").arg(command.speed));
        break;
    case Command::Kind::Navigate:
        command.direction = reader.readKind(MenuNavigation::Activate, "direction");
        break;
    case Command::Kind::PlayChapter:
        command.chapter = reader.readInt(0, kMaximumChapters - 1, "chapter");
        break;
    case Command::Kind::SetVolume:
        command.volume = reader.readInt(0, EngineState::kFullVolume, "volume");
        command.muted = reader.read<bool>();
        break;
    case Command::Kind::Resume:
    case Command::Kind::Pause:
    case Command::Kind::Stop:
    case Command::Kind::ShowRootMenu:
    case Command::Kind::ShowTitleMenu:
    case Command::Kind::Ping:
        break;
    }
    return reader.finish(command);
}

QByteArray encode(const Event &event)
{
    return framed([&](QDataStream &stream) {
        stream << static_cast<quint8>(event.kind);
        switch (event.kind) {
        case Event::Kind::Hello:
            stream << event.version;
            break;
        case Event::Kind::State:
            writeState(stream, event.state);
            break;
        case Event::Kind::Time:
            stream << event.time.timeCode << static_cast<qint32>(event.time.title)
                   << static_cast<qint32>(event.time.chapter) << event.time.shownMs << event.time.jumped;
            break;
        case Event::Kind::Failed:
            stream << event.description;
            break;
        case Event::Kind::Refused:
            stream << static_cast<quint8>(event.refusal);
            break;
        case Event::Kind::Unavailable:
        case Event::Kind::Pong:
            break;
        }
    });
}

Decoded<Event> decodeEvent(const QByteArray &bytes)
{
    MessageReader reader(bytes);
    Event event;
    event.kind = reader.readKind(Event::kLastKind, "event");
    if (!reader.ok())
        return reader.finish(event);
    switch (event.kind) {
    case Event::Kind::Hello:
        event.version = reader.read<quint32>();
        if (event.version != kVersion)
            return {reader.ok() ? std::optional(event) : std::nullopt, reader.error()};
        break;
    case Event::Kind::State:
        event.state = readState(reader);
        break;
    case Event::Kind::Time:
        event.time.timeCode = reader.read<qint32>();
        event.time.title = reader.readInt(1, kMaximumTitles, "title");
        event.time.chapter = reader.readInt(-1, kMaximumChapters, "chapter");
        event.time.shownMs = reader.read<qint64>();
        event.time.jumped = reader.read<bool>();
        if (event.time.shownMs < 0 || event.time.shownMs > kMaximumTitleLengthMs)
            reader.reject(QStringLiteral("time out of range: %1").arg(event.time.shownMs));
        break;
    case Event::Kind::Failed:
        event.description = reader.read<QString>();
        break;
    case Event::Kind::Refused:
        event.refusal = reader.readKind(Refusal::TitleMenu, "refusal");
        break;
    case Event::Kind::Unavailable:
    case Event::Kind::Pong:
        break;
    }
    return reader.finish(event);
}

std::optional<QByteArray> FrameReader::next()
{
    if (m_failed || m_buffer.size() < 4)
        return std::nullopt;
    quint32 length = 0;
    {
        QDataStream header(m_buffer.left(4));
        header >> length;
    }
    if (length > kMaximumFrame) {
        m_failed = true;
        return std::nullopt;
    }
    if (m_buffer.size() < 4 + static_cast<qsizetype>(length))
        return std::nullopt;
    QByteArray message = m_buffer.mid(4, length);
    m_buffer.remove(0, 4 + length);
    return message;
}

} // namespace EngineProtocol
