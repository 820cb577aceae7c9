#include "session/DiscSession.h"

#include "client/EngineHost.h"
#include "session/CommandText.h"
#include "session/DriveEjector.h"
#include "session/DvdError.h"
#include "session/DvdMenuId.h"
#include "protocol/TimeCode.h"
#include "session/StateStore.h"
#include "session/StreamWords.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

using Phase = EngineState::Phase;

const DiscDrive *driveAt(const DiscDrives &drives, const QString &device)
{
    const auto found = std::find_if(drives.cbegin(), drives.cend(), [&](const DiscDrive &drive) { return drive.device == device; });
    return found == drives.cend() ? nullptr : &*found;
}

} // namespace

DiscSession::DiscSession(EngineHost &host, QString discPath, DiscLocator locator, QObject *parent)
    : QObject(parent),
      m_host(host),
      m_discPath(std::move(discPath)),
      m_locator(std::move(locator)),
      m_takesInsertedDisc(m_discPath.isEmpty())
{
    qRegisterMetaType<EngineState>();
    connect(&m_host, &EngineHost::stateChanged, this, &DiscSession::onEngineState);
    connect(&m_host, &EngineHost::timeReported, this, &DiscSession::onTimeReported);
    connect(&m_host, &EngineHost::failed, this, &DiscSession::onFailed);
    connect(&m_host, &EngineHost::refused, this, &DiscSession::onRefused);
    // The disc's menus may choose over the viewer, as the disc was made.
    connect(&m_host, &EngineHost::discChoseStreams, this, [this](const StreamChoice &streams) { m_streams = streams; });
    connect(&m_host, &EngineHost::unavailable, this, &DiscSession::onUnavailable);
    connect(&m_host, &EngineHost::skipped, this,
            [this](qint64 skippedMs) { emit noticed(CommandText::unreadableSkipped(skippedMs)); });
    // Before anyone else hears of the change: they read the clock.
    connect(this, &DiscSession::stateChanged, this, &DiscSession::runPictureClockOn);
    m_keepPlaceTimer.setInterval(kKeepPlaceIntervalMs);
    connect(&m_keepPlaceTimer, &QTimer::timeout, this, &DiscSession::keepPlace);
}

void DiscSession::setStateStore(StateStore *store)
{
    m_store = store;
}

void DiscSession::keepPlace()
{
    if (m_resumingTo && m_resumingSince.elapsed() >= kResumeGivenUpMs)
        m_resumingTo.reset();
    const QString discId = m_state.disc ? m_state.disc->discId : QString();
    if (!m_store || discId.isEmpty() || !m_state.inTitle() || !m_lastTime || m_resumingTo)
        return;
    DiscPlace place = m_store->place(discId).value_or(DiscPlace{});
    place.discId = discId;
    place.title = m_state.title;
    place.timeMs = pictureMs();
    place.streams = m_streams;
    place.lastPlayed = QDateTime::currentDateTimeUtc();
    m_store->keepPlace(place);
}

void DiscSession::forgetPlace()
{
    m_resumingTo.reset();
    if (!m_store)
        return;
    // The disc open, or stopped with its facts; else the next to open.
    if (!m_state.disc || m_state.disc->discId.isEmpty())
        m_forgetNextPlace = true;
    else
        m_store->forgetPlace(m_state.disc->discId);
}

void DiscSession::discOpened(const DiscInfo &disc)
{
    m_resumingTo.reset();
    if (!m_store || disc.discId.isEmpty())
        return;
    if (std::exchange(m_forgetNextPlace, false)) {
        m_store->forgetPlace(disc.discId);
        return;
    }
    const std::optional<DiscPlace> place = m_store->place(disc.discId);
    if (!place || !disc.title(place->title))
        return;
    const qint64 lengthMs = disc.titleLengthMs(place->title);
    if (lengthMs > 0 && place->timeMs >= lengthMs)
        return;
    m_resumingTo = place;
    m_resumingSince.start();
    // The streams chosen then, where none has been chosen in this run since.
    StreamChoice streams = m_streams;
    streams.audio = streams.audio ? streams.audio : place->streams.audio;
    streams.subtitle = streams.subtitle ? streams.subtitle : place->streams.subtitle;
    streams.angle = streams.angle ? streams.angle : place->streams.angle;
    if (streams != m_streams) {
        m_streams = streams;
        m_host.chooseStreams(m_streams);
    }
    m_host.playFrom(place->title, place->timeMs);
}

