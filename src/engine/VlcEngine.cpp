#include "engine/VlcEngine.h"

#include "engine/DesktopOptions.h"
#include "engine/DiscKind.h"
#include "engine/DiscLocator.h"
#include "engine/DiscNavigation.h"
#include "engine/DiscReader.h"
#include "engine/DvdAddress.h"
#include "engine/EngineLog.h"
#include "engine/FailureText.h"
#include "engine/PictureCover.h"
#include "engine/PictureDraws.h"
#include "engine/RewindSteps.h"
#include "engine/SubtitleChoice.h"
#include "protocol/TimeCode.h"
#include "engine/VideoOutputChoice.h"

#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr std::array kAttachedEvents = {
    libvlc_MediaPlayerOpening,       libvlc_MediaPlayerPlaying,      libvlc_MediaPlayerPaused,
    libvlc_MediaPlayerStopped,       libvlc_MediaPlayerEndReached,   libvlc_MediaPlayerEncounteredError,
    libvlc_MediaPlayerTimeChanged,   libvlc_MediaPlayerTitleChanged, libvlc_MediaPlayerChapterChanged,
    libvlc_MediaPlayerESSelected,   libvlc_MediaPlayerESAdded,
    libvlc_MediaPlayerVout,         libvlc_MediaPlayerBuffering,
};

// libVLC's elementary stream id of the DVD subtitle stream 0 (private stream
// 1, sub-stream 0x20); stream n is this plus n.
constexpr int kFirstSubtitleEsId = 0xBD20;

// In the menus, libVLC takes these chapter numbers as menu calls.
constexpr int kMenuCallTitleMenu = 2;

// The disc's menus are title 0.
constexpr int kMenuTitle = 0;

// The dvdnav module's word for a jump the disc refused.
constexpr char kRefusedJump[] = "cannot set title/chapter";
// libVLC's debug line for a module it has loaded, and its start for a video output.
constexpr char kModuleInUse[] = "using %s module \"%s\"";
constexpr char kVideoOutputInUse[] = "using vout display module";

// How long after a jump its refusal is still taken as the answer to it.
constexpr int kRefusalWindowMs = 3000;

// The DVD audio stream (from 0) that an elementary stream id of libVLC's DVD
// demuxers stands for: AC-3, DTS and LPCM come in private stream 1 under
// sub-stream ids 0x80, 0x88 and 0xA0 up, MPEG audio as streams 0xC0 up.
int dvdAudioStream(int esId)
{
    struct Range {
        int first;
        int count;
    };
    for (const Range range : {Range{0xBD80, 8}, Range{0xBD88, 8}, Range{0xBDA0, 8}, Range{0xC0, 8}}) {
        if (esId >= range.first && esId < range.first + range.count)
            return esId - range.first;
    }
    return -1;
}

bool isDiscModule(const char *module)
{
    return module && (std::strcmp(module, "dvdnav") == 0 || std::strcmp(module, "dvdread") == 0);
}

} // namespace

QStringList VlcEngine::baseArguments()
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
    };
}

VlcEngine::VlcEngine(QStringList arguments, QObject *parent)
    : QObject(parent),
      m_arguments(baseArguments() + DesktopOptions::engineArguments(QProcessEnvironment::systemEnvironment())
                  + arguments),
      m_userLanguage(DesktopOptions::userLanguage(QProcessEnvironment::systemEnvironment()))
{
    qRegisterMetaType<EngineState>();
}

VlcEngine::~VlcEngine()
{
    shutdown();
}

