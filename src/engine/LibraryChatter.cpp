/*
 * Puts a pipe in the place of standard error and logs the lines that arrive there as debug
 * messages. A detached thread reads the pipe, while Qt's messages go through a handler to a saved
 * copy of the real standard error. Were they written to descriptor 2, a logged line would come
 * back through the pipe and be logged again.
 */
#include "engine/LibraryChatter.h"

#include <QByteArray>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

Q_LOGGING_CATEGORY(lcLibraries, "lumbrel.engine.libraries", QtWarningMsg)

namespace {

int g_realStandardError = STDERR_FILENO;

void writeToRealStandardError(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QByteArray line = (qFormatLogMessage(type, context, message) + QLatin1Char('\n')).toLocal8Bit();
    qsizetype written = 0;
    // A write may take only part of the line; the rest follows from there, and a failure other
    // than an interruption drops it.
    while (written < line.size()) {
        const ssize_t count = ::write(g_realStandardError, line.constData() + written,
                                      static_cast<size_t>(line.size() - written));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        written += count;
    }
}

void readLines(int input)
{
    QByteArray pending;
    char buffer[1024];
    for (;;) {
        const ssize_t count = ::read(input, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        pending.append(buffer, count);
        qsizetype end = 0;
        // One read may end mid-line: "ab\ncd" logs "ab" and keeps "cd" until its newline comes.
        while ((end = pending.indexOf('\n')) >= 0) {
            qCDebug(lcLibraries, "%s", pending.left(end).constData());
            pending.remove(0, end + 1);
        }
    }
    if (!pending.isEmpty())
        qCDebug(lcLibraries, "%s", pending.constData());
}

} // namespace

void LibraryChatter::capture()
{
    // Numbered 3 or higher, the copy can't land on a closed standard descriptor.
    const int real = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
    int pipe[2] = {-1, -1};
    if (real < 0 || ::pipe2(pipe, O_CLOEXEC) != 0) {
        if (real >= 0)
            ::close(real);
        return;
    }
    g_realStandardError = real;
    qInstallMessageHandler(&writeToRealStandardError);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' reports must be seen: they keep the real standard error.
    __sanitizer_set_report_fd(reinterpret_cast<void *>(static_cast<intptr_t>(real)));
#endif
    ::dup2(pipe[1], STDERR_FILENO);
    ::close(pipe[1]);
    // Reads for as long as the process lives; it ends with it.
    std::thread(&readLines, pipe[0]).detach();
}
