#include "engine/VlcEngine.h"

#include "engine/DesktopOptions.h"
#include "engine/DiscChoice.h"
#include "protocol/DiscLocator.h"
#include "engine/DiscNavigation.h"
#include "engine/DiscRegisters.h"
#include "engine/DvdAddress.h"
#include "engine/EngineLog.h"
#include "engine/FailureText.h"
#include "engine/LandingClock.h"
#include "engine/LibvlcLogReader.h"
#include "engine/LibvlcOptions.h"
#include "engine/ManagerMenuTitle.h"
#include "engine/PhaseMachine.h"
#include "engine/PictureTime.h"
#include "engine/PlayerEvents.h"
#include "engine/ReadRecovery.h"
#include "engine/TitleChainDrain.h"
#include "engine/TrickPlay.h"
#include "protocol/TimeCode.h"

#include <QProcessEnvironment>
#include <QScopeGuard>

#include <algorithm>


using Phase = EngineState::Phase;

QStringList VlcEngine::baseArguments()
{
    return LibvlcOptions::base();
}

VlcEngine::VlcEngine(QStringList arguments, QObject *parent)
    : QObject(parent),
      m_arguments(baseArguments() + DesktopOptions::engineArguments(QProcessEnvironment::systemEnvironment())
                  + arguments),
      m_tracks(DesktopOptions::userLanguage(QProcessEnvironment::systemEnvironment())),
      m_log(new LibvlcLogReader(this)),
      m_events(new PlayerEvents(this)),
      m_time(new PictureTime(this)),
      m_trick(new TrickPlay(*m_time, this)),
      m_phases(new PhaseMachine(m_state, {}, ProcessorWait::soFarMs, this))
{
    qRegisterMetaType<EngineState>();

    connect(m_log, &LibvlcLogReader::videoOutputInUse, this, &VlcEngine::handleVideoOutput);
    connect(m_log, &LibvlcLogReader::jumpRefused, this, &VlcEngine::handleRefusedJump);

    connect(m_events, &PlayerEvents::timeChanged, this, &VlcEngine::handleTime);
    connect(m_events, &PlayerEvents::titleChanged, this, &VlcEngine::handleTitleChanged);
    connect(m_events, &PlayerEvents::chapterChanged, this, &VlcEngine::handleChapterChanged);
    connect(m_events, &PlayerEvents::phaseChanged, this, &VlcEngine::handlePhase);
    connect(m_events, &PlayerEvents::flushed, m_time, &PictureTime::flush);
    connect(m_events, &PlayerEvents::buffered, m_time, &PictureTime::buffered);
    connect(m_events, &PlayerEvents::encounteredError, this, &VlcEngine::handleError);
    connect(m_events, &PlayerEvents::audioSelected, this, &VlcEngine::handleAudioSelected);
    connect(m_events, &PlayerEvents::subtitlesAdded, this, &VlcEngine::chooseSubtitles);
    connect(m_events, &PlayerEvents::videoOutputsChanged, this, &VlcEngine::handleVideoOutputs);

    connect(m_time, &PictureTime::reported, this, &VlcEngine::reportTime);
    connect(m_trick, &TrickPlay::reachedStart, this, &VlcEngine::rewindReachedStart);
    connect(m_trick, &TrickPlay::heldStill, m_phases, &PhaseMachine::heldStill);
    connect(m_phases, &PhaseMachine::noPicture, this, [this] { fail(FailureText::nothingShown()); });
    m_phases->setReaderSkipping(ReadRecovery::skipping);
}

VlcEngine::~VlcEngine()
{
    shutdown();
}