void VlcEngine::initialise()
{
    if (m_instance)
        return;
    std::vector<QByteArray> storage;
    std::vector<const char *> argv;
    const VideoOutputChoice::Choice output = videoOutput();
    for (const QString &argument : m_arguments + VideoOutputChoice::libvlcOptions(output.output))
        storage.push_back(argument.toLocal8Bit());
    for (const QByteArray &argument : storage)
        argv.push_back(argument.constData());

    m_instance.reset(libvlc_new(static_cast<int>(argv.size()), argv.data()));
    if (!m_instance)
        return;
    libvlc_log_set(m_instance.get(), &VlcEngine::onVlcLog, this);

    static const libvlc_dialog_cbs dialogs = [] {
        libvlc_dialog_cbs callbacks{};
        callbacks.pf_display_error = &VlcEngine::onDialogError;
        return callbacks;
    }();
    libvlc_dialog_set_callbacks(m_instance.get(), &dialogs, this);

    m_player.reset(libvlc_media_player_new(m_instance.get()));
    if (!m_player)
        return;
    // Keys come from the window, which turns them into menu navigation; the
    // mouse goes to libVLC, which handles hover and clicks on menu buttons.
    libvlc_video_set_key_input(m_player.get(), 0);
    libvlc_video_set_mouse_input(m_player.get(), 1);
    if (m_window != 0)
        libvlc_media_player_set_xwindow(m_player.get(), m_window);

    libvlc_event_manager_t *events = libvlc_media_player_event_manager(m_player.get());
    for (libvlc_event_type_t type : kAttachedEvents)
        libvlc_event_attach(events, type, &VlcEngine::onVlcEvent, this);

    m_reportTimer = new QTimer(this);
    m_reportTimer->setSingleShot(true);
    m_reportTimer->setTimerType(Qt::PreciseTimer);
    connect(m_reportTimer, &QTimer::timeout, this, &VlcEngine::reportTime);

    m_rewind = new RewindSteps(this);
    connect(m_rewind, &RewindSteps::step, this, &VlcEngine::rewindStep);
    connect(m_rewind, &RewindSteps::reachedStart, this, &VlcEngine::rewindReachedStart);

    // What is drawn into the picture's window tells the picture's clock
    // when the picture moves.
    m_draws = new PictureDraws(this);
    connect(m_draws, &PictureDraws::drawn, this, &VlcEngine::handleDrawn);
    m_clock.setDrawingsWatched(m_draws->watch(m_window));
    if (output.output == VideoOutputChoice::Output::X11) {
        m_cover = new PictureCover(this);
        m_cover->watch(m_window);
    }

    m_pictureWatchdog = new QTimer(this);
    m_pictureWatchdog->setSingleShot(true);
    m_pictureWatchdog->setInterval(kPictureTimeoutMs);
    connect(m_pictureWatchdog, &QTimer::timeout, this, &VlcEngine::handleNoPicture);
}

VideoOutputChoice::Choice VlcEngine::videoOutput()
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

void VlcEngine::shutdown()
{
    if (m_rewind)
        m_rewind->stop();
    if (m_reportTimer)
        m_reportTimer->stop();
    if (m_pictureWatchdog)
        m_pictureWatchdog->stop();
    if (m_player) {
        libvlc_event_manager_t *events = libvlc_media_player_event_manager(m_player.get());
        for (libvlc_event_type_t type : kAttachedEvents)
            libvlc_event_detach(events, type, &VlcEngine::onVlcEvent, this);
        libvlc_media_player_stop(m_player.get());
    }
    m_player.reset();
    m_media.reset();
    if (m_instance) {
        libvlc_dialog_set_callbacks(m_instance.get(), nullptr, nullptr);
        libvlc_log_unset(m_instance.get());
    }
    m_instance.reset();
}

void VlcEngine::setVideoWindow(quint32 window)
{
    m_window = window;
    if (m_player)
        libvlc_media_player_set_xwindow(m_player.get(), window);
    if (m_draws)
        m_clock.setDrawingsWatched(m_draws->watch(window));
    if (m_cover)
        m_cover->watch(window);
}

void VlcEngine::open(const QString &requestedPath)
{
    stopRewind();
    m_rewindPauses = 0;
    // A new disc, with the sound as it was.
    EngineState opened;
    opened.volume = m_state.volume;
    opened.muted = m_state.muted;
    m_state = opened;
    m_state.phase = EngineState::Phase::Opening;
    publish();
    if (!m_player) {
        m_state.phase = EngineState::Phase::Stopped;
        publish();
        emit unavailable();
        return;
    }

    // The disc named by the user, or the first one this machine holds.
    QStringList candidates;
    if (!requestedPath.isEmpty()) {
        if (!QFileInfo::exists(requestedPath))
            return fail(FailureText::discMissing(requestedPath));
        candidates.append(requestedPath);
    } else {
        candidates = DiscLocator().candidates();
        if (candidates.isEmpty())
            return fail(FailureText::noDisc());
    }

    QString firstError;
    QString path;
    std::optional<DiscInfo> info;
    for (const QString &candidate : std::as_const(candidates)) {
        QString error;
        info = DiscReader::read(candidate, &error);
        if (info) {
            path = candidate;
            break;
        }
        if (firstError.isEmpty())
            firstError = error;
    }
    if (!info)
        return fail(FailureText::notOpened(DiscKind::of(candidates.first()), firstError));
    if ((info->scrambled || DiscReader::driveReportsProtection(path)) && !DiscReader::canDecrypt())
        return fail(FailureText::encrypted());

    m_state.disc = std::make_shared<const DiscInfo>(*info);
    m_discPath = path;
    // Where the disc starts, as far as its navigation data tells.
    m_state.wide = info->isWide(m_state.title, 0);
    m_framesPerSecond = info->framesPerSecond(info->titles.first().titleSet);
    m_titlePlayed = false;
    startMedia(false);
}

