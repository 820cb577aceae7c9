#include "desktop/MprisService.h"

#include "session/CommandRunner.h"

// Generated from the interface files.
#include "MprisPlayerAdaptor.h"
#include "MprisRootAdaptor.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

using Phase = EngineState::Phase;

constexpr char kNoTrack[] = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
constexpr char kTrackPrefix[] = "/org/lumbrel/Lumbrel/";

} // namespace

std::unique_ptr<MprisService> MprisService::create(const QDBusConnection &bus, DiscSession &session,
                                                   CommandRunner &commands, QWidget &window)
{
    if (!bus.isConnected())
        return nullptr;
    std::unique_ptr<MprisService> service(new MprisService(bus, session, commands, window));
    // A second Lumbrel takes a name of its own beside the first.
    QDBusConnectionInterface *names = service->m_bus.interface();
    for (const QString &name :
         {QString::fromLatin1(kBusName),
          QStringLiteral("%1.instance%2").arg(QLatin1String(kBusName)).arg(QCoreApplication::applicationPid())}) {
        const auto reply = names->registerService(name, QDBusConnectionInterface::DontQueueService,
                                                  QDBusConnectionInterface::DontAllowReplacement);
        if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
            service->m_busName = name;
            break;
        }
    }
    if (service->m_busName.isEmpty())
        return nullptr;
    if (!service->m_bus.registerObject(QLatin1String(kPath), service.get(), QDBusConnection::ExportAdaptors)) {
        names->unregisterService(service->m_busName);
        return nullptr;
    }
    return service;
}

MprisService::MprisService(const QDBusConnection &bus, DiscSession &session, CommandRunner &commands, QWidget &window)
    : m_bus(bus), m_session(session), m_commands(&commands), m_window(window)
{
    // Owned by this object, as Qt's adaptors are.
    new MprisRootAdaptor(this);
    new MprisPlayerAdaptor(this);
    m_announced = announcedProperties();
    connect(&m_session, &DiscSession::stateChanged, this, &MprisService::onStateChanged);
    connect(&m_session, &DiscSession::drivesChanged, this, &MprisService::announceChanges);
    connect(&m_session, &DiscSession::timeReported, this, &MprisService::onTimeReported);
}

MprisService::~MprisService()
{
    m_bus.unregisterObject(QLatin1String(kPath));
    if (!m_busName.isEmpty())
        m_bus.interface()->unregisterService(m_busName);
}

QString MprisService::identity() const
{
    return QStringLiteral("Lumbrel");
}

QString MprisService::desktopEntry() const
{
    return QGuiApplication::desktopFileName();
}

QString MprisService::playbackStatus() const
{
    switch (m_session.state().phase) {
    case Phase::Playing:
        return QStringLiteral("Playing");
    case Phase::Paused:
        return QStringLiteral("Paused");
    case Phase::Idle:
    case Phase::Opening:
    case Phase::Stopped:
        break;
    }
    return QStringLiteral("Stopped");
}

double MprisService::rate() const
{
    const EngineState &state = m_session.state();
    // The interface has no rate 0: a pause is told by the status.
    return state.inTitle() && state.rate != 0.0 ? state.rate : 1.0;
}

void MprisService::setRate(double rate)
{
    if (!std::isfinite(rate) || rate < minimumRate() || rate > maximumRate())
        return;
    if (rate == 0.0)
        return run(Id::Pause);
    // Play on at the normal speed, from a pause or trick play; a stopped disc stays so.
    if (rate == 1.0)
        return whenRun(Command::Play, [this] {
            const EngineState &state = m_session.state();
            if (state.hasDisc() && (state.phase != Phase::Playing || state.rate != 1.0))
                m_session.play();
        });
    if (rate > 0.0)
        return whenRun(Command::FastForward, [this, rate] { m_session.playForwards(rate); });
    whenRun(Command::Rewind, [this, rate] { m_session.playBackwards(-rate); });
}

