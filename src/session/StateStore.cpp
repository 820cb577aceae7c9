#include "session/StateStore.h"

#include "session/StateLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Far more than the state of a player; a larger file is not its.
constexpr qint64 kMaximumBytes = 1 << 20;

const QString kVersionKey = QStringLiteral("version");
const QString kValuesKey = QStringLiteral("values");
const QString kDiscsKey = QStringLiteral("discs");

QJsonObject toJson(const DiscPlace &place)
{
    QJsonObject json{
        {QStringLiteral("id"), place.discId},
        {QStringLiteral("title"), place.title},
        {QStringLiteral("timeMs"), place.timeMs},
        {QStringLiteral("lastPlayed"), place.lastPlayed.toUTC().toString(Qt::ISODateWithMs)},
    };
    const auto choice = [&](const char *key, const std::optional<int> &value) {
        if (value)
            json.insert(QLatin1String(key), *value);
    };
    choice("audio", place.streams.audio);
    choice("subtitle", place.streams.subtitle);
    choice("angle", place.streams.angle);
    return json;
}

// A place as the file holds it; nothing where it makes no sense.
std::optional<DiscPlace> fromJson(const QJsonValue &value)
{
    const QJsonObject json = value.toObject();
    DiscPlace place;
    place.discId = json.value(QStringLiteral("id")).toString();
    place.title = json.value(QStringLiteral("title")).toInt(0);
    place.timeMs = json.value(QStringLiteral("timeMs")).toInteger(-1);
    place.lastPlayed = QDateTime::fromString(json.value(QStringLiteral("lastPlayed")).toString(), Qt::ISODateWithMs);
    if (place.discId.isEmpty() || place.title < 1 || place.timeMs < 0 || !place.lastPlayed.isValid())
        return std::nullopt;
    // Each choice within what a disc can hold, or none.
    const auto choice = [&](const char *key, int lowest, int highest) -> std::optional<int> {
        const QJsonValue chosen = json.value(QLatin1String(key));
        const int number = chosen.toInt(lowest - 1);
        return chosen.isDouble() && number >= lowest && number <= highest ? std::optional(number) : std::nullopt;
    };
    place.streams.audio = choice("audio", 0, 7);
    place.streams.subtitle = choice("subtitle", StreamChoice::kSubtitlesOff, 31);
    place.streams.angle = choice("angle", 1, 9);
    return place;
}

// Writes the file whole beside its place, puts it on the disk and then in
// its place: the old file stays until the new one is whole.
bool writeWhole(const QString &path, const QByteArray &bytes, QString *why)
{
    const QByteArray target = QFile::encodeName(path);
    QByteArray beside = target + ".XXXXXX";
    const int fd = ::mkostemp(beside.data(), O_CLOEXEC);
    if (fd < 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    bool written = true;
    for (qsizetype done = 0; written && done < bytes.size();) {
        const ssize_t step = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (step < 0 && errno == EINTR)
            continue;
        written = step > 0;
        done += written ? step : 0;
    }
    written = written && ::fsync(fd) == 0;
    const int error = errno;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(beside.constData(), target.constData()) != 0) {
        *why = QString::fromLocal8Bit(std::strerror(written ? errno : error));
        ::unlink(beside.constData());
        return false;
    }
    // The rename lasts a power cut once the folder is on the disk too.
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

} // namespace

StateStore::StateStore(const QString &directory)
    : m_path(QDir(directory.isEmpty() ? defaultDirectory() : directory).filePath(QStringLiteral("state.json")))
{
    load();
}

QString StateStore::defaultDirectory()
{
    // XDG base directories must be absolute paths; a relative one is ignored.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/lumbrel");
}

void StateStore::load()
{
    QFile file(m_path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly))
        return setAside(QStringLiteral("unreadable: %1").arg(file.errorString()));
    if (file.size() > kMaximumBytes)
        return setAside(QStringLiteral("larger than any state"));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (!document.isObject())
        return setAside(error.error != QJsonParseError::NoError ? QStringLiteral("damaged: %1").arg(error.errorString())
                                                                : QStringLiteral("damaged: not an object"));
    const QJsonObject whole = document.object();
    const int version = whole.value(kVersionKey).toInt(0);
    if (version != kVersion)
        return setAside(QStringLiteral("of version %1, not %2").arg(version).arg(kVersion));
    m_values = whole.value(kValuesKey).toObject();
    // A place that makes no sense is dropped, the others kept.
    for (const QJsonValue &entry : whole.value(kDiscsKey).toArray()) {
        if (const std::optional<DiscPlace> place = fromJson(entry); place && m_places.size() < kMostDiscs)
            m_places.append(toJson(*place));
    }
}

void StateStore::setAside(const QString &why)
{
    const bool moved = (!QFile::exists(setAsidePath()) || QFile::remove(setAsidePath()))
                       && QFile::rename(m_path, setAsidePath());
    qCDebug(lcState, "%s is %s; %s, starting afresh", qPrintable(m_path), qPrintable(why),
            moved ? qPrintable(QStringLiteral("set aside as ") + setAsidePath()) : "left where it is");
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

std::optional<DiscPlace> StateStore::place(const QString &discId) const
{
    for (const QJsonValue &entry : m_places) {
        if (entry.toObject().value(QStringLiteral("id")).toString() == discId)
            return fromJson(entry);
    }
    return std::nullopt;
}

bool StateStore::keepPlace(const DiscPlace &place)
{
    for (qsizetype index = 0; index < m_places.size(); ++index) {
        if (m_places[index].toObject().value(QStringLiteral("id")).toString() == place.discId) {
            m_places.removeAt(index);
            break;
        }
    }
    m_places.prepend(toJson(place));
    while (m_places.size() > kMostDiscs)
        m_places.removeLast();
    return save();
}

bool StateStore::forgetPlace(const QString &discId)
{
    for (qsizetype index = 0; index < m_places.size(); ++index) {
        if (m_places[index].toObject().value(QStringLiteral("id")).toString() == discId) {
            m_places.removeAt(index);
            return save();
        }
    }
    return true;
}

bool StateStore::save()
{
    const QJsonObject whole{{kVersionKey, kVersion}, {kValuesKey, m_values}, {kDiscsKey, m_places}};
    QString why;
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder))
        why = QStringLiteral("no folder %1").arg(folder);
    else if (writeWhole(m_path, QJsonDocument(whole).toJson(QJsonDocument::Compact), &why))
        return true;
    if (!std::exchange(m_toldUnwritable, true))
        qCDebug(lcState, "%s cannot be written (%s); the state is kept for this run only", qPrintable(m_path),
                qPrintable(why));
    return false;
}