void VlcEngine::startMedia(bool atTitleMenu)
{
    // Whatever the disc played before still had to say is of no interest now.
    libvlc_media_player_stop(m_player.get());
    ++m_mediaGeneration;
    m_liveTitle = -1;
    m_clock.stop();
    scheduleReport();
    m_menusOfTitleSet = 0;
    clearEngineDetail();
    m_stopRequested = false;
    m_pictureSeen = false;
    m_titleReported = false;
    m_readerChapter = -1;
    m_media.reset(libvlc_media_new_location(m_instance.get(), DvdAddress::engineAddress(m_discPath).constData()));
    if (!m_media)
        return fail(FailureText::unreadable(m_discPath));
    // Straight into the title menu: what libVLC's DVD module does as it
    // opens a disc when asked to start in the menu.
    if (atTitleMenu)
        libvlc_media_add_option(m_media.get(), ":dvdnav-menu");
    libvlc_media_player_set_media(m_player.get(), m_media.get());
    libvlc_media_player_set_rate(m_player.get(), 1.0f);
    if (libvlc_media_player_play(m_player.get()) != 0)
        return fail(FailureText::unreadable(lastEngineDetail()));
    m_pictureWatchdog->start();
    publish();
}

void VlcEngine::resume()
{
    if (!m_player)
        return;
    stopRewind();
    libvlc_media_player_set_rate(m_player.get(), 1.0f);
    m_state.rate = 1.0;
    m_clock.setRate(1.0, wallClock());
    scheduleReport();
    if (m_state.phase == EngineState::Phase::Paused)
        libvlc_media_player_set_pause(m_player.get(), 0);
    publish();
}

void VlcEngine::pause()
{
    if (!m_player)
        return;
    if (m_state.rewinding) {
        // libVLC holds still already, on the last step's picture.
        stopRewind(true);
        m_state.rate = 1.0;
        m_state.phase = EngineState::Phase::Paused;
        scheduleReport();
        publish();
        return;
    }
    libvlc_media_player_set_pause(m_player.get(), 1);
}

void VlcEngine::stop()
{
    if (!m_player)
        return;
    stopRewind();
    m_rewindPauses = 0;
    m_pictureWatchdog->stop();
    m_stopRequested = true;
    m_titleMenuPending = false;
    m_rootMenuPending = false;
    m_rootMenuByTitle = false;
    m_clock.stop();
    scheduleReport();
    libvlc_media_player_stop(m_player.get());
    m_state.phase = EngineState::Phase::Stopped;
    m_state.rate = 1.0;
    m_state.picture = false;
    publish();
}

void VlcEngine::playForwards(double speed)
{
    if (!m_player)
        return;
    stopRewind();
    if (m_state.phase == EngineState::Phase::Paused)
        libvlc_media_player_set_pause(m_player.get(), 0);
    libvlc_media_player_set_rate(m_player.get(), static_cast<float>(speed));
    m_state.rate = speed;
    m_clock.setRate(speed, wallClock());
    scheduleReport();
    publish();
}

void VlcEngine::playBackwards(double speed)
{
    if (!m_player)
        return;
    // libVLC cannot play backwards: it is held still and shown a picture
    // further back at every step (RewindSteps), from the picture on the screen.
    const qint64 wall = wallClock();
    const std::optional<qint64> shown = m_clock.shown(wall);
    const qint64 from = shown ? *shown : libvlc_media_player_get_time(m_player.get());
    // The rate first: a seek's picture comes once libVLC's lead has played
    // out at the rate it was playing at when it was held.
    libvlc_media_player_set_rate(m_player.get(), kRewindHoldRate);
    if (!m_state.rewinding && m_state.phase != EngineState::Phase::Paused) {
        ++m_rewindPauses;
        libvlc_media_player_set_pause(m_player.get(), 1);
    }
    m_state.phase = EngineState::Phase::Playing;
    m_state.rate = -speed;
    m_state.rewinding = true;
    m_clock.startRewind(speed, wall);
    m_rewind->start(from, speed);
    scheduleReport();
    publish();
}