void VlcEngine::initialise()
{
    if (m_instance)
        return;
    const VideoOutputChoice::Choice output = LibvlcOptions::videoOutput();
    m_instance = LibvlcOptions::newInstance(m_arguments + VideoOutputChoice::libvlcOptions(output.output));
    if (!m_instance)
        return;
    m_mediaOptions = VideoOutputChoice::mediaOptions(output.output);
    m_log->start(m_instance.get());
    qCDebug(lcEngine, "title info in the manager's menus: %s",
            ManagerMenuTitle::answered() ? "the engine's" : "libdvdnav's alone, without menu highlights there");
    qCDebug(lcEngine, "unreadable stretches of a title: %s",
            ReadRecovery::answered() ? "passed over" : "the end of playback");
    // On libVLC's reading thread: handed over to this one.
    ReadRecovery::setListener({
        .stopped =
            [this](qint64 readThroughMs) {
                QMetaObject::invokeMethod(this, [this, readThroughMs] { m_time->readerStopped(readThroughMs); },
                                          Qt::QueuedConnection);
            },
        .skipped =
            [this](qint64 skippedMs, qint64 landingMs) {
                QMetaObject::invokeMethod(
                    this,
                    [this, skippedMs, landingMs] {
                        m_time->readerLanded(landingMs);
                        emit skipped(skippedMs);
                    },
                    Qt::QueuedConnection);
            },
    });

    m_player.reset(libvlc_media_player_new(m_instance.get()));
    if (!m_player)
        return;
    // Keys come from the window, which turns them into menu navigation; the
    // mouse goes to libVLC, which handles hover and clicks on menu buttons.
    libvlc_video_set_key_input(m_player.get(), 0);
    libvlc_video_set_mouse_input(m_player.get(), 1);
    if (m_window != 0)
        libvlc_media_player_set_xwindow(m_player.get(), m_window);
    m_events->attach(m_player.get());
    m_trick->setPlayer(m_player.get());
    m_tracks.setPlayer(m_player.get());
    m_time->start(m_window, output.output == VideoOutputChoice::Output::X11);
}

void VlcEngine::shutdown()
{
    m_trick->setPlayer(nullptr);
    m_tracks.setPlayer(nullptr);
    m_time->stopReports();
    m_phases->stopWatchdog();
    if (m_player) {
        m_events->detach();
        stopPlayer();
    }
    m_player.reset();
    m_media.reset();
    ReadRecovery::setListener({});
    m_log->stop();
    m_instance.reset();
}

void VlcEngine::setVideoWindow(quint32 window)
{
    m_window = window;
    if (m_player)
        libvlc_media_player_set_xwindow(m_player.get(), window);
    m_time->setWindow(window);
}

void VlcEngine::open(const QString &requestedPath, const StreamChoice &streams)
{
    m_streams = streams;
    m_tracks.setChoice(streams);
    // The disc's program sets its registers the same way each time it
    // starts: they are compared across Stop and Play, not across discs.
    m_registers.reset();
    m_resume.cancel();
    endRewind();
    m_phases->discOpened();
    // A new disc, with the sound as it was.
    EngineState opened;
    opened.volume = m_state.volume;
    opened.muted = m_state.muted;
    opened.soundRequest = m_state.soundRequest;
    m_state = opened;
    m_disc.reset();
    m_state.phase = Phase::Opening;
    publish();
    if (!m_player) {
        m_state.phase = Phase::Stopped;
        publish();
        emit unavailable();
        return;
    }

    // The disc named by the user, or the first one this machine holds.
    DiscChoice::Choice chosen = DiscChoice::choose(requestedPath, [] { return DiscLocator().candidates(); });
    if (!chosen.info)
        return fail(chosen.failure);
    m_disc = std::make_shared<const DiscFacts>(std::move(*chosen.info));
    m_state.disc = m_disc;
    // Where the disc starts, as far as its navigation data tells.
    m_state.wide = m_disc->isWide(m_state.title, 0);
    m_time->setFramesPerSecond(m_disc->framesPerSecond(m_disc->titles.first().titleSet));
    m_discPath = chosen.path;
    startMedia(false);
}