DiscSession::~DiscSession()
{
    disconnect(&m_host, nullptr, this, nullptr);
}

bool DiscSession::knowsNoDisc() const
{
    if (m_state.hasDisc() || m_state.phase == Phase::Opening)
        return false;
    if (!m_drivesKnown)
        return m_locator.knowsNoDisc(m_discPath);
    DiscLocator::KnownDrives known;
    for (const DiscDrive &drive : m_drives) {
        known.devices.append(drive.device);
        if (drive.holdsVideo)
            known.withDisc.append(drive.device);
    }
    return m_locator.knowsNoDisc(m_discDrive.isEmpty() ? m_discPath : m_discDrive, known);
}

QString DiscSession::driveNamed(const QString &path) const
{
    if (path.isEmpty())
        return {};
    for (const DiscDrive &drive : m_drives) {
        if (drive.device == path)
            return drive.device;
        for (const QString &other : drive.paths)
            if (path == other || path.startsWith(other + QLatin1Char('/')))
                return drive.device;
    }
    return {};
}

void DiscSession::setDrives(const DiscDrives &drives)
{
    const DiscDrives before = std::exchange(m_drives, drives);
    // The discs in the drives when the watch starts are where they were: the
    // engine finds them when Play asks.
    // Kept once known: a disc named by its mount point is unmounted before it goes.
    if (const QString drive = driveNamed(m_discPath); !drive.isEmpty())
        m_discDrive = drive;
    if (!std::exchange(m_drivesKnown, true))
        return emit drivesChanged();
    for (const DiscDrive &was : before) {
        const DiscDrive *now = driveAt(drives, was.device);
        if (was.holdsDisc && (!now || !now->holdsDisc) && !m_discDrive.isEmpty() && m_discDrive == was.device)
            loseDisc();
    }
    for (const DiscDrive &now : drives) {
        const DiscDrive *was = driveAt(before, now.device);
        if (!now.holdsVideo || (was && was->holdsVideo))
            continue;
        const bool playing = m_state.hasDisc() || m_state.phase == Phase::Opening;
        if ((m_takesInsertedDisc || now.device == m_discDrive) && !playing)
            takeDisc(now.device, now.discName);
    }
    emit drivesChanged();
}

void DiscSession::takeDisc(const QString &device, const QString &name)
{
    m_discPath = device;
    m_discDrive = device;
    m_waitingDiscName = name;
    m_takesInsertedDisc = true;
    m_factsOfGoneDisc = true;
    m_state.disc.reset();
    emit stateChanged();
    emit noticed(CommandText::discInserted(name));
}

void DiscSession::loseDisc()
{
    // Whatever still reads from the drive has nothing to read any more. (A
    // stop while stopped would forget where the disc was left.)
    if (m_state.phase != Phase::Idle && m_state.phase != Phase::Stopped)
        stop();
    m_discPath.clear();
    m_discDrive.clear();
    m_waitingDiscName.clear();
    m_takesInsertedDisc = true;
    m_factsOfGoneDisc = true;
    m_state.disc.reset();
    m_lastTime.reset();
    emit stateChanged();
}

QString DiscSession::driveToPlay() const
{
    for (const DiscDrive &drive : m_drives)
        if (drive.holdsVideo)
            return drive.device;
    return {};
}

QString DiscSession::driveOfDisc() const
{
    if (!m_discDrive.isEmpty())
        return m_discDrive;
    if (m_discPath.startsWith(QLatin1String("/dev/")))
        return m_discPath;
    if (!m_discPath.isEmpty())
        return {};
    for (const DiscDrive &drive : m_drives)
        if (drive.holdsDisc)
            return drive.device;
    return {};
}

void DiscSession::eject()
{
    require(Command::Eject);
    // One eject at a time: the last still waits for the engine to stop.
    if (m_ejectAfterStop)
        return;
    const QString device = driveOfDisc();
    m_ejectAfterStop = device;
    // The drive keeps its door locked while the engine reads from it.
    const bool playsFromIt = m_state.phase == Phase::Playing || m_state.phase == Phase::Paused || m_state.phase == Phase::Opening;
    const bool fromThatDrive = !device.isEmpty() && (device == m_discPath || device == m_discDrive);
    if (playsFromIt && (m_discPath.isEmpty() || fromThatDrive)) {
        stop();
        return;
    }
    ejectNow();
}