void VlcEngine::rewindStep(qint64 targetMs)
{
    libvlc_media_player_set_time(m_player.get(), targetMs);
    m_clock.rewindStep(targetMs, wallClock());
    scheduleReport();
}

void VlcEngine::rewindReachedStart()
{
    // The start of the title: play on from there.
    libvlc_media_player_set_time(m_player.get(), 0);
    m_clock.rewindStep(0, wallClock());
    stopRewind();
    m_state.rate = 1.0;
    publish();
}

void VlcEngine::stopRewind(bool paused)
{
    if (!m_state.rewinding)
        return;
    m_rewind->stop();
    m_state.rewinding = false;
    // Paused, libVLC keeps the rate it was held at, so that the last step's
    // picture still comes soon; Play sets it back.
    if (!paused) {
        libvlc_media_player_set_rate(m_player.get(), 1.0f);
        libvlc_media_player_set_pause(m_player.get(), 0);
    }
    m_clock.endRewind(paused, wallClock());
    scheduleReport();
}

void VlcEngine::playChapter(int chapter)
{
    if (!m_player || !m_state.disc || chapter >= m_state.disc->chapterCount(m_state.title))
        return;
    stopRewind();
    expectRefusal(EngineProtocol::Refusal::Chapter);
    libvlc_media_player_set_chapter(m_player.get(), chapter);
}

void VlcEngine::showRootMenu()
{
    if (!m_player)
        return;
    stopRewind();
    libvlc_media_player_set_rate(m_player.get(), 1.0f);
    m_state.rate = 1.0;
    m_titleMenuPending = false;
    m_menusOfTitleSet = std::max(m_state.titleSet, 1);
    // From the manager's menus libVLC may refuse: then the set is entered first.
    m_rootMenuByTitle = m_state.title < 1;
    expectRefusal(EngineProtocol::Refusal::RootMenu);
    libvlc_media_player_set_title(m_player.get(), kMenuTitle);
}

void VlcEngine::showTitleMenu()
{
    if (!m_player || !m_state.disc)
        return;
    stopRewind();
    libvlc_media_player_set_rate(m_player.get(), 1.0f);
    m_state.rate = 1.0;
    expectRefusal(EngineProtocol::Refusal::TitleMenu);
    m_menusOfTitleSet = 0;
    m_rootMenuPending = false;
    m_rootMenuByTitle = false;
    switch (DiscNavigation::titleMenuRoute(*m_state.disc, m_state.title)) {
    case DiscNavigation::TitleMenuRoute::None:
        return;
    case DiscNavigation::TitleMenuRoute::MenuCall:
        libvlc_media_player_set_chapter(m_player.get(), kMenuCallTitleMenu);
        return;
    case DiscNavigation::TitleMenuRoute::ThroughRootMenu:
        // The chapter call once title 0 is there.
        m_titleMenuPending = true;
        libvlc_media_player_set_title(m_player.get(), kMenuTitle);
        return;
    case DiscNavigation::TitleMenuRoute::Reopen:
        m_titleMenuPending = false;
        startMedia(true);
        return;
    }
}

void VlcEngine::navigate(MenuNavigation direction)
{
    if (!m_player)
        return;
    static constexpr unsigned kActions[] = {libvlc_navigate_up, libvlc_navigate_down, libvlc_navigate_left,
                                            libvlc_navigate_right, libvlc_navigate_activate};
    libvlc_media_player_navigate(m_player.get(), kActions[static_cast<int>(direction)]);
}

void VlcEngine::setVolume(int volume, bool muted)
{
    const int bounded = std::clamp(volume, 0, EngineState::kFullVolume);
    if (bounded == m_state.volume && muted == m_state.muted)
        return;
    m_state.volume = bounded;
    m_state.muted = muted;
    applyVolume();
    publish();
}

