#pragma once

#include "session/DiscPlace.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// What Lumbrel keeps from one run to the next (where each disc was left, the
// drive last used), in one file under the user's state directory:
// $XDG_STATE_HOME/lumbrel/state.json, ~/.local/state/lumbrel without
// XDG_STATE_HOME. Read when made; each change written at once, whole, beside
// the file and then renamed over it once it is on the disk, so that a run
// that ends anyhow (killed, a full disk, a power cut) leaves the last state
// or the one before, never half of one. A file that is damaged, of another
// version or unreadable is set aside (renamed, for the curious) and an empty
// one taken; one that cannot be written leaves the state for this run only.
// Each is told once in the log (lumbrel.state); nothing else depends on it.
class StateStore
{
public:
    // The layout of the file; a file of another is set aside.
    static constexpr int kVersion = 1;
    // The discs whose places are kept; the one played longest ago goes first.
    static constexpr int kMostDiscs = 100;

    // directory: where the file lives; empty: the user's state directory.
    explicit StateStore(const QString &directory = {});

    // $XDG_STATE_HOME/lumbrel, or ~/.local/state/lumbrel.
    [[nodiscard]] static QString defaultDirectory();
    [[nodiscard]] const QString &filePath() const { return m_path; }
    // Where a file that was set aside went.
    [[nodiscard]] QString setAsidePath() const { return m_path + QStringLiteral(".set-aside"); }

    [[nodiscard]] std::optional<QString> value(const QString &key) const;
    // False, the value kept for this run only, when the file cannot be written.
    bool setValue(const QString &key, const QString &value);
    bool remove(const QString &key);

    // Where the disc was left, if it is kept.
    [[nodiscard]] std::optional<DiscPlace> place(const QString &discId) const;
    // The disc's place from now on, in place of any before; false as setValue.
    bool keepPlace(const DiscPlace &place);
    bool forgetPlace(const QString &discId);
    // The discs kept, the one played last first.
    [[nodiscard]] qsizetype placeCount() const { return m_places.size(); }

private:
    void load();
    void setAside(const QString &why);
    bool save();

    QString m_path;
    QJsonObject m_values;
    QJsonArray m_places; // the one played last first
    bool m_toldUnwritable = false;
};