void VlcEngine::startMedia(bool atTitleMenu)
{
    // Whatever the disc played before still had to say is of no interest now.
    m_trick->dropSeek();
    stopPlayer();
    m_events->newMedia();
    m_time->mediaStarting();
    m_menus.mediaStarting();
    m_log->clearDetail();
    m_phases->mediaStarting();
    m_media.reset(libvlc_media_new_location(m_instance.get(), DvdAddress::engineAddress(m_discPath).constData()));
    if (!m_media)
        return fail(FailureText::unreadable(m_discPath));
    // Straight into the title menu: what libVLC's DVD module does as it
    // opens a disc when asked to start in the menu.
    if (atTitleMenu)
        libvlc_media_add_option(m_media.get(), ":dvdnav-menu");
    for (const QString &option : m_mediaOptions)
        libvlc_media_add_option(m_media.get(), option.toLatin1().constData());
    libvlc_media_player_set_media(m_player.get(), m_media.get());
    libvlc_media_player_set_rate(m_player.get(), 1.0f);
    if (libvlc_media_player_play(m_player.get()) != 0)
        return fail(FailureText::unreadable(m_log->lastDetail()));
    m_phases->watchForPicture();
    publish();
}

void VlcEngine::resume()
{
    if (!m_player)
        return;
    playOn();
    publish();
}

void VlcEngine::playOn()
{
    playAt(1.0);
    if (m_state.phase == Phase::Paused)
        libvlc_media_player_set_pause(m_player.get(), 0);
}

void VlcEngine::pause()
{
    if (!m_player)
        return;
    if (m_state.rewinding) {
        // libVLC holds still already, on the last step's picture.
        endRewind(true);
        m_state.phase = Phase::Paused;
        publish();
        return;
    }
    // libVLC is held still for a jump already: it stays so where it lands.
    if (m_trick->pauseAfterSeek()) {
        m_state.phase = Phase::Paused;
        publish();
        return;
    }
    libvlc_media_player_set_pause(m_player.get(), 1);
}

void VlcEngine::stop()
{
    if (!m_player)
        return;
    m_resume.cancel();
    endPlay();
    m_phases->stopAsked();
    m_menus.cancel();
    stopPlayer();
    m_state.phase = Phase::Stopped;
    publish();
}

void VlcEngine::stopPlayer()
{
    // libVLC's stop waits for its reading thread, which may be waiting for
    // this one at a change of title (TitleChainDrain).
    TitleChainDrain::titleHandled();
    libvlc_media_player_stop(m_player.get());
}

void VlcEngine::playForwards(double speed)
{
    if (!m_player)
        return;
    if (m_state.phase == Phase::Paused)
        libvlc_media_player_set_pause(m_player.get(), 0);
    playAt(speed);
    publish();
}

void VlcEngine::playBackwards(double speed)
{
    if (!m_player)
        return;
    if (m_trick->rewind(speed, m_state.rewinding || m_state.phase == Phase::Paused))
        m_phases->heldStill();
    m_state.phase = Phase::Playing;
    m_state.rate = -speed;
    m_state.rewinding = true;
    publish();
}

void VlcEngine::rewindReachedStart()
{
    endRewind();
    publish();
}

void VlcEngine::playAt(double rate)
{
    endRewind();
    m_trick->playAt(rate);
    m_state.rate = rate;
}

void VlcEngine::endRewind(bool paused)
{
    if (!m_state.rewinding)
        return;
    m_trick->endRewind(paused);
    m_state.rewinding = false;
    m_state.rate = 1.0;
}

void VlcEngine::endPlay()
{
    endRewind();
    m_trick->dropSeek();
    m_time->stopClock();
    m_state.rate = 1.0;
    m_state.picture = false;
}

void VlcEngine::playChapter(int chapter)
{
    if (!m_player || !m_state.disc || !m_state.disc->hasChapter(m_state.title, chapter))
        return;
    m_resume.cancel();
    endRewind();
    m_menus.chapterAsked(PlaybackClock::wallNow());
    LandingClock::landingAsked();
    libvlc_media_player_set_chapter(m_player.get(), chapter);
}

void VlcEngine::showRootMenu()
{
    if (!m_player)
        return;
    m_resume.cancel();
    // A menu plays as it is called, also from a pause (a rewind ended by
    // Space is one): libVLC held still would not read the menu on, and where
    // the menu's pictures have another size than the title's, its new X11
    // output would stay unplaced and undrawn, black.
    playOn();
    carryOut(m_menus.rootMenu(m_state.title, m_state.titleSet, PlaybackClock::wallNow()));
}