void VlcEngine::applyVolume()
{
    // libVLC keeps a volume only while it has an audio output, which it makes
    // afresh for each disc after a stop: the volume is given again whenever
    // audio starts.
    if (!m_player)
        return;
    const int result = libvlc_audio_set_volume(m_player.get(), m_state.volume);
    libvlc_audio_set_mute(m_player.get(), m_state.muted ? 1 : 0);
    qCDebug(lcEngine, "volume %d%s: %s", m_state.volume, m_state.muted ? ", muted" : "",
            result == 0 ? "set" : "no audio output yet");
}

void VlcEngine::onVlcEvent(const libvlc_event_t *event, void *data)
{
    // On one of libVLC's threads, possibly under its lock: copy what is needed
    // and hand it to the engine's thread; never call libVLC from here.
    auto *engine = static_cast<VlcEngine *>(data);
    // Events of a disc opened before the current one are dropped on arrival.
    const auto post = [engine, media = engine->m_mediaGeneration.load()](auto function) {
        QMetaObject::invokeMethod(
            engine,
            [engine, media, function] {
                if (media == engine->m_mediaGeneration)
                    function();
            },
            Qt::QueuedConnection);
    };
    switch (event->type) {
    case libvlc_MediaPlayerTimeChanged: {
        // Some 80 times a second; of the menus, nothing.
        const int title = engine->m_liveTitle;
        if (title < 1)
            break;
        const qint64 milliseconds = event->u.media_player_time_changed.new_time;
        const qint64 wall = wallClock();
        post([engine, title, milliseconds, wall] { engine->handleTime(title, milliseconds, wall); });
        break;
    }
    case libvlc_MediaPlayerTitleChanged: {
        const int title = event->u.media_player_title_changed.new_title;
        engine->m_liveTitle = title;
        post([engine, title] { engine->handleTitleChanged(title); });
        break;
    }
    case libvlc_MediaPlayerChapterChanged: {
        const int chapter = event->u.media_player_chapter_changed.new_chapter;
        post([engine, chapter] { engine->handleChapterChanged(chapter); });
        break;
    }
    case libvlc_MediaPlayerPlaying: {
        const qint64 wall = wallClock();
        post([engine, wall] { engine->handlePhase(EngineState::Phase::Playing, wall); });
        break;
    }
    case libvlc_MediaPlayerPaused: {
        const qint64 wall = wallClock();
        post([engine, wall] { engine->handlePhase(EngineState::Phase::Paused, wall); });
        break;
    }
    case libvlc_MediaPlayerStopped:
    case libvlc_MediaPlayerEndReached: {
        const qint64 wall = wallClock();
        post([engine, wall] { engine->handlePhase(EngineState::Phase::Stopped, wall); });
        break;
    }
    case libvlc_MediaPlayerBuffering:
        // Buffering starts from nothing when libVLC drops what it held.
        if (event->u.media_player_buffering.new_cache <= 0.0f) {
            const qint64 wall = wallClock();
            post([engine, wall] { engine->handleFlush(wall); });
        }
        break;
    case libvlc_MediaPlayerEncounteredError:
        post([engine] { engine->handleError(); });
        break;
    case libvlc_MediaPlayerESSelected:
        if (event->u.media_player_es_changed.i_type == libvlc_track_audio)
            post([engine] { engine->handleAudioSelected(); });
        break;
    case libvlc_MediaPlayerESAdded:
        if (event->u.media_player_es_changed.i_type == libvlc_track_text)
            post([engine] { engine->chooseSubtitles(); });
        break;
    case libvlc_MediaPlayerVout: {
        const int count = event->u.media_player_vout.new_count;
        post([engine, count] { engine->handleVideoOutputs(count); });
        break;
    }
    default:
        break;
    }
}

qint64 VlcEngine::wallClock()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void VlcEngine::handleTime(int title, qint64 milliseconds, qint64 wall)
{
    // A time of the title before the last change is not this title's.
    if (title != m_state.title)
        return;
    m_clock.sample(milliseconds, wall);
    scheduleReport();
}

void VlcEngine::handleFlush(qint64 wall)
{
    m_clock.flush(wall);
    scheduleReport();
}

void VlcEngine::handleDrawn(qint64 wall)
{
    m_clock.pictureDrawn(wall);
    scheduleReport();
}

void VlcEngine::scheduleReport()
{
    const std::optional<qint64> next = m_clock.nextDue(wallClock());
    if (!next) {
        if (m_reportTimer)
            m_reportTimer->stop();
        return;
    }
    const qint64 wait = std::max<qint64>(*next - wallClock(), 0);
    if (m_reportTimer && (!m_reportTimer->isActive() || m_reportTimer->remainingTime() > wait))
        m_reportTimer->start(static_cast<int>(wait));
}

