/*
 * Holds a small JSON state in memory and mirrors it to one file. Every reader and changer goes
 * through contents(), which reads and checks the file on the first call and hands out the same
 * copy from then on. A change edits that copy, then save() serialises the whole of it for the
 * writer. Places are stored as JSON and turned back by fromJson() when asked for, so the limits
 * applied on load apply again on the way out.
 */
#include "session/StateStore.h"

#include "session/StateLog.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <utility>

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
    // A choice that was not made gets no key at all; on reading, the missing key is not a number
    // and so becomes no choice again.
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
    // Anything but an object becomes an empty one here, so its id is empty and the entry is
    // refused below.
    const QJsonObject json = value.toObject();
    DiscPlace place;
    place.discId = json.value(QStringLiteral("id")).toString();
    // The fallbacks 0 and -1 lie just outside what the check below accepts, so a missing or
    // non-numeric field is refused like one out of range.
    place.title = json.value(QStringLiteral("title")).toInt(0);
    place.timeMs = json.value(QStringLiteral("timeMs")).toInteger(-1);
    place.lastPlayed = QDateTime::fromString(json.value(QStringLiteral("lastPlayed")).toString(), Qt::ISODateWithMs);
    if (place.discId.isEmpty() || place.title < 1 || place.timeMs < 0 || !place.lastPlayed.isValid())
        return std::nullopt;
    // Each choice within what a disc can hold, or none.
    const auto choice = [&](const char *key, int lowest, int highest) -> std::optional<int> {
        const QJsonValue chosen = json.value(QLatin1String(key));
        // The fallback is below the range, so a fraction fails as well: for audio, 7 is taken,
        // while 8 and 2.5 (read as -1) give no choice. A bad choice costs only itself; the place
        // is kept.
        const int number = chosen.toInt(lowest - 1);
        return chosen.isDouble() && number >= lowest && number <= highest ? std::optional(number) : std::nullopt;
    };
    place.streams.audio = choice("audio", 0, 7);
    place.streams.subtitle = choice("subtitle", StreamChoice::kSubtitlesOff, 31);
    place.streams.angle = choice("angle", 1, 9);
    return place;
}

} // namespace

// The writer is given m_path, so m_path must stay declared before m_writer: members are
// initialised in the order of their declaration, not of this list.
StateStore::StateStore(const QString &directory, StateFileWriter::Write write)
    : m_path(QDir(directory.isEmpty() ? defaultDirectory() : directory).filePath(QStringLiteral("state.json"))),
      m_writer(m_path, std::move(write))
{
}

QString StateStore::defaultDirectory()
{
    // XDG base directories must be absolute paths; a relative one is ignored.
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/lumbrel");
}

void StateStore::load() const
{
    (void)contents();
}

StateStore::Contents &StateStore::contents() const
{
    // An empty optional means not read yet, which differs from read and found empty; a missing
    // file is therefore looked for only once.
    if (!m_contents)
        m_contents = read();
    return *m_contents;
}

StateStore::Contents StateStore::read() const
{
    // A file that cannot be taken goes out of the way, and the store starts empty.
    const auto setAsideBecause = [this](const QString &why) {
        setAside(why);
        return Contents{};
    };
    QFile file(m_path);
    // No file is the ordinary first run: nothing to set aside and nothing to log.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return setAsideBecause(QStringLiteral("unreadable: %1").arg(file.errorString()));
    // Checked before readAll(), so that a huge file is not pulled into memory. Exactly 1048576
    // bytes still pass.
    if (file.size() > kMaximumBytes)
        return setAsideBecause(QStringLiteral("larger than any state"));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    // False both for text that does not parse and for valid JSON with, say, an array at the top;
    // the parse error tells the two apart.
    if (!document.isObject())
        return setAsideBecause(error.error != QJsonParseError::NoError
                                   ? QStringLiteral("damaged: %1").arg(error.errorString())
                                   : QStringLiteral("damaged: not an object"));
    const QJsonObject whole = document.object();
    // A missing version counts as 0, which is not kVersion, so such a file is set aside too.
    const int version = whole.value(kVersionKey).toInt(0);
    if (version != kVersion)
        return setAsideBecause(QStringLiteral("of version %1, not %2").arg(version).arg(kVersion));
    Contents read{.values = whole.value(kValuesKey).toObject(), .places = {}};
    // A place that makes no sense is dropped, the others kept.
    for (const QJsonValue &entry : whole.value(kDiscsKey).toArray()) {
        // Going through DiscPlace and back drops unknown keys and choices out of range. Once
        // kMostDiscs places are in, the rest are skipped; they are the oldest, as the file lists
        // the last played first.
        if (const std::optional<DiscPlace> place = fromJson(entry); place && read.places.size() < kMostDiscs)
            read.places.append(toJson(*place));
    }
    return read;
}