bool MprisService::canSeek() const
{
    return m_session.state().inTitle();
}

void MprisService::Seek(qlonglong offset)
{
    whenRun(Command::Jump, [this, offset] { m_session.jumpBy(offset / 1000); });
}

void MprisService::SetPosition(const QDBusObjectPath &track, qlonglong position)
{
    const QString current = metadata().value(QStringLiteral("mpris:trackid")).value<QDBusObjectPath>().path();
    const qint64 lengthMs = m_session.state().disc ? m_session.state().disc->titleLengthMs(m_session.state().title) : -1;
    if (track.path() != current || position < 0 || (lengthMs > 0 && position > lengthMs * 1000))
        return;
    whenRun(Command::Jump, [this, position] { m_session.jumpTo(position / 1000); });
}

void MprisService::whenRun(Command command, std::function<void()> call)
{
    QMetaObject::invokeMethod(
        this,
        [this, command, call = std::move(call)] {
            if (m_session.can(command))
                call();
        },
        Qt::QueuedConnection);
}

double MprisService::minimumRate() const
{
    // The interface's rate is a multiplier of the playing time, and allows
    // one below 0: the title running back, as rewinding plays it.
    return -DiscSession::kTrickPlaySpeed;
}

double MprisService::maximumRate() const
{
    return DiscSession::kTrickPlaySpeed;
}

QVariantMap MprisService::metadata() const
{
    const EngineState &state = m_session.state();
    // A disc just inserted is there by its name until it plays.
    if (!state.hasDisc() && !m_session.waitingDiscName().isEmpty())
        return {
            {QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(QLatin1String(kTrackPrefix) + QStringLiteral("Disc")))},
            {QStringLiteral("xesam:title"), m_session.waitingDiscName()},
        };
    if (!state.hasDisc() || !state.disc)
        return {{QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(QLatin1String(kNoTrack)))}};
    // A title of the disc is a track; its menus are one more.
    const QString track = state.inTitle() ? QStringLiteral("Title%1").arg(state.title) : QStringLiteral("Menu");
    QVariantMap data{
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(QLatin1String(kTrackPrefix) + track))},
    };
    data.insert(QStringLiteral("xesam:title"), title());
    const qint64 lengthMs = state.inTitle() ? state.disc->titleLengthMs(state.title) : -1;
    if (lengthMs > 0)
        data.insert(QStringLiteral("mpris:length"), QVariant::fromValue<qlonglong>(lengthMs * 1000));
    return data;
}

QString MprisService::title() const
{
    const EngineState &state = m_session.state();
    const QString where = state.inTitle()
                              ? QStringLiteral("タイトル %1 チャプター %2").arg(state.title).arg(std::max(state.chapter, 0) + 1)
                              : QStringLiteral("メニュー");
    const QString &disc = state.disc->volumeName;
    return disc.isEmpty() ? where : disc + QStringLiteral(" — ") + where;
}

qint64 MprisService::positionMicroseconds() const
{
    return m_session.pictureMs() * 1000;
}

bool MprisService::canGoNext() const
{
    return mayRun(Id::NextChapter);
}

bool MprisService::canGoPrevious() const
{
    return mayRun(Id::PreviousChapter);
}

bool MprisService::canPlay() const
{
    return !m_session.knowsNoDisc();
}

bool MprisService::canPause() const
{
    return mayRun(Id::Pause);
}

double MprisService::volume() const
{
    return m_session.audibleVolume() / static_cast<double>(EngineState::kFullVolume);
}

void MprisService::setVolume(double volume)
{
    if (!std::isfinite(volume))
        return;
    // Beyond the disc's own level would be louder than the disc was made;
    // below nothing is silence, as the interface asks.
    const double bounded = std::clamp(volume, 0.0, 1.0);
    m_session.setVolume(static_cast<int>(std::lround(bounded * EngineState::kFullVolume)));
}

