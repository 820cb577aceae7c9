/*
 * Packs messages into length-prefixed frames and unpacks them, and turns engine states into
 * variant maps and back. Writer and reader must agree on the map keys, the order of the fields in
 * each title and title set, and the stream version. One read may bring part of a frame or several,
 * so after append() the caller takes messages from next() until it yields nothing. After a failure
 * the reader stays failed.
 */
#include "player/EngineProtocol.h"

#include <QDataStream>
#include <QIODevice>

namespace {

// Far more than any message needs; a longer one means the stream is broken.
constexpr quint32 kMaximumMessage = 1 << 20;

QVariantMap discToVariant(const DiscInfo &disc)
{
    QVariantList titles;
    // The explicit QVariant keeps each title's fields together as one entry; appending the bare
    // list would splice its fields into the outer one.
    for (const DiscInfo::Title &title : disc.titles)
        titles.append(QVariant(QVariantList{title.chapters, title.titleSet}));
    QVariantList titleSets;
    for (const DiscInfo::TitleSet &set : disc.titleSets)
        titleSets.append(QVariant(QVariantList{set.hasRootMenu, set.framesPerSecond}));
    return {{"titles", titles}, {"titleSets", titleSets}, {"hasTitleMenu", disc.hasTitleMenu},
            {"scrambled", disc.scrambled}};
}

DiscInfo discFromVariant(const QVariantMap &map)
{
    DiscInfo disc;
    for (const QVariant &entry : map.value("titles").toList()) {
        const QVariantList fields = entry.toList();
        // An entry that does not have exactly two fields is skipped, so neither index can run out
        // of range.
        if (fields.size() == 2)
            disc.titles.append({fields[0].toInt(), fields[1].toInt()});
    }
    for (const QVariant &entry : map.value("titleSets").toList()) {
        const QVariantList fields = entry.toList();
        if (fields.size() == 2)
            disc.titleSets.append({fields[0].toBool(), fields[1].toInt()});
    }
    disc.hasTitleMenu = map.value("hasTitleMenu").toBool();
    disc.scrambled = map.value("scrambled").toBool();
    return disc;
}

} // namespace

namespace EngineProtocol {

QByteArray encode(const Message &message)
{
    QByteArray payload;
    {
        QDataStream stream(&payload, QIODevice::WriteOnly);
        // Pinned, and the same in Reader::next(), so that strings and variants keep one format
        // even if the two sides use different Qt releases.
        stream.setVersion(QDataStream::Qt_6_4);
        stream << message.name << message.arguments;
    }
    QByteArray frame;
    QDataStream stream(&frame, QIODevice::WriteOnly);
    // The length leaves out its own four bytes: a payload of 20 gives 00 00 00 14 and a frame of
    // 24 bytes.
    stream << static_cast<quint32>(payload.size());
    frame.append(payload);
    return frame;
}

std::optional<Message> Reader::next()
{
    if (m_failed || m_buffer.size() < 4)
        return std::nullopt;
    quint32 length = 0;
    {
        QDataStream header(m_buffer.left(4));
        header >> length;
    }
    // Tested before waiting for the payload; otherwise a nonsense length would keep the buffer
    // growing while no message came out.
    if (length > kMaximumMessage) {
        m_failed = true;
        return std::nullopt;
    }
    // Nothing has been removed yet, so the next call reads the same header again. For a length of
    // 20 it waits until 24 bytes are there.
    if (m_buffer.size() < 4 + static_cast<qsizetype>(length))
        return std::nullopt;
    const QByteArray payload = m_buffer.mid(4, length);
    m_buffer.remove(0, 4 + length);

    Message message;
    QDataStream stream(payload);
    stream.setVersion(QDataStream::Qt_6_4);
    stream >> message.name >> message.arguments;
    if (stream.status() != QDataStream::Ok) {
        m_failed = true;
        return std::nullopt;
    }
    return message;
}

QVariantMap toVariant(const EngineState &state)
{
    QVariantMap map{{"phase", static_cast<int>(state.phase)}, {"title", state.title},
                    {"chapter", state.chapter},           {"rate", state.rate},
                    {"rewinding", state.rewinding},       {"titleSet", state.titleSet}};
    // The key is left out when no disc is known, and stateFromVariant() then leaves the pointer as
    // a new state has it.
    if (state.disc)
        map.insert("disc", discToVariant(*state.disc));
    return map;
}

EngineState stateFromVariant(const QVariantMap &map)
{
    EngineState state;
    const int phase = map.value("phase").toInt();
    // A number outside the known phases leaves the phase of a new state instead of being cast.
    if (phase >= static_cast<int>(EngineState::Phase::Idle) && phase <= static_cast<int>(EngineState::Phase::Stopped))
        state.phase = static_cast<EngineState::Phase>(phase);
    // A missing title or chapter must read as -1: toInt() alone would give 0, which for a chapter
    // is the first one.
    state.title = map.value("title", -1).toInt();
    state.chapter = map.value("chapter", -1).toInt();
    state.rate = map.value("rate", 1.0).toDouble();
    state.rewinding = map.value("rewinding").toBool();
    state.titleSet = map.value("titleSet").toInt();
    if (map.contains("disc"))
        state.disc = std::make_shared<const DiscInfo>(discFromVariant(map.value("disc").toMap()));
    return state;
}

} // namespace EngineProtocol
