#pragma once

#include <QObject>
#include <QString>

#include <vlc/vlc.h>

#include <cstdarg>
#include <mutex>

// What libVLC says in its log and its dialogs, read on libVLC's threads: the
// last words on why a disc fails (libvlc_errmsg() stays empty for those),
// the video output it opened, and the disc module's refusal of a jump.
// Everything it says goes to the lumbrel.engine.libvlc debug category.
class LibvlcLogReader : public QObject
{
    Q_OBJECT

public:
    // What one line of libVLC's log tells the engine.
    struct Line {
        enum class Kind {
            Nothing,
            VideoOutput, // text: the module that shows the picture
            RefusedJump, // the disc would not go where it was asked
            Detail,      // text: why a disc fails, as libVLC says it
        };
        Kind kind = Kind::Nothing;
        QString text;
    };

    explicit LibvlcLogReader(QObject *parent = nullptr);

    // Reads the instance's log and error dialogs from now on, until stopped;
    // stopped before the instance goes.
    void start(libvlc_instance_t *instance);
    void stop();

    // The last detail a failure can be told with, since it was cleared.
    [[nodiscard]] QString lastDetail();
    void clearDetail();

    // Whether a line can tell anything at all: libVLC logs hundreds of lines
    // a second while it plays, and printing each to read it costs for nothing.
    [[nodiscard]] static bool worthReading(int level, const char *module, const char *format);
    // What a line tells; module may be null.
    [[nodiscard]] static Line read(int level, const char *module, const char *format, const char *text);

signals:
    // On the thread the reader lives on, queued from libVLC's.
    void videoOutputInUse(const QString &module);
    void jumpRefused();

private:
    static void onLog(void *data, int level, const libvlc_log_t *context, const char *format, va_list args);
    static void onDialogError(void *data, const char *title, const char *text);

    libvlc_instance_t *m_instance = nullptr;
    // Written on libVLC's threads.
    std::mutex m_detailMutex;
    QString m_lastDetail;
};
