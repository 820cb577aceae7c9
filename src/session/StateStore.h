#pragma once

#include "session/DiscPlace.h"
#include "session/StateFileWriter.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// What Lumbrel keeps from one run to the next (where each disc was left, the
// drive last used), in one file under the user's state directory:
// $XDG_STATE_HOME/lumbrel/state.json, ~/.local/state/lumbrel without
// XDG_STATE_HOME. Read when first asked, not when made, so that making it
// costs the program's start nothing; each change handed at once to a writing
// thread, which puts the file whole beside its place and renames it over the
// file once it is on the disk, so that a run that ends anyhow (killed, a full
// disk, a power cut) leaves the last state or the one before, never half of
// one, and the window never waits for the disk. A file that is damaged, of another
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
    // write: how the file is put on the disk. Touches no file.
    explicit StateStore(const QString &directory = {},
                        StateFileWriter::Write write = &StateFileWriter::writeWhole);

    // $XDG_STATE_HOME/lumbrel, or ~/.local/state/lumbrel.
    [[nodiscard]] static QString defaultDirectory();
    [[nodiscard]] const QString &filePath() const { return m_path; }
    // Where a file that was set aside went.
    [[nodiscard]] QString setAsidePath() const { return m_path + QStringLiteral(".set-aside"); }

    // Reads the file, if it has not been read yet.
    void load() const;

    [[nodiscard]] std::optional<QString> value(const QString &key) const;
    // Each change is written on the writing thread; where it cannot be, the
    // state is kept for this run only.
    void setValue(const QString &key, const QString &value);
    void remove(const QString &key);

    // Where the disc was left, if it is kept.
    [[nodiscard]] std::optional<DiscPlace> place(const QString &discId) const;
    // The disc's place from now on, in place of any before.
    void keepPlace(const DiscPlace &place);
    void forgetPlace(const QString &discId);
    // The discs kept.
    [[nodiscard]] qsizetype placeCount() const;

    // Waits until every change so far is on the disk; false when the last
    // could not be written.
    bool waitUntilWritten();

private:
    struct Contents {
        QJsonObject values;
        QJsonArray places; // the one played last first
    };

    // The file's contents, read on the first call.
    Contents &contents() const;
    [[nodiscard]] Contents read() const;
    void setAside(const QString &why) const;
    void save();

    QString m_path;
    mutable std::optional<Contents> m_contents;
    StateFileWriter m_writer;
};