void DiscSession::ejectNow()
{
    if (!m_ejectAfterStop || !m_ejector)
        return;
    const QString device = *std::exchange(m_ejectAfterStop, std::nullopt);
    m_ejector->eject(device, [self = QPointer<DiscSession>(this)](const std::optional<QString> &refusal) {
        if (!self)
            return;
        if (refusal)
            self->tell(*refusal);
        else
            emit self->noticed(CommandText::discEjected());
    });
}

std::optional<QString> DiscSession::refusal(Command command) const
{
    const bool disc = m_state.hasDisc();
    switch (command) {
    case Command::Play:
    case Command::Stop:
        return std::nullopt;
    case Command::Eject:
        if (!m_ejector || (m_drivesKnown && m_drives.isEmpty()))
            return CommandText::noDrive();
        return std::nullopt;
    case Command::Pause:
        if (m_state.phase == Phase::Paused || m_state.phase == Phase::Playing || m_state.phase == Phase::Opening)
            return std::nullopt;
        return CommandText::notPlaying();
    case Command::NextChapter:
        if (!disc)
            return CommandText::notPlaying();
        if (!m_state.inTitle())
            return CommandText::chapterInMenu();
        if (m_state.disc && !m_state.disc->hasChapter(m_state.title, chapterFrom() + 1))
            return CommandText::lastChapter();
        return std::nullopt;
    case Command::PreviousChapter:
        if (!disc)
            return CommandText::notPlaying();
        if (!m_state.inTitle())
            return CommandText::chapterInMenu();
        return std::nullopt;
    case Command::FastForward:
    case Command::Rewind:
        if (!disc)
            return CommandText::notPlaying();
        if (!m_state.inTitle())
            return CommandText::speedInMenu();
        return std::nullopt;
    case Command::Jump:
        if (!disc)
            return CommandText::notPlaying();
        if (!m_state.inTitle())
            return CommandText::jumpInMenu();
        if (jumpUnderWay())
            return CommandText::jumpUnderWay();
        if (m_state.rewinding || m_state.rate > 1.0)
            return CommandText::jumpInTrickPlay();
        return std::nullopt;
    case Command::RootMenu:
        if (!disc)
            return CommandText::notPlaying();
        if (!m_state.disc || !m_state.disc->titleSetHasRootMenu(menuTitleSet()))
            return CommandText::noRootMenu();
        return std::nullopt;
    case Command::TitleMenu:
        if (!disc)
            return CommandText::notPlaying();
        // From any title: where its title set has no menus, the engine finds
        // another way to the disc's title menu.
        if (!m_state.disc || !m_state.disc->hasTitleMenu)
            return CommandText::noTitleMenu();
        return std::nullopt;
    }
    return std::nullopt;
}

void DiscSession::require(Command command) const
{
    if (const std::optional<QString> why = refusal(command))
        throw DvdError(*why);
}

int DiscSession::menuTitleSet() const
{
    // The root menu belongs to the title set in use; before any title has
    // played, that is the first.
    if (m_state.inTitle() && m_state.disc)
        return m_state.disc->titleSetOf(m_state.title);
    return std::max(m_state.titleSet, 1);
}

void DiscSession::prepare()
{
    m_host.prepare();
}

void DiscSession::setVideoWindow(quint32 window)
{
    m_host.setVideoWindow(window);
}

void DiscSession::play()
{
    switch (m_state.phase) {
    case Phase::Idle:
    case Phase::Stopped:
        m_state.phase = Phase::Opening;
        m_waitingDiscName.clear();
        m_factsOfGoneDisc = false;
        // The drive played by default is named, so that only its disc's
        // going stops it.
        if (m_discPath.isEmpty())
            m_discDrive = driveToPlay();
        m_host.open(m_discPath.isEmpty() ? m_discDrive : m_discPath, m_streams);
        break;
    case Phase::Opening:
        break;
    case Phase::Playing:
    case Phase::Paused:
        m_host.resume();
        break;
    }
}

void DiscSession::openDisc(const QString &path)
{
    m_discPath = path;
    m_discDrive = driveNamed(path);
    // Another disc, with streams of its own.
    m_streams = {};
    if (m_state.phase == Phase::Idle || m_state.phase == Phase::Stopped)
        return;
    m_state.phase = Phase::Opening;
    m_waitingDiscName.clear();
    m_factsOfGoneDisc = false;
    m_host.open(m_discPath);
}