void VlcEngine::showTitleMenu()
{
    if (!m_player || !m_state.disc)
        return;
    m_resume.cancel();
    playOn();
    carryOut(m_menus.titleMenu(*m_state.disc, m_state.title, PlaybackClock::wallNow()));
}

void VlcEngine::carryOut(const MenuJumps::Call &call)
{
    switch (call.kind) {
    case MenuJumps::Call::Kind::None:
        return;
    case MenuJumps::Call::Kind::Title:
        libvlc_media_player_set_title(m_player.get(), call.number);
        return;
    case MenuJumps::Call::Kind::Chapter:
        libvlc_media_player_set_chapter(m_player.get(), call.number);
        return;
    case MenuJumps::Call::Kind::ReopenAtTitleMenu:
        startMedia(true);
        return;
    }
}

void VlcEngine::seek(qint64 timeMs)
{
    if (!m_player || !m_state.inTitle())
        return;
    // Short of the very end: where libVLC lands there it plays what is left,
    // so that the title ends as it does by itself and the disc's own command
    // at its end runs.
    static constexpr qint64 kBeforeEndMs = 500;
    const qint64 lengthMs = m_disc ? m_disc->titleLengthMs(m_state.title) : -1;
    const qint64 target = lengthMs > 0 ? std::min(timeMs, std::max<qint64>(lengthMs - kBeforeEndMs, 0)) : timeMs;
    // Trick play ends with the jump; a pause stays.
    const bool paused = m_state.phase == Phase::Paused;
    const bool still = paused || m_state.rewinding;
    m_resume.cancel();
    endRewind(true);
    m_trick->seek(target, still, paused);
    m_state.rate = 1.0;
    publish();
}

void VlcEngine::navigate(MenuNavigation direction)
{
    if (!m_player)
        return;
    m_resume.cancel();
    static constexpr unsigned kActions[] = {libvlc_navigate_up, libvlc_navigate_down, libvlc_navigate_left,
                                            libvlc_navigate_right, libvlc_navigate_activate};
    libvlc_media_player_navigate(m_player.get(), kActions[static_cast<int>(direction)]);
}

void VlcEngine::playFrom(int title, qint64 ms)
{
    if (!m_player || !m_disc || !m_disc->title(title) || stoppedOrIdle())
        return;
    m_resume.ask(title, ms, m_disc->title(title)->angles > 1 ? ResumeJump::Seek::OnceItPlays : ResumeJump::Seek::AsItBegins);
    // Once the disc has begun, from where it is; else as it begins.
    if (m_state.title >= 0)
        carryOut(m_resume.titleBegan(m_state.title));
}

void VlcEngine::carryOut(const ResumeJump::Call &call)
{
    switch (call.kind) {
    case ResumeJump::Call::Kind::None:
        return;
    case ResumeJump::Call::Kind::Title:
        qCDebug(lcEngine, "resuming: title %d asked", call.title);
        libvlc_media_player_set_title(m_player.get(), call.title);
        return;
    case ResumeJump::Call::Kind::Time:
        qCDebug(lcEngine, "resuming: %lld ms into title %d asked", static_cast<long long>(call.ms), call.title);
        libvlc_media_player_set_time(m_player.get(), call.ms);
        return;
    }
}

