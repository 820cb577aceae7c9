#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QWaitCondition>

#include <functional>
#include <memory>
#include <optional>

class QThread;

// Puts the state file on the disk on a thread of its own, so that the thread
// that hands it its contents (the window's) never waits for the disk. The
// contents handed last are the ones that end up in the file: a write handed
// while another is under way waits for it, and one not yet begun is replaced
// by a newer one, so that an older state never overtakes a newer.
class StateFileWriter
{
public:
    // Puts bytes whole at path; false, and why, when it cannot.
    using Write = std::function<bool(const QString &path, const QByteArray &bytes, QString *why)>;

    // write: how the file is put on the disk; the real disk by default.
    explicit StateFileWriter(QString path, Write write = &StateFileWriter::writeWhole);
    // Finishes the write handed last before it goes.
    ~StateFileWriter();
    StateFileWriter(const StateFileWriter &) = delete;
    StateFileWriter &operator=(const StateFileWriter &) = delete;

    // The file's contents from now on; returns at once.
    void write(QByteArray bytes);
    // Waits until what was handed is on the disk; whether the last write was.
    bool waitUntilWritten();

    // Makes the file's folder, writes the file beside its place, puts it on
    // the disk and then in its place: the old file stays until the new one
    // is whole.
    static bool writeWhole(const QString &path, const QByteArray &bytes, QString *why);

private:
    void run();

    const QString m_path;
    const Write m_write;
    QMutex m_mutex;
    QWaitCondition m_changed; // something handed, written or asked to end
    std::optional<QByteArray> m_pending; // handed and not yet begun
    bool m_writing = false;
    bool m_ending = false;
    bool m_lastWritten = true;
    bool m_toldUnwritable = false; // the writing thread's alone
    std::unique_ptr<QThread> m_thread; // made with the first write
};
