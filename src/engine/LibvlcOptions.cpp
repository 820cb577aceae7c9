#include "engine/LibvlcOptions.h"

#include "engine/EngineLog.h"

#include <QByteArray>

#include <vector>

namespace LibvlcOptions {

QStringList base()
{
    return {
        QStringLiteral("--no-video-title-show"),
        QStringLiteral("--no-stats"),
        QStringLiteral("--no-snapshot-preview"),
        QStringLiteral("--no-osd"),
        // The window's own code does what the engine's interfaces would.
        QStringLiteral("--intf=dummy"),
        QStringLiteral("--no-media-library"),
        // A disc's subtitles and menus are pictures; a font renderer only
        // costs memory here.
        QStringLiteral("--text-renderer=none"),
        // The disc starts with its first play, as its authors made it (a
        // warning, a title of its own choosing), not straight in its menu.
        QStringLiteral("--no-dvdnav-menu"),
        // The decoders a DVD's streams need, asked first: libVLC would
        // otherwise load every decoder it has that ranks higher (AV1, SVG
        // subtitles with their libraries, ...), each to refuse the stream,
        // and keep them loaded. Anything else a disc holds still finds its
        // decoder after these.
        QStringLiteral("--codec=spudec,lpcm,mpg123,avcodec,any"),
        // The same for the packetizers, which libVLC would otherwise try for
        // each new stream in their own order (H.264, HEVC, AV1, VC-1, ...),
        // keeping every one it tried loaded.
        QStringLiteral("--packetizer=mpegvideo,spudec,lpcm,a52,dts,mpegaudio,any"),
    };
}

VideoOutputChoice::Choice videoOutput()
{
    using namespace VideoOutputChoice;
    const QString asked = qEnvironmentVariable("LUMBREL_VIDEO_OUTPUT");
    std::optional<Setting> setting = parseSetting(asked);
    if (!setting) {
        qCWarning(lcEngine, "LUMBREL_VIDEO_OUTPUT=%s is none of auto, gl and x11; choosing by the display",
                  qPrintable(asked));
        setting = Setting::Auto;
    }
    const Choice choice = choose(*setting, *setting == Setting::Auto ? probeDisplay() : DisplayFacts{});
    // Once per engine, for bug reports (QT_LOGGING_RULES=lumbrel.engine.debug=true).
    qCDebug(lcEngine, "video output %s: %s", qPrintable(name(choice.output)), qPrintable(choice.reason));
    return choice;
}

Vlc::Instance newInstance(const QStringList &options)
{
    std::vector<QByteArray> storage;
    std::vector<const char *> argv;
    for (const QString &option : options)
        storage.push_back(option.toLocal8Bit());
    for (const QByteArray &option : storage)
        argv.push_back(option.constData());
    return Vlc::Instance(libvlc_new(static_cast<int>(argv.size()), argv.data()));
}

} // namespace LibvlcOptions