void DiscSession::pause()
{
    require(Command::Pause);
    if (m_state.phase != Phase::Paused)
        m_host.pause();
}

void DiscSession::stop()
{
    // Stop while stopped: the next Play starts the disc afresh.
    if (m_state.phase == Phase::Idle || m_state.phase == Phase::Stopped)
        return forgetPlace();
    keepPlace();
    m_resumingTo.reset();
    // Told as the engine reports it stopped: the picture goes once libVLC
    // has ended drawing.
    m_state.phase = Phase::Stopped;
    m_host.stop();
}

void DiscSession::playForwards(double speed)
{
    if (!EngineProtocol::isValidSpeed(speed))
        throw DvdError(CommandText::badSpeed());
    require(Command::FastForward);
    resumeOverruled();
    m_host.playForwards(speed);
}

void DiscSession::playBackwards(double speed)
{
    if (!EngineProtocol::isValidSpeed(speed))
        throw DvdError(CommandText::badSpeed());
    require(Command::Rewind);
    resumeOverruled();
    m_host.playBackwards(speed);
}

void DiscSession::showMenu(qint32 menuId)
{
    if (menuId == static_cast<qint32>(DvdMenuId::Root)) {
        require(Command::RootMenu);
        resumeOverruled();
        m_host.showRootMenu();
    } else if (menuId == static_cast<qint32>(DvdMenuId::Title)) {
        require(Command::TitleMenu);
        resumeOverruled();
        m_host.showTitleMenu();
    } else {
        throw DvdError(CommandText::unknownMenu(menuId));
    }
}

int DiscSession::chapterFrom() const
{
    // A chapter asked for shows only once libVLC has the jump's picture, some
    // half a second later: a second press in between counts from it, as the
    // viewer means it.
    if (m_chapterAsked && m_chapterAskedClock.isValid() && m_chapterAskedClock.elapsed() < kChapterAskedMs)
        return *m_chapterAsked;
    return m_state.chapter;
}

void DiscSession::askChapter(int chapter)
{
    resumeOverruled();
    m_chapterAsked = chapter;
    m_chapterAskedClock.start();
    m_host.playChapter(chapter);
}

void DiscSession::nextChapter()
{
    require(Command::NextChapter);
    askChapter(chapterFrom() + 1);
}

void DiscSession::previousChapter()
{
    require(Command::PreviousChapter);
    // The chapter before the one shown; on the first, its own start.
    askChapter(std::max(chapterFrom() - 1, 0));
}

qint32 DiscSession::currentChapter() const
{
    if (!m_state.hasDisc())
        throw DvdError(CommandText::notPlaying());
    if (!m_state.inTitle() || m_state.chapter < 0)
        throw DvdError(CommandText::noChapterInMenu());
    return m_state.chapter + 1;
}

bool DiscSession::navigate(MenuNavigation direction)
{
    if (!m_state.inMenu())
        return false;
    resumeOverruled();
    m_host.navigate(direction);
    return true;
}

bool DiscSession::jumpUnderWay() const
{
    return m_jumpAsked && m_jumpAskedClock.isValid() && m_jumpAskedClock.elapsed() < kJumpAskedMs;
}

void DiscSession::jumpBy(qint64 deltaMs)
{
    jumpTo(pictureMs() + deltaMs);
}

void DiscSession::jumpTo(qint64 ms)
{
    if (const std::optional<QString> why = refusal(Command::Jump)) {
        emit noticed(*why);
        return;
    }
    const qint64 lengthMs = m_state.disc ? m_state.disc->titleLengthMs(m_state.title) : -1;
    ms = std::max<qint64>(ms, 0);
    if (lengthMs > 0)
        ms = std::min(ms, lengthMs);
    resumeOverruled();
    m_jumpAsked = true;
    m_jumpAskedClock.start();
    m_host.seek(ms);
    const QString words = TimeCode::clockText(ms);
    emit jumpAsked(lengthMs > 0 ? words + QStringLiteral(" / ") + TimeCode::clockText(lengthMs) : words);
}

void DiscSession::nextStream(Stream stream)
{
    emit noticed(chooseNext(stream));
}