void StateStore::setAside(const QString &why) const
{
    // QFile::rename() does not overwrite, so an earlier set-aside file has to go first, and only
    // the latest one is kept. If it cannot be removed, the rename is not tried.
    const bool moved = (!QFile::exists(setAsidePath()) || QFile::remove(setAsidePath()))
                       && QFile::rename(m_path, setAsidePath());
    qCDebug(lcState, "%s is %s; %s, starting afresh", qPrintable(m_path), qPrintable(why),
            moved ? qPrintable(QStringLiteral("set aside as ") + setAsidePath()) : "left where it is");
}

std::optional<QString> StateStore::value(const QString &key) const
{
    const QJsonValue found = contents().values.value(key);
    // A missing key and a value that is no string both count as not kept; an empty string that was
    // stored is still returned as a value.
    if (!found.isString())
        return std::nullopt;
    return found.toString();
}

void StateStore::setValue(const QString &key, const QString &value)
{
    contents().values.insert(key, value);
    save();
}

// Saves even when the key was not there.
void StateStore::remove(const QString &key)
{
    contents().values.remove(key);
    save();
}

std::optional<DiscPlace> StateStore::place(const QString &discId) const
{
    for (const QJsonValue &entry : contents().places) {
        if (entry.toObject().value(QStringLiteral("id")).toString() == discId)
            return fromJson(entry);
    }
    return std::nullopt;
}

qsizetype StateStore::placeCount() const
{
    return contents().places.size();
}

void StateStore::keepPlace(const DiscPlace &place)
{
    QJsonArray &places = contents().places;
    // Taking out the old entry before putting the new one in front keeps each disc listed once and
    // the order by last call. With 100 places kept, a new disc makes 101 and the last is dropped;
    // a known one goes to 99 and back to 100.
    for (qsizetype index = 0; index < places.size(); ++index) {
        if (places[index].toObject().value(QStringLiteral("id")).toString() == place.discId) {
            places.removeAt(index);
            break;
        }
    }
    places.prepend(toJson(place));
    while (places.size() > kMostDiscs)
        places.removeLast();
    save();
}

void StateStore::forgetPlace(const QString &discId)
{
    QJsonArray &places = contents().places;
    for (qsizetype index = 0; index < places.size(); ++index) {
        if (places[index].toObject().value(QStringLiteral("id")).toString() == discId) {
            places.removeAt(index);
            // Only a real removal is written; an unknown disc leaves the file alone. Returning
            // here also ends the loop before the shifted indexes matter.
            return save();
        }
    }
}

bool StateStore::waitUntilWritten()
{
    return m_writer.waitUntilWritten();
}

void StateStore::save()
{
    const Contents &now = contents();
    // The whole state goes out each time, so each text handed to the writer is complete without
    // the ones before it.
    const QJsonObject whole{{kVersionKey, kVersion}, {kValuesKey, now.values}, {kDiscsKey, now.places}};
    m_writer.write(QJsonDocument(whole).toJson(QJsonDocument::Compact));
}
