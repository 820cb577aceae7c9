#include "engine/LibvlcLogReader.h"

#include "engine/EngineLog.h"

#include <cstdio>
#include <cstring>

namespace {

// The dvdnav module's word for a jump the disc refused.
constexpr char kRefusedJump[] = "cannot set title/chapter";
// libVLC's debug line for a module it has loaded, and its start for a video output.
constexpr char kModuleInUse[] = "using %s module \"%s\"";
constexpr char kVideoOutputInUse[] = "using vout display module";

bool isDiscModule(const char *module)
{
    return module && (std::strcmp(module, "dvdnav") == 0 || std::strcmp(module, "dvdread") == 0);
}

} // namespace

LibvlcLogReader::LibvlcLogReader(QObject *parent) : QObject(parent) {}

void LibvlcLogReader::start(libvlc_instance_t *instance)
{
    m_instance = instance;
    libvlc_log_set(instance, &LibvlcLogReader::onLog, this);
    static const libvlc_dialog_cbs dialogs = [] {
        libvlc_dialog_cbs callbacks{};
        callbacks.pf_display_error = &LibvlcLogReader::onDialogError;
        return callbacks;
    }();
    libvlc_dialog_set_callbacks(instance, &dialogs, this);
}

void LibvlcLogReader::stop()
{
    if (!m_instance)
        return;
    libvlc_dialog_set_callbacks(m_instance, nullptr, nullptr);
    libvlc_log_unset(m_instance);
    m_instance = nullptr;
}

QString LibvlcLogReader::lastDetail()
{
    std::lock_guard lock(m_detailMutex);
    return m_lastDetail;
}

void LibvlcLogReader::clearDetail()
{
    std::lock_guard lock(m_detailMutex);
    m_lastDetail.clear();
}

bool LibvlcLogReader::worthReading(int level, const char *module, const char *format)
{
    if (level < LIBVLC_WARNING)
        return std::strcmp(format, kModuleInUse) == 0;
    return level >= LIBVLC_ERROR || isDiscModule(module);
}

LibvlcLogReader::Line LibvlcLogReader::read(int level, const char *module, const char *format, const char *text)
{
    if (level < LIBVLC_WARNING) {
        // Which output shows the picture: told once each time one opens.
        if (std::strcmp(format, kModuleInUse) != 0)
            return {};
        const QString line = QString::fromUtf8(text);
        if (!line.startsWith(QLatin1String(kVideoOutputInUse)))
            return {};
        return {Line::Kind::VideoOutput, line.section(QLatin1Char('"'), 1, 1)};
    }
    // Only the disc modules' warnings and anyone's errors say why a disc fails.
    if (level < LIBVLC_ERROR && !isDiscModule(module))
        return {};
    if (level < LIBVLC_ERROR && std::strcmp(text, kRefusedJump) == 0)
        return {Line::Kind::RefusedJump, {}};
    return {Line::Kind::Detail, QString::fromUtf8(text).trimmed()};
}

void LibvlcLogReader::onLog(void *data, int level, const libvlc_log_t *context, const char *format, va_list args)
{
    // On one of libVLC's threads: what matters is copied and queued, and
    // libVLC is never called back.
    auto *reader = static_cast<LibvlcLogReader *>(data);
    const char *module = nullptr;
    const char *file = nullptr;
    unsigned line = 0;
    libvlc_log_get_context(context, &module, &file, &line);
    // Everything libVLC says, for a bug report: QT_LOGGING_RULES=lumbrel.engine.libvlc.debug=true.
    const bool echoed = lcLibvlc().isDebugEnabled();
    if (!echoed && !worthReading(level, module, format))
        return;
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    if (echoed)
        qCDebug(lcLibvlc, "%s: %s", module ? module : "?", text);

    const Line read = LibvlcLogReader::read(level, module, format, text);
    switch (read.kind) {
    case Line::Kind::Nothing:
        return;
    case Line::Kind::VideoOutput:
        QMetaObject::invokeMethod(
            reader, [reader, module = read.text] { emit reader->videoOutputInUse(module); }, Qt::QueuedConnection);
        return;
    case Line::Kind::RefusedJump:
        QMetaObject::invokeMethod(reader, [reader] { emit reader->jumpRefused(); }, Qt::QueuedConnection);
        return;
    case Line::Kind::Detail: {
        std::lock_guard lock(reader->m_detailMutex);
        reader->m_lastDetail = read.text;
        return;
    }
    }
}

void LibvlcLogReader::onDialogError(void *data, const char * /*title*/, const char *text)
{
    auto *reader = static_cast<LibvlcLogReader *>(data);
    std::lock_guard lock(reader->m_detailMutex);
    if (reader->m_lastDetail.isEmpty() && text)
        reader->m_lastDetail = QString::fromUtf8(text).trimmed();
}
