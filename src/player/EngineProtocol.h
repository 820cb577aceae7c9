#pragma once

#include "player/EngineState.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <optional>

// The messages between the window and the engine's helper process, over its
// standard input and output: a 32-bit length, then the message's name and
// arguments as a QDataStream.
namespace EngineProtocol {

struct Message {
    QString name;
    QVariantList arguments;
};

[[nodiscard]] QByteArray encode(const Message &message);

// Collects bytes as they come and hands out whole messages.
class Reader
{
public:
    void append(const QByteArray &bytes) { m_buffer.append(bytes); }
    // The next whole message; nothing while it is incomplete. A malformed
    // stream makes failed() true and yields nothing more.
    [[nodiscard]] std::optional<Message> next();
    [[nodiscard]] bool failed() const { return m_failed; }

private:
    QByteArray m_buffer;
    bool m_failed = false;
};

[[nodiscard]] QVariantMap toVariant(const EngineState &state);
[[nodiscard]] EngineState stateFromVariant(const QVariantMap &map);

// Names of the messages.
inline constexpr char kState[] = "state";
inline constexpr char kTime[] = "time";
inline constexpr char kFailed[] = "failed";

} // namespace EngineProtocol