void VlcEngine::reportTime()
{
    if (const std::optional<PlaybackClock::Report> report = m_clock.due(wallClock())) {
        const int chapter = report->chapter >= 0 ? report->chapter : m_readerChapter;
        m_titlePlayed = true;
        m_titleReported = true;
        // The chapter of the picture on the screen, told before its time.
        if (chapter != m_state.chapter) {
            m_state.chapter = chapter;
            publish();
        }
        emit timeReported({.timeCode = TimeCode::fromMilliseconds(report->ms, m_framesPerSecond),
                           .title = m_state.title,
                           .chapter = chapter,
                           .shownMs = report->ms,
                           .jumped = report->jumped});
    }
    scheduleReport();
}

void VlcEngine::handleTitleChanged(int title)
{
    if (m_state.phase == EngineState::Phase::Stopped || m_state.phase == EngineState::Phase::Idle)
        return;
    const bool chained = m_state.disc && DiscNavigation::needsClockRestart(*m_state.disc, m_state.title, title);
    // libVLC repeats the title on seeks; only a real change ends a rewind
    // and starts the title's clock.
    if (title != m_state.title) {
        stopRewind();
        m_titleReported = false;
        const DiscInfo::Title *facts = m_state.disc ? m_state.disc->title(title) : nullptr;
        const int framesPerSecond = m_state.disc ? m_state.disc->framesPerSecond(m_state.disc->titleSetOf(title)) : 25;
        if (facts)
            m_clock.startTitle(facts->lengthMs, facts->chapterStartsMs, framesPerSecond);
        else if (title >= 1)
            m_clock.startTitle(0, {}, framesPerSecond);
        else
            m_clock.stop();
        scheduleReport();
    }
    m_state.title = title;
    // The window gives the picture its shape before its first frame: as the
    // title changes, its pictures are still on their way.
    if (m_state.disc)
        m_state.wide = m_state.disc->isWide(title, m_menusOfTitleSet);
    if (title >= 1)
        m_menusOfTitleSet = 0;
    if (title >= 1 && m_state.disc) {
        m_state.titleSet = m_state.disc->titleSetOf(title);
        m_framesPerSecond = m_state.disc->framesPerSecond(m_state.titleSet);
    }
    updateAudioLanguage();
    chooseSubtitles();
    if (chained)
        restartClockInTitle();
    if (title >= 1 && m_rootMenuPending) {
        m_rootMenuPending = false;
        m_menusOfTitleSet = m_state.titleSet;
        libvlc_media_player_set_title(m_player.get(), kMenuTitle);
    }
    if (title == kMenuTitle && m_titleMenuPending) {
        m_titleMenuPending = false;
        libvlc_media_player_set_chapter(m_player.get(), kMenuCallTitleMenu);
    }
    publish();
}

void VlcEngine::handleChapterChanged(int chapter)
{
    if (m_state.phase == EngineState::Phase::Stopped || m_state.phase == EngineState::Phase::Idle)
        return;
    m_readerChapter = chapter;
    // Once the title's time is told, its chapter is the picture's, which the
    // time reports bring.
    if (m_titleReported && m_state.title >= 1)
        return;
    m_state.chapter = chapter;
    publish();
}

void VlcEngine::handlePhase(EngineState::Phase phase, qint64 wall)
{
    if (m_state.phase == EngineState::Phase::Idle)
        return;
    // libVLC held still for a rewind: that is no pause of the user's.
    if (phase == EngineState::Phase::Paused && m_rewindPauses > 0) {
        --m_rewindPauses;
        return;
    }
    if (m_state.phase == EngineState::Phase::Stopped && phase != EngineState::Phase::Stopped)
        return;
    if (phase == EngineState::Phase::Stopped) {
        stopRewind();
        m_clock.stop();
        m_state.picture = false;
    }
    if (phase == EngineState::Phase::Stopped && !m_stopRequested) {
        // The disc ended by itself before it showed anything, or showed its
        // menus and ended without a title: Play led nowhere.
        if (!m_pictureSeen)
            return fail(FailureText::nothingShown());
        if (!m_titlePlayed)
            return fail(FailureText::endedWithoutTitle());
        // libVLC keeps showing the last picture of a disc that has ended:
        // it goes, as the window takes the disc for stopped.
        m_stopRequested = true;
        libvlc_media_player_stop(m_player.get());
    }
    if (phase == m_state.phase)
        return;
    // The picture holds while paused, and its time with it.
    if (phase == EngineState::Phase::Paused)
        m_clock.pause(wall);
    else if (phase == EngineState::Phase::Playing && m_state.phase == EngineState::Phase::Paused)
        m_clock.resume(wall);
    scheduleReport();
    if (phase == EngineState::Phase::Playing)
        applyVolume();
    m_state.phase = phase;
    publish();
}