QString DiscSession::chooseNext(Stream stream)
{
    if (!m_state.hasDisc())
        return CommandText::notPlaying();
    const DiscInfo::TitleSet *set = m_state.disc ? m_state.disc->titleSet(m_state.titleSet) : nullptr;
    const DiscInfo::Title *title = m_state.disc ? m_state.disc->title(m_state.title) : nullptr;
    if (!m_state.inTitle() || !set || !title)
        return CommandText::notInTitle();
    StreamChoice next = m_streams;
    QString words;
    switch (stream) {
    case Stream::Audio: {
        const int count = static_cast<int>(set->audioLanguages.size());
        if (count == 0)
            return StreamWords::noAudio();
        // From the viewer's last choice, else from what the disc plays.
        const int from = m_streams.audio.value_or(m_state.audioStream);
        next.audio = from < 0 ? 0 : (from + 1) % count;
        words = StreamWords::audio(*set, *next.audio);
        break;
    }
    case Stream::Subtitles: {
        const int count = static_cast<int>(set->subtitleLanguages.size());
        if (count == 0)
            return StreamWords::noSubtitles();
        const int from = m_streams.subtitle.value_or(m_state.subtitleStream);
        next.subtitle = from + 1 < count ? std::max(from + 1, 0) : StreamChoice::kSubtitlesOff;
        words = StreamWords::subtitles(*set, *next.subtitle);
        break;
    }
    case Stream::Angle: {
        if (title->angles < 2)
            return StreamWords::noAngles();
        const int from = m_streams.angle.value_or(std::max(m_state.angle, 1));
        next.angle = from % title->angles + 1;
        words = StreamWords::angle(*next.angle, title->angles);
        break;
    }
    }
    setStreamChoice(next);
    return words;
}

void DiscSession::setStreamChoice(const StreamChoice &streams)
{
    m_streams = streams;
    if (m_state.hasDisc())
        m_host.chooseStreams(m_streams);
}

void DiscSession::setVolume(int volume)
{
    askSound(std::clamp(volume, 0, EngineState::kFullVolume), false);
}

void DiscSession::changeVolume(int steps)
{
    setVolume(m_state.volume + steps * kVolumeStep);
}

void DiscSession::setMuted(bool muted)
{
    askSound(m_state.volume, muted);
}

void DiscSession::askSound(int volume, bool muted)
{
    if (volume != m_state.volume || muted != m_state.muted) {
        m_state.volume = volume;
        m_state.muted = muted;
        m_state.soundRequest = ++m_soundRequest;
        m_host.setVolume(volume, muted, m_soundRequest);
        emit stateChanged();
        emit volumeChanged();
    }
    emit soundAsked();
}

void DiscSession::onEngineState(const EngineState &state)
{
    // A stop asked for here holds until the engine has carried it out.
    if (m_state.phase == Phase::Stopped && state.phase != Phase::Stopped && state.phase != Phase::Opening)
        return;
    // A title left at its end by the disc itself is played to its end: the
    // next Play starts afresh.
    const bool titleLeft = m_state.inTitle() && (!state.inTitle() || state.title != m_state.title);
    if (titleLeft && m_lastTime && m_state.disc) {
        const qint64 lengthMs = m_state.disc->titleLengthMs(m_state.title);
        if (lengthMs > 0 && pictureMs() >= lengthMs - kTitleEndMs)
            forgetPlace();
    }
    // A time told of another title, or of a disc that has stopped, is no one's now.
    if (!state.inTitle() || state.title != m_state.title)
        m_lastTime.reset();
    // The chapter asked for is there, or the disc has gone elsewhere.
    if (state.title != m_state.title || state.chapter == m_chapterAsked || !state.inTitle())
        m_chapterAsked.reset();
    if (state.title != m_state.title || !state.inTitle())
        m_jumpAsked = false;
    EngineState next = state;
    if (m_factsOfGoneDisc)
        next.disc.reset();
    // The sound of a state that answers an earlier request than the last is
    // not the sound any more, whatever it is: the same volume may have been
    // asked before. Once the last is carried out the engine's word holds.
    if (state.soundRequest < m_soundRequest) {
        next.volume = m_state.volume;
        next.muted = m_state.muted;
        next.soundRequest = m_state.soundRequest;
    }
    const bool soundChanged = next.volume != m_state.volume || next.muted != m_state.muted;
    const bool discCame = next.disc && next.disc != m_state.disc;
    m_state = next;
    if (next.inTitle() && next.phase == Phase::Playing) {
        if (!m_keepPlaceTimer.isActive())
            m_keepPlaceTimer.start();
    } else {
        m_keepPlaceTimer.stop();
    }
    if (discCame)
        discOpened(*next.disc);
    emit stateChanged();
    if (soundChanged)
        emit volumeChanged();
    if (m_state.phase == Phase::Stopped || m_state.phase == Phase::Idle)
        ejectNow();
}

