#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// What Lumbrel keeps from one run to the next (where a disc was left, the
// drive last used), in one file under the user's state directory:
// $XDG_STATE_HOME/lumbrel/state.json, ~/.local/state/lumbrel without
// XDG_STATE_HOME. Read when made; each change written at once, whole, so that
// a run that ends anyhow leaves the last state or the one before, never half
// of one. A file that cannot be read or makes no sense is taken for an empty one.
class StateStore
{
public:
    // directory: where the file lives; empty: the user's state directory.
    explicit StateStore(const QString &directory = {});

    // $XDG_STATE_HOME/lumbrel, or ~/.local/state/lumbrel.
    [[nodiscard]] static QString defaultDirectory();
    [[nodiscard]] const QString &filePath() const { return m_path; }

    [[nodiscard]] std::optional<QString> value(const QString &key) const;
    // False, the value kept for this run only, when the file cannot be written.
    bool setValue(const QString &key, const QString &value);
    bool remove(const QString &key);

private:
    bool save() const;

    QString m_path;
    QJsonObject m_values;
};