void VlcEngine::handleAudioSelected()
{
    applyVolume();
    if (m_state.phase == EngineState::Phase::Stopped || m_state.phase == EngineState::Phase::Idle)
        return;
    if (updateAudioLanguage()) {
        chooseSubtitles();
        publish();
    }
}

void VlcEngine::chooseSubtitles()
{
    // In the menus the disc's own navigation shows its buttons' pictures.
    if (!m_player || !m_state.disc || m_state.title < 1 || m_state.phase == EngineState::Phase::Stopped)
        return;
    const int set = m_state.titleSet;
    if (set < 1 || set > m_state.disc->titleSets.size())
        return;
    const DiscInfo::TitleSet &facts = m_state.disc->titleSets[set - 1];
    const std::optional<int> stream = SubtitleChoice::choose(m_userLanguage, m_state.audioLanguage,
                                                             {facts.subtitleLanguages, facts.subtitlesForced});
    const int wanted = stream ? kFirstSubtitleEsId + *stream : -1;
    // The stream may not be there yet: its arrival asks again.
    if (libvlc_video_get_spu(m_player.get()) != wanted)
        libvlc_video_set_spu(m_player.get(), wanted);
}

void VlcEngine::restartClockInTitle()
{
    // Where the title is: the start of the chapter the disc went into.
    const DiscInfo::Title *facts = m_state.disc ? m_state.disc->title(m_state.title) : nullptr;
    const int chapter = libvlc_media_player_get_chapter(m_player.get());
    qint64 at = 0;
    if (facts && chapter >= 0 && chapter < facts->chapterStartsMs.size())
        at = facts->chapterStartsMs[chapter];
    libvlc_media_player_set_time(m_player.get(), at);
}

bool VlcEngine::updateAudioLanguage()
{
    // libVLC names the audio it plays by the stream's MPEG id; the disc's
    // title set says which language each of its audio streams is in.
    QString language;
    if (m_state.title >= 1 && m_state.disc) {
        const int stream = dvdAudioStream(libvlc_audio_get_track(m_player.get()));
        language = m_state.disc->audioLanguage(m_state.titleSet, stream);
    }
    if (language == m_state.audioLanguage)
        return false;
    m_state.audioLanguage = language;
    return true;
}

void VlcEngine::handleError()
{
    if (m_stopRequested)
        return;
    const bool opening = m_state.phase == EngineState::Phase::Opening;
    const QString detail = lastEngineDetail();
    fail(opening ? FailureText::unreadable(detail) : FailureText::playbackFailed(detail));
}

void VlcEngine::handleVideoOutput(const QString &module)
{
    if (m_state.videoOutput == module)
        return;
    m_state.videoOutput = module;
    publish();
}

void VlcEngine::handleVideoOutputs(int count)
{
    if (m_state.phase == EngineState::Phase::Stopped || m_state.phase == EngineState::Phase::Idle)
        return;
    const bool picture = count > 0;
    if (picture) {
        m_pictureSeen = true;
        m_pictureWatchdog->stop();
    }
    if (picture == m_state.picture)
        return;
    m_state.picture = picture;
    publish();
}

void VlcEngine::handleNoPicture()
{
    // Neither a menu nor a title after all this time, and no failure either:
    // the disc is stopped, and the user told.
    if (m_pictureSeen || m_state.phase == EngineState::Phase::Stopped || m_state.phase == EngineState::Phase::Idle)
        return;
    // Paused by the user before the first picture: that is no failure yet.
    if (m_state.phase == EngineState::Phase::Paused)
        return m_pictureWatchdog->start();
    fail(FailureText::nothingShown());
}

void VlcEngine::publish()
{
    emit stateChanged(m_state);
}