void DiscSession::onTimeReported(const EngineProtocol::TimeReport &time)
{
    if (!m_state.hasDisc() || time.title < 1)
        return;
    m_lastTime = time;
    // The picture of a jump is there.
    if (time.jumped)
        m_jumpAsked = false;
    // The disc is where it was sent (the time's report comes as the picture
    // shows it, a video unit or so off): from now on its place is kept.
    std::optional<DiscPlace> landed;
    if (m_resumingTo && time.title == m_resumingTo->title && time.shownMs + kLandedWithinMs >= m_resumingTo->timeMs)
        landed = std::exchange(m_resumingTo, std::nullopt);
    m_anchorMs = time.shownMs;
    m_reportedSecond = time.shownMs / 1000;
    m_sinceAnchor.start();
    emit timeReported(time.timeCode);
    if (landed) {
        // A choice asked while the disc opened was seen lost now and then
        // by the time the place shows: it is asked once more from there.
        if (m_streams != StreamChoice{})
            m_host.chooseStreams(m_streams);
        // The viewer is told as the place's picture shows.
        emit noticed(CommandText::resumingFrom(landed->timeMs));
    }
}

qint64 DiscSession::pictureMs() const
{
    if (!m_state.inTitle() || !m_anchorMs)
        return 0;
    qint64 ms = *m_anchorMs;
    if (m_anchorRuns) {
        ms += std::llround(static_cast<double>(m_sinceAnchor.elapsed()) * m_anchorRate);
        // The engine reports each second as the picture reaches it, and its
        // clock may have slowed meanwhile: until the next report the picture
        // is still within the second last reported.
        if (m_anchorRate > 0)
            ms = std::min(ms, (m_reportedSecond + 1) * 1000 - 1);
        else
            ms = std::max(ms, m_reportedSecond * 1000);
    }
    const qint64 lengthMs = m_state.disc ? m_state.disc->titleLengthMs(m_state.title) : -1;
    ms = std::max<qint64>(ms, 0);
    return lengthMs > 0 ? std::min(ms, lengthMs) : ms;
}

void DiscSession::runPictureClockOn()
{
    // A time of another title, or of none, is gone with it.
    if (m_anchorMs && m_lastTime) {
        m_anchorMs = pictureMs();
        m_sinceAnchor.start();
    } else {
        m_anchorMs.reset();
    }
    m_anchorRate = m_state.rate;
    m_anchorRuns = m_state.phase == Phase::Playing;
}

void DiscSession::onRefused(EngineProtocol::Refusal refusal)
{
    switch (refusal) {
    case EngineProtocol::Refusal::Chapter:
        m_chapterAsked.reset();
        tell(CommandText::chapterRefused());
        return;
    case EngineProtocol::Refusal::RootMenu:
        tell(CommandText::noRootMenu());
        return;
    case EngineProtocol::Refusal::TitleMenu:
        tell(CommandText::noTitleMenu());
        return;
    }
}

void DiscSession::onUnavailable()
{
    if (m_state.phase != Phase::Stopped && m_state.phase != Phase::Idle) {
        m_state.phase = Phase::Stopped;
        emit stateChanged();
    }
    tell(CommandText::engineUnavailable());
    ejectNow();
}

void DiscSession::onFailed(const QString &description)
{
    // A place the disc failed on its way to (the helper ended, the disc
    // would not play on) is not tried again: the next Play starts the disc
    // afresh instead of failing there each time.
    if (m_resumingTo) {
        if (m_store)
            m_store->forgetPlace(m_resumingTo->discId);
        m_resumingTo.reset();
    }
    tell(description);
}

void DiscSession::tell(const QString &description)
{
    // From the window's event loop, not from inside the engine's report: the
    // box that shows it waits for its OK in a loop of its own, and the
    // engine's further reports (the state, the same failure again) must reach
    // the window meanwhile.
    QMetaObject::invokeMethod(this, [this, description] { emit failed(description); }, Qt::QueuedConnection);
}
