#include "desktop/MprisService.h"

#include "desktop/MprisPlayerAdaptor.h"
#include "desktop/MprisRootAdaptor.h"
#include "protocol/TimeCode.h"
#include "session/DiscSession.h"
#include "window/CommandSet.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

using Phase = EngineState::Phase;

constexpr char kNoTrack[] = "/org/mpris/MediaPlayer2/TrackList/NoTrack";
constexpr char kTrackPrefix[] = "/org/lumbrel/Lumbrel/";

} // namespace

std::unique_ptr<MprisService> MprisService::create(const QDBusConnection &bus, DiscSession &session,
                                                   CommandSet &commands, QWidget &window)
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

MprisService::MprisService(const QDBusConnection &bus, DiscSession &session, CommandSet &commands, QWidget &window)
    : m_bus(bus), m_session(session), m_commands(commands), m_window(window)
{
    new MprisRootAdaptor(*this);
    new MprisPlayerAdaptor(*this);
    m_announced = announcedProperties();
    connect(&m_session, &DiscSession::stateChanged, this, &MprisService::announceChanges);
    connect(&m_session, &DiscSession::timeReported, this, &MprisService::onTimeReported);
}

MprisService::~MprisService()
{
    m_bus.unregisterObject(QLatin1String(kPath));
    if (!m_busName.isEmpty())
        m_bus.interface()->unregisterService(m_busName);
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

QVariantMap MprisService::metadata() const
{
    const EngineState &state = m_session.state();
    if (!state.hasDisc() || !state.disc)
        return {{QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(QLatin1String(kNoTrack)))}};
    // A title of the disc is a track; its menus are one more.
    const QString track = state.inTitle() ? QStringLiteral("Title%1").arg(state.title) : QStringLiteral("Menu");
    QVariantMap data{
        {QStringLiteral("mpris:trackid"), QVariant::fromValue(QDBusObjectPath(QLatin1String(kTrackPrefix) + track))},
    };
    if (!state.disc->volumeName.isEmpty())
        data.insert(QStringLiteral("xesam:title"), state.disc->volumeName);
    const qint64 lengthMs = state.inTitle() ? state.disc->titleLengthMs(state.title) : -1;
    if (lengthMs > 0)
        data.insert(QStringLiteral("mpris:length"), QVariant::fromValue<qlonglong>(lengthMs * 1000));
    return data;
}

qint64 MprisService::positionMicroseconds() const
{
    return m_session.state().inTitle() ? m_positionMs * 1000 : 0;
}

bool MprisService::canGoNext() const
{
    return m_session.can(DiscSession::Command::NextChapter);
}

bool MprisService::canGoPrevious() const
{
    return m_session.can(DiscSession::Command::PreviousChapter);
}

bool MprisService::canPause() const
{
    return m_session.state().hasDisc();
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

void MprisService::play()
{
    run(&CommandSet::Mnu_File_Play_Click);
}

void MprisService::pause()
{
    run(&CommandSet::Mnu_File_Pause_Click);
}

void MprisService::playPause()
{
    // Decided when it runs, by the state the commands before it have left.
    QMetaObject::invokeMethod(
        &m_commands,
        [this] {
            if (m_session.state().phase == Phase::Playing)
                m_commands.Mnu_File_Pause_Click();
            else
                m_commands.Mnu_File_Play_Click();
        },
        Qt::QueuedConnection);
}

void MprisService::stop()
{
    run(&CommandSet::Mnu_File_Stop_Click);
}

void MprisService::next()
{
    run(&CommandSet::Mnu_File_Next_Chapter_Click);
}

void MprisService::previous()
{
    run(&CommandSet::Mnu_File_Prev_Chapter_Click);
}

void MprisService::quit()
{
    run(&CommandSet::Mnu_File_Exit_Click);
}

void MprisService::raise()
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

void MprisService::openUri(const QString &uri)
{
    // The call's context is this object's, whichever adaptor took it.
    if (calledFromDBus())
        sendErrorReply(QDBusError::NotSupported, QStringLiteral("Lumbrel opens no address: ") + uri);
}

void MprisService::run(void (CommandSet::*command)())
{
    // Queued, so that the caller has its answer at once, even while a box the
    // command shows is open; the command set, not this, sees it through.
    CommandSet *commands = &m_commands;
    QMetaObject::invokeMethod(commands, [commands, command] { (commands->*command)(); }, Qt::QueuedConnection);
}

QVariantMap MprisService::announcedProperties() const
{
    return {
        {QStringLiteral("PlaybackStatus"), playbackStatus()},
        {QStringLiteral("Metadata"), metadata()},
        {QStringLiteral("CanGoNext"), canGoNext()},
        {QStringLiteral("CanGoPrevious"), canGoPrevious()},
        {QStringLiteral("CanPause"), canPause()},
        {QStringLiteral("Volume"), volume()},
    };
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

void MprisService::onTimeReported(qint32 timeCode)
{
    m_positionMs = TimeCode::wholeSeconds(timeCode) * 1000;
}