void VlcEngine::fail(const QString &description)
{
    stopRewind();
    m_clock.stop();
    scheduleReport();
    // A failed disc is stopped for real, so that nothing plays on while the
    // window believes it stopped.
    if (m_pictureWatchdog)
        m_pictureWatchdog->stop();
    if (m_player) {
        m_stopRequested = true;
        m_titleMenuPending = false;
        m_rootMenuPending = false;
        m_rootMenuByTitle = false;
        libvlc_media_player_stop(m_player.get());
    }
    m_state.phase = EngineState::Phase::Stopped;
    m_state.picture = false;
    publish();
    emit failed(description);
}

void VlcEngine::onVlcLog(void *data, int level, const libvlc_log_t *context, const char *format, va_list args)
{
    auto *engine = static_cast<VlcEngine *>(data);
    // Everything libVLC says, for a bug report: QT_LOGGING_RULES=lumbrel.engine.libvlc.debug=true.
    if (lcLibvlc().isDebugEnabled()) {
        va_list copy;
        va_copy(copy, args);
        char text[512];
        std::vsnprintf(text, sizeof text, format, copy);
        va_end(copy);
        const char *module = nullptr;
        const char *file = nullptr;
        unsigned line = 0;
        libvlc_log_get_context(context, &module, &file, &line);
        qCDebug(lcLibvlc, "%s: %s", module ? module : "?", text);
    }
    if (level < LIBVLC_WARNING) {
        // Which output shows the picture: told once each time one opens.
        if (std::strcmp(format, kModuleInUse) == 0) {
            char text[256];
            std::vsnprintf(text, sizeof text, format, args);
            const QString line = QString::fromUtf8(text);
            if (line.startsWith(QLatin1String(kVideoOutputInUse))) {
                const QString module = line.section(QLatin1Char('"'), 1, 1);
                QMetaObject::invokeMethod(engine, [engine, module] { engine->handleVideoOutput(module); },
                                          Qt::QueuedConnection);
            }
        }
        return;
    }
    const char *module = nullptr;
    const char *file = nullptr;
    unsigned line = 0;
    libvlc_log_get_context(context, &module, &file, &line);
    // Only the disc modules' warnings and anyone's errors say why a disc fails.
    if (level < LIBVLC_ERROR && !isDiscModule(module))
        return;
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    if (level < LIBVLC_ERROR && std::strcmp(text, kRefusedJump) == 0) {
        QMetaObject::invokeMethod(engine, [engine] { engine->handleRefusedJump(); }, Qt::QueuedConnection);
        return;
    }
    std::lock_guard lock(engine->m_detailMutex);
    engine->m_lastDetail = QString::fromUtf8(text).trimmed();
}

void VlcEngine::expectRefusal(EngineProtocol::Refusal refusal)
{
    m_refusal = refusal;
    m_refusalClock.start();
}

void VlcEngine::handleRefusedJump()
{
    // The disc would not go where the last command asked: tell the user, and
    // play on where it is.
    if (!m_refusal || !m_refusalClock.isValid() || m_refusalClock.elapsed() > kRefusalWindowMs)
        return;
    if (std::exchange(m_rootMenuByTitle, false) && m_state.disc) {
        // The root menu, refused in the manager's menus: by way of the title
        // set's first title, whose change calls it once the set is entered.
        if (const int title = DiscNavigation::titleEnteringSet(*m_state.disc, m_menusOfTitleSet)) {
            m_rootMenuPending = true;
            m_refusalClock.start();
            libvlc_media_player_set_title(m_player.get(), title);
            return;
        }
    }
    const EngineProtocol::Refusal refusal = *std::exchange(m_refusal, std::nullopt);
    m_titleMenuPending = false;
    m_rootMenuPending = false;
    emit refused(refusal);
}

void VlcEngine::onDialogError(void *data, const char * /*title*/, const char *text)
{
    auto *engine = static_cast<VlcEngine *>(data);
    std::lock_guard lock(engine->m_detailMutex);
    if (engine->m_lastDetail.isEmpty() && text)
        engine->m_lastDetail = QString::fromUtf8(text).trimmed();
}

QString VlcEngine::lastEngineDetail()
{
    std::lock_guard lock(m_detailMutex);
    return m_lastDetail;
}

void VlcEngine::clearEngineDetail()
{
    std::lock_guard lock(m_detailMutex);
    m_lastDetail.clear();
}
