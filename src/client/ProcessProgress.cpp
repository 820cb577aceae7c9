#include "client/ProcessProgress.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <unistd.h>

namespace {

// The fields of a /proc stat line after the command's name, which is in
// parentheses and may hold spaces and parentheses itself.
std::optional<QList<QByteArray>> statFields(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray line = file.readAll();
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0)
        return std::nullopt;
    QList<QByteArray> fields = line.mid(nameEnd + 1).simplified().split(' ');
    // state (3) ... utime (14), stime (15), counted from 1 with the pid and name.
    if (fields.size() < 13)
        return std::nullopt;
    return fields;
}

} // namespace

std::optional<ProcessProgress> ProcessProgress::of(qint64 processId)
{
    if (processId <= 0)
        return std::nullopt;
    const QString base = QStringLiteral("/proc/%1").arg(processId);
    const std::optional<QList<QByteArray>> process = statFields(base + QStringLiteral("/stat"));
    if (!process)
        return std::nullopt;
    static const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    ProcessProgress progress;
    progress.cpuMs = ((*process)[11].toLongLong() + (*process)[12].toLongLong()) * 1000 / std::max(ticksPerSecond, 1L);
    const QStringList threads = QDir(base + QStringLiteral("/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &thread : threads) {
        const std::optional<QList<QByteArray>> fields = statFields(base + QStringLiteral("/task/") + thread + QStringLiteral("/stat"));
        // R: running or waiting for a processor; D: waiting for a device.
        if (fields && ((*fields)[0] == "R" || (*fields)[0] == "D")) {
            progress.anyThreadBusy = true;
            break;
        }
    }
    return progress;
}

bool ProcessProgress::gotOnSince(const ProcessProgress &earlier) const
{
    return anyThreadBusy || cpuMs - earlier.cpuMs >= kWorkMs;
}