void MprisService::Play()
{
    run(Id::Play);
}

void MprisService::Pause()
{
    run(Id::Pause);
}

void MprisService::PlayPause()
{
    // Decided when it runs, by the state the commands before it have left.
    QMetaObject::invokeMethod(
        this,
        [this] {
            const Id command = m_session.state().phase == Phase::Playing ? Id::Pause : Id::Play;
            if (m_commands && mayRun(command))
                m_commands->run(command);
        },
        Qt::QueuedConnection);
}

void MprisService::Stop()
{
    run(Id::Stop);
}

void MprisService::Next()
{
    run(Id::NextChapter);
}

void MprisService::Previous()
{
    run(Id::PreviousChapter);
}

void MprisService::Quit()
{
    run(Id::Exit);
}

void MprisService::Raise()
{
    QMetaObject::invokeMethod(
        &m_window,
        [this] {
            if (m_window.isMinimized())
                m_window.showNormal();
            m_window.show();
            m_window.raise();
            m_window.activateWindow();
        },
        Qt::QueuedConnection);
}

void MprisService::OpenUri(const QString &uri)
{
    // The call's context is this object's, whichever adaptor took it.
    if (calledFromDBus())
        sendErrorReply(QDBusError::NotSupported, QStringLiteral("Lumbrel opens no address: ") + uri);
}

bool MprisService::mayRun(Id command) const
{
    const CommandTable::Entry &entry = CommandTable::entry(command);
    if (!entry.mpris)
        return false;
    // A media key with no disc anywhere does nothing, where the window's
    // button would open a box to say so.
    if (command == Id::Play)
        return canPlay();
    return !entry.asks || m_session.can(*entry.asks);
}

void MprisService::run(Id command)
{
    // Queued, so that the caller has its answer at once, even while a box the
    // command shows is open; the command set, not this, sees it through.
    QMetaObject::invokeMethod(
        this,
        [this, command] {
            if (m_commands && mayRun(command))
                m_commands->run(command);
        },
        Qt::QueuedConnection);
}

QVariantMap MprisService::announcedProperties() const
{
    return {
        {QStringLiteral("PlaybackStatus"), playbackStatus()},
        {QStringLiteral("Rate"), rate()},
        {QStringLiteral("Metadata"), metadata()},
        {QStringLiteral("CanGoNext"), canGoNext()},
        {QStringLiteral("CanGoPrevious"), canGoPrevious()},
        {QStringLiteral("CanPause"), canPause()},
        {QStringLiteral("CanPlay"), canPlay()},
        {QStringLiteral("CanSeek"), canSeek()},
        {QStringLiteral("Volume"), volume()},
    };
}

void MprisService::onStateChanged()
{
    if (!m_session.state().rewinding)
        m_rewindSeeked = false;
    announceChanges();
}

void MprisService::onTimeReported()
{
    const std::optional<EngineProtocol::TimeReport> &time = m_session.lastTime();
    if (!time)
        return;
    // Each step back of a rewind is a jump of its own; the first tells that
    // the position runs back, the one after the rewind where it landed.
    const bool rewinding = m_session.state().rewinding;
    if (!time->jumped || (rewinding && m_rewindSeeked))
        return;
    m_rewindSeeked = rewinding;
    emit Seeked(positionMicroseconds());
}

void MprisService::announceChanges()
{
    const QVariantMap now = announcedProperties();
    QVariantMap changed;
    for (auto property = now.cbegin(); property != now.cend(); ++property) {
        if (m_announced.value(property.key()) != property.value())
            changed.insert(property.key(), property.value());
    }
    m_announced = now;
    if (changed.isEmpty())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(QLatin1String(kPath), QStringLiteral("org.freedesktop.DBus.Properties"),
                                                     QStringLiteral("PropertiesChanged"));
    signal << QString::fromLatin1(kPlayerInterface) << changed << QStringList();
    m_bus.send(signal);
}