void VlcEngine::setVolume(int volume, bool muted, quint32 request)
{
    // Told even when the sound stays as it was: the window waits for its
    // request's number.
    m_state.soundRequest = request;
    // Within 0 to kFullVolume: the protocol takes no other.
    if (volume != m_state.volume || muted != m_state.muted) {
        m_state.volume = volume;
        m_state.muted = muted;
        applyVolume();
    }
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

void VlcEngine::handleTime(int title, qint64 milliseconds, qint64 wall)
{
    // A time of the title before the last change is not this title's, nor
    // one of the reader's tries past a stretch it cannot read.
    if (title != m_state.title || ReadRecovery::skipping())
        return;
    m_time->sample(milliseconds, wall);
    carryOut(m_resume.timeTold(title));
}

void VlcEngine::restartChainedTitle()
{
    // From the start of the chapter the disc went into, with libVLC's clock
    // started afresh; a seek would land on a later video unit. The reader
    // noted the chapter as it went in; libVLC tells it only after the title.
    const std::optional<DiscRegisters::Place> place = DiscRegisters::place();
    // Its clock started at the chapter's first picture, as for a chapter
    // skip: the title goes on from that frame without standing on it.
    LandingClock::landingAsked();
    if (place && place->title == m_state.title && place->chapter > 1)
        libvlc_media_player_set_chapter(m_player.get(), place->chapter - 1);
    else
        libvlc_media_player_set_title(m_player.get(), m_state.title);
}

void VlcEngine::reportTime(const PlaybackClock::Report &report)
{
    m_phases->titleReported();
    // The chapter of the picture on the screen, told before its time.
    if (report.chapter != m_state.chapter) {
        m_state.chapter = report.chapter;
        publish();
    }
    emit timeReported({.timeCode = TimeCode::fromMilliseconds(report.ms, m_time->framesPerSecond()),
                       .title = m_state.title,
                       .chapter = report.chapter,
                       .shownMs = report.ms,
                       .jumped = report.jumped});
}

void VlcEngine::handleTitleChanged(int title)
{
    // libVLC's reader waits at a chained title's change until the engine has
    // asked what it asks of the new one (TitleChainDrain).
    const auto readOn = qScopeGuard([] { TitleChainDrain::titleHandled(); });
    if (stoppedOrIdle())
        return;
    const DiscFacts *disc = m_disc.get();
    const bool chained = disc && DiscNavigation::needsClockRestart(*disc, m_state.title, title);
    // libVLC repeats the title on seeks; only a real change ends a rewind
    // and starts the title's clock.
    const bool changed = title != m_state.title;
    if (changed) {
        endRewind();
        m_time->startTitle(disc, title);
        DiscRegisters::setOtherAngleCells(disc ? disc->otherAngleCells(title) : QList<OtherAngleCell>());
    }
    m_state.title = title;
    // Chained into by the disc: played again from its first frame at once,
    // before libVLC reads any of it with the clock of the title before (which
    // it takes for late, and makes its delay longer for good, by as much as
    // a title lasts). libVLC tells the change once it has shown all it held
    // of the title before (TitleChainDrain), and reads on only after this.
    if (chained)
        restartChainedTitle();
    // The window gives the picture its shape before its first frame: as the
    // title changes, its pictures are still on their way.
    if (disc)
        m_state.wide = disc->isWide(title, m_menus.menusOfTitleSet());
    if (title >= 1 && disc)
        m_state.titleSet = disc->titleSetOf(title);
    const MenuJumps::Call waiting = m_menus.titleBegan(title);
    if (title >= 1)
        followTheDiscsChoice();
    applyStreamChoice();
    noteRegisters();
    updateAudioLanguage();
    chooseSubtitles();
    updateStreams();
    carryOut(waiting);
    if (changed)
        carryOut(m_resume.titleBegan(title));
    publish();
}

void VlcEngine::handleChapterChanged(int chapter)
{
    if (stoppedOrIdle())
        return;
    m_time->setReaderChapter(chapter);
    // Once the title's time is told, its chapter is the picture's, which the
    // time reports bring.
    if (m_time->titleReported() && m_state.title >= 1)
        return;
    m_state.chapter = chapter;
    publish();
}

void VlcEngine::handlePhase(EngineState::Phase phase, qint64 wall)
{
    const PhaseMachine::Step step = m_phases->reported(phase);
    if (step.ended)
        endPlay();
    if (step.failure)
        return fail(*step.failure);
    if (step.stopAtEnd) {
        // libVLC keeps showing the last picture of a disc that has ended:
        // it goes, as the window takes the disc for stopped.
        stopPlayer();
    }
    if (!step.changes)
        return;
    // The picture holds while paused, and its time with it.
    if (phase == Phase::Paused)
        m_time->clock().pause(wall);
    else if (phase == Phase::Playing && m_state.phase == Phase::Paused)
        m_time->clock().resume(wall);
    m_time->schedule();
    if (phase == Phase::Playing)
        applyVolume();
    m_state.phase = phase;
    publish();
}

void VlcEngine::handleAudioSelected()
{
    applyVolume();
    if (stoppedOrIdle())
        return;
    m_tracks.chooseAudio(m_state);
    const bool languageChanged = updateAudioLanguage();
    if (languageChanged)
        chooseSubtitles();
    if (updateStreams() || languageChanged)
        publish();
}

void VlcEngine::chooseSubtitles()
{
    m_tracks.chooseSubtitles(m_state);
    if (updateStreams())
        publish();
}

void VlcEngine::chooseStreams(const StreamChoice &streams)
{
    m_streams = streams;
    m_tracks.setChoice(streams);
    if (stoppedOrIdle())
        return;
    applyStreamChoice();
    noteRegisters();
    updateAudioLanguage();
    chooseSubtitles();
    updateStreams();
    publish();
}

void VlcEngine::followTheDiscsChoice()
{
    const std::optional<DiscRegisters::Streams> now = DiscRegisters::streams();
    if (!m_registers || !now)
        return;
    StreamChoice kept = m_streams;
    if (now->audio != m_registers->audio)
        kept.audio.reset();
    if (now->angle != m_registers->angle)
        kept.angle.reset();
    if (kept == m_streams)
        return;
    m_streams = kept;
    m_tracks.setChoice(kept);
    emit discChoseStreams(kept);
}

void VlcEngine::noteRegisters()
{
    // In the menus the registers tell the menus' streams.
    if (m_state.title >= 1 && !stoppedOrIdle())
        m_registers = DiscRegisters::streams();
}

void VlcEngine::applyStreamChoice()
{
    if (m_state.title < 1 || stoppedOrIdle())
        return;
    m_tracks.chooseAudio(m_state);
    if (m_streams.angle) {
        const std::optional<DiscRegisters::Angles> angles = DiscRegisters::angles();
        if (angles && angles->current != *m_streams.angle && *m_streams.angle <= angles->count)
            DiscRegisters::setAngle(*m_streams.angle);
    }
}

bool VlcEngine::updateStreams()
{
    const bool inTitle = m_state.title >= 1 && !stoppedOrIdle();
    const int audio = inTitle ? m_tracks.audioStream() : -1;
    const int subtitle = inTitle ? m_tracks.subtitleStream() : -1;
    const std::optional<DiscRegisters::Angles> angles = inTitle ? DiscRegisters::angles() : std::nullopt;
    const int angle = angles ? angles->current : 0;
    if (audio == m_state.audioStream && subtitle == m_state.subtitleStream && angle == m_state.angle)
        return false;
    m_state.audioStream = audio;
    m_state.subtitleStream = subtitle;
    m_state.angle = angle;
    return true;
}

bool VlcEngine::updateAudioLanguage()
{
    const QString language = m_tracks.audioLanguage(m_state);
    if (language == m_state.audioLanguage)
        return false;
    m_state.audioLanguage = language;
    return true;
}

void VlcEngine::handleError()
{
    if (const std::optional<QString> failure = m_phases->errorFailure(m_log->lastDetail()))
        fail(*failure);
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
    if (stoppedOrIdle())
        return;
    const bool picture = count > 0;
    if (picture)
        m_phases->pictureShown();
    if (picture == m_state.picture)
        return;
    m_state.picture = picture;
    publish();
}

void VlcEngine::handleRefusedJump()
{
    const MenuJumps::Answer answer = m_menus.refused(m_state.disc.get(), PlaybackClock::wallNow());
    carryOut(answer.retry);
    if (answer.told)
        emit refused(*answer.told);
}

bool VlcEngine::stoppedOrIdle() const
{
    return m_state.phase == Phase::Stopped || m_state.phase == Phase::Idle;
}

void VlcEngine::publish()
{
    emit stateChanged(m_state);
}

void VlcEngine::fail(const QString &description)
{
    m_resume.cancel();
    endPlay();
    // A failed disc is stopped for real, so that nothing plays on while the
    // window believes it stopped.
    m_phases->failing();
    if (m_player) {
        m_menus.cancel();
        stopPlayer();
    }
    m_state.phase = Phase::Stopped;
    publish();
    emit failed(description);
}
