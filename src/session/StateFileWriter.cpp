/*
 * Hands the newest state from the caller's thread to one background thread through a single slot,
 * m_pending, guarded with the flags by m_mutex and announced by m_changed. write() fills the slot,
 * run() empties it and calls m_write with the mutex released, and waitUntilWritten() sleeps until
 * slot and writer are both idle. The destructor asks run() to end and joins it.
 */
#include "session/StateFileWriter.h"

#include "session/StateLog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

StateFileWriter::StateFileWriter(QString path, Write write) : m_path(std::move(path)), m_write(std::move(write)) {}

StateFileWriter::~StateFileWriter()
{
    if (!m_thread)
        return;
    {
        // The scope drops the lock before the join: run() needs the mutex to wake and finish, so
        // waiting with it held would deadlock.
        const QMutexLocker lock(&m_mutex);
        m_ending = true;
        m_changed.wakeAll();
    }
    m_thread->wait();
}

void StateFileWriter::write(QByteArray bytes)
{
    const QMutexLocker lock(&m_mutex);
    m_pending = std::move(bytes);
    if (!m_thread) {
        m_thread.reset(QThread::create([this] { run(); }));
        m_thread->setObjectName(QStringLiteral("lumbrel state"));
        m_thread->start(QThread::LowPriority);
    }
    m_changed.wakeAll();
}

bool StateFileWriter::waitUntilWritten()
{
    QMutexLocker lock(&m_mutex);
    // With nothing ever handed this returns at once, and true.
    while (m_pending || m_writing)
        m_changed.wait(&m_mutex);
    return m_lastWritten;
}

void StateFileWriter::run()
{
    QMutexLocker lock(&m_mutex);
    for (;;) {
        while (!m_pending && !m_ending)
            m_changed.wait(&m_mutex);
        // What was handed before the end is written all the same.
        if (!m_pending)
            return;
        const QByteArray bytes = *std::exchange(m_pending, std::nullopt);
        // Set under the same lock that emptied the slot, so a waiter can't find both clear while
        // the bytes are still on their way.
        m_writing = true;
        lock.unlock();
        QString why;
        const bool written = m_write(m_path, bytes, &why);
        if (!written && !std::exchange(m_toldUnwritable, true))
            qCDebug(lcState, "%s cannot be written (%s); the state is kept for this run only", qPrintable(m_path),
                    qPrintable(why));
        lock.relock();
        m_writing = false;
        m_lastWritten = written;
        m_changed.wakeAll();
    }
}

bool StateFileWriter::writeWhole(const QString &path, const QByteArray &bytes, QString *why)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        *why = QStringLiteral("no folder %1").arg(folder);
        return false;
    }
    const QByteArray target = QFile::encodeName(path);
    // In the target's own folder, since rename() can't cross file systems; mkostemp() puts the
    // real name into this buffer.
    QByteArray beside = target + ".XXXXXX";
    const int fd = ::mkostemp(beside.data(), O_CLOEXEC);
    if (fd < 0) {
        *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    bool written = true;
    // A write may be short: of 10 bytes, if 6 go, the next round offers 4 from offset 6.
    for (qsizetype done = 0; written && done < bytes.size();) {
        const ssize_t step = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (step < 0 && errno == EINTR)
            continue;
        written = step > 0;
        done += written ? step : 0;
    }
    written = written && ::fsync(fd) == 0;
    // Saved because close() may overwrite errno.
    const int error = errno;
    written = ::close(fd) == 0 && written;
    if (!written || ::rename(beside.constData(), target.constData()) != 0) {
        *why = QString::fromLocal8Bit(std::strerror(written ? errno : error));
        ::unlink(beside.constData());
        return false;
    }
    // The rename lasts a power cut once the folder is on the disk too.
    const int folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so failing here doesn't fail the write.
    if (folderFd >= 0) {
        ::fsync(folderFd);
        ::close(folderFd);
    }
    return true;
}
