#include "session/StateStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

namespace {

// Far more than the state of a player; a larger file is not its.
constexpr qint64 kMaximumBytes = 1 << 20;

} // namespace

StateStore::StateStore(const QString &directory)
    : m_path(QDir(directory.isEmpty() ? defaultDirectory() : directory).filePath(QStringLiteral("state.json")))
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaximumBytes)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (document.isObject())
        m_values = document.object();
}

QString StateStore::defaultDirectory()
{
    // XDG base directories must be absolute paths; a relative one is ignored.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/lumbrel");
}

std::optional<QString> StateStore::value(const QString &key) const
{
    const QJsonValue found = m_values.value(key);
    if (!found.isString())
        return std::nullopt;
    return found.toString();
}

bool StateStore::setValue(const QString &key, const QString &value)
{
    m_values.insert(key, value);
    return save();
}

bool StateStore::remove(const QString &key)
{
    m_values.remove(key);
    return save();
}

bool StateStore::save() const
{
    if (!QDir().mkpath(QFileInfo(m_path).absolutePath()))
        return false;
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QJsonDocument(m_values).toJson());
    return file.commit();
}
