#include "engine/ProcessorWait.h"

#include <QDir>
#include <QFile>

namespace ProcessorWait {

qint64 soFarMs()
{
    // Each line: time on a processor, time waiting for one (both in ns), slices.
    qint64 waitedNs = 0;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> fields = file.readAll().simplified().split(' ');
        if (fields.size() >= 2)
            waitedNs += fields[1].toLongLong();
    }
    return waitedNs / 1'000'000;
}

} // namespace ProcessorWait
