#include "session/DiscSession.h"

#include "client/EngineHost.h"
#include "session/CommandText.h"
#include "session/DvdError.h"
#include "session/DvdMenuId.h"

#include <algorithm>
#include <cmath>

namespace {

using Phase = EngineState::Phase;

} // namespace

DiscSession::DiscSession(EngineHost &host, QString discPath, DiscLocator locator, QObject *parent)
    : QObject(parent), m_host(host), m_discPath(std::move(discPath)), m_locator(std::move(locator))
{
    qRegisterMetaType<EngineState>();
    connect(&m_host, &EngineHost::stateChanged, this, &DiscSession::onEngineState);
    connect(&m_host, &EngineHost::timeReported, this, &DiscSession::onTimeReported);
    connect(&m_host, &EngineHost::failed, this, &DiscSession::tell);
    connect(&m_host, &EngineHost::refused, this, &DiscSession::onRefused);
    connect(&m_host, &EngineHost::unavailable, this, &DiscSession::onUnavailable);
    // Before anyone else hears of the change: they read the clock.
    connect(this, &DiscSession::stateChanged, this, &DiscSession::runPictureClockOn);
}

DiscSession::~DiscSession()
{
    disconnect(&m_host, nullptr, this, nullptr);
}

bool DiscSession::knowsNoDisc() const
{
    if (m_state.hasDisc() || m_state.phase == Phase::Opening)
        return false;
    return m_locator.knowsNoDisc(m_discPath);
}

std::optional<QString> DiscSession::refusal(Command command) const
{
    const bool disc = m_state.hasDisc();
    switch (command) {
    case Command::Play:
    case Command::Stop:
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
        m_host.open(m_discPath);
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
    if (m_state.phase == Phase::Idle || m_state.phase == Phase::Stopped)
        return;
    m_state.phase = Phase::Opening;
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
    if (m_state.phase == Phase::Idle || m_state.phase == Phase::Stopped)
        return;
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
    m_host.playForwards(speed);
}

void DiscSession::playBackwards(double speed)
{
    if (!EngineProtocol::isValidSpeed(speed))
        throw DvdError(CommandText::badSpeed());
    require(Command::Rewind);
    m_host.playBackwards(speed);
}

void DiscSession::showMenu(qint32 menuId)
{
    if (menuId == static_cast<qint32>(DvdMenuId::Root)) {
        require(Command::RootMenu);
        m_host.showRootMenu();
    } else if (menuId == static_cast<qint32>(DvdMenuId::Title)) {
        require(Command::TitleMenu);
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
    m_host.navigate(direction);
    return true;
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
    if (volume == m_state.volume && muted == m_state.muted)
        return;
    m_state.volume = volume;
    m_state.muted = muted;
    m_state.soundRequest = ++m_soundRequest;
    m_host.setVolume(volume, muted, m_soundRequest);
    emit stateChanged();
    emit volumeChanged();
}

void DiscSession::onEngineState(const EngineState &state)
{
    // A stop asked for here holds until the engine has carried it out.
    if (m_state.phase == Phase::Stopped && state.phase != Phase::Stopped && state.phase != Phase::Opening)
        return;
    // A time told of another title, or of a disc that has stopped, is no one's now.
    if (!state.inTitle() || state.title != m_state.title)
        m_lastTime.reset();
    // The chapter asked for is there, or the disc has gone elsewhere.
    if (state.title != m_state.title || state.chapter == m_chapterAsked || !state.inTitle())
        m_chapterAsked.reset();
    EngineState next = state;
    // The sound of a state that answers an earlier request than the last is
    // not the sound any more, whatever it is: the same volume may have been
    // asked before. Once the last is carried out the engine's word holds.
    if (state.soundRequest < m_soundRequest) {
        next.volume = m_state.volume;
        next.muted = m_state.muted;
        next.soundRequest = m_state.soundRequest;
    }
    const bool soundChanged = next.volume != m_state.volume || next.muted != m_state.muted;
    m_state = next;
    emit stateChanged();
    if (soundChanged)
        emit volumeChanged();
}

void DiscSession::onTimeReported(const EngineProtocol::TimeReport &time)
{
    if (!m_state.hasDisc() || time.title < 1)
        return;
    m_lastTime = time;
    m_anchorMs = time.shownMs;
    m_reportedSecond = time.shownMs / 1000;
    m_sinceAnchor.start();
    emit timeReported(time.timeCode);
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
}

void DiscSession::tell(const QString &description)
{
    // From the window's event loop, not from inside the engine's report: the
    // box that shows it waits for its OK in a loop of its own, and the
    // engine's further reports (the state, the same failure again) must reach
    // the window meanwhile.
    QMetaObject::invokeMethod(this, [this, description] { emit failed(description); }, Qt::QueuedConnection);
}
