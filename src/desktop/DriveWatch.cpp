/*
 * Keeps a local copy of UDisks2's objects: GetManagedObjects fills it whole, and the three signals
 * then patch it. After a full reply or an applied patch, tellDrives works out the drive list from
 * the copy and hands it to the session if it differs from the last one. Ejecting reads the same
 * copy to find the drive and whether its disc is mounted, and falls back to the ioctl when UDisks2
 * cannot serve. Signals count for nothing until the first full reply has set m_watching.
 */
#include "desktop/DriveWatch.h"

#include "desktop/DesktopLog.h"
#include "session/CommandText.h"
#include "session/DiscSession.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>

namespace {

using UDisksDrives::Interfaces;
using UDisksDrives::kService;

constexpr char kObjectManager[] = "org.freedesktop.DBus.ObjectManager";
constexpr char kProperties[] = "org.freedesktop.DBus.Properties";

// The values kept as plain Qt values: a list of byte strings (the mount
// points, "aay") arrives as a D-Bus argument still to be read.
QVariant plainValue(const QVariant &value)
{
    // Basic types have already been unpacked by QtDBus; only compound ones still arrive wrapped in
    // a QDBusArgument.
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return value;
    const auto argument = value.value<QDBusArgument>();
    // Other compound types become an invalid value: the property's name stays in the map, without
    // its content.
    if (argument.currentSignature() != QLatin1String("aay"))
        return {};
    QStringList strings;
    argument.beginArray();
    while (!argument.atEnd()) {
        QByteArray bytes;
        argument >> bytes;
        // UDisks2 ends each path with a zero byte, which would otherwise become part of the
        // string: "/media/film\0" becomes "/media/film".
        while (bytes.endsWith('\0'))
            bytes.chop(1);
        strings.append(QString::fromLocal8Bit(bytes));
    }
    argument.endArray();
    return strings;
}

QVariantMap plainProperties(const QVariantMap &properties)
{
    QVariantMap plain;
    for (auto property = properties.cbegin(); property != properties.cend(); ++property)
        plain.insert(property.key(), plainValue(property.value()));
    return plain;
}

// a{sa{sv}}: the interfaces of one object with their properties.
Interfaces readInterfaces(const QDBusArgument &argument)
{
    // The argument is a cursor that moves on as it is read, so the begin and end calls must pair
    // up exactly as the signature nests.
    Interfaces interfaces;
    argument.beginMap();
    while (!argument.atEnd()) {
        QString name;
        QVariantMap properties;
        argument.beginMapEntry();
        argument >> name >> properties;
        argument.endMapEntry();
        interfaces.insert(name, plainProperties(properties));
    }
    argument.endMap();
    return interfaces;
}

QString describe(const DiscDrive &drive)
{
    if (!drive.holdsDisc)
        return QStringLiteral("%1: empty").arg(drive.device);
    return QStringLiteral("%1: a disc \"%2\"%3").arg(drive.device, drive.discName,
                                                      drive.holdsVideo ? QStringLiteral(", a video DVD") : QString());
}

// Turns a D-Bus error into the text for the user. The error's name decides, since its message is
// free text; the message is shown only when the name is not one of those handled here.
QString refusalOf(const QDBusMessage &reply)
{
    const QString name = reply.errorName();
    if (name == QLatin1String("org.freedesktop.UDisks2.Error.DeviceBusy"))
        return CommandText::discInUse();
    // A prefix match, because UDisks2 has longer names for the same refusal, such as
    // NotAuthorizedDismissed when the user closes the password box.
    if (name.startsWith(QLatin1String("org.freedesktop.UDisks2.Error.NotAuthorized")))
        return CommandText::ejectNotAllowed();
    return CommandText::ejectFailed(reply.errorMessage().isEmpty() ? name : reply.errorMessage());
}

} // namespace

DriveWatch::DriveWatch(const QDBusConnection &systemBus, DiscSession &session, QObject *parent)
    : QObject(parent), m_bus(systemBus), m_session(session)
{
    // Set before the bus is looked at, so that the session can eject even when there is no system
    // bus.
    m_session.setEjector(this);
    if (!m_bus.isConnected()) {
        qCDebug(lcDesktop, "no system bus (%s): the drives are not watched", qPrintable(m_bus.lastError().message()));
        // Queued, because nobody can have connected to the signal while the constructor is still
        // running.
        QMetaObject::invokeMethod(this, &DriveWatch::drivesTold, Qt::QueuedConnection);
        return;
    }
    const QString service = QLatin1String(kService);
    // The signals are subscribed to before the objects are asked for. A change made in between is
    // then either in the reply or told after it; the other way round it could be lost.
    m_bus.connect(service, QLatin1String(UDisksDrives::kManagerPath), QLatin1String(kObjectManager),
                  QStringLiteral("InterfacesAdded"), this, SLOT(onInterfacesAdded(QDBusMessage)));
    m_bus.connect(service, QLatin1String(UDisksDrives::kManagerPath), QLatin1String(kObjectManager),
                  QStringLiteral("InterfacesRemoved"), this, SLOT(onInterfacesRemoved(QDBusMessage)));
    // Of every object: the drives' media and the block devices' file systems.
    m_bus.connect(service, QString(), QLatin1String(kProperties), QStringLiteral("PropertiesChanged"), this,
                  SLOT(onPropertiesChanged(QDBusMessage)));
    // UDisks2 started again (or for the first time) tells its objects anew.
    m_serviceWatcher = new QDBusServiceWatcher(service, m_bus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(m_serviceWatcher, &QDBusServiceWatcher::serviceRegistered, this, &DriveWatch::fetch);
    fetch();
}

DriveWatch::~DriveWatch()
{
    // The session holds a bare pointer to this object, so it must be cleared before the object
    // goes.
    m_session.setEjector(nullptr);
}

void DriveWatch::fetch()
{
    const QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(UDisksDrives::kManagerPath),
                                                             QLatin1String(kObjectManager), QStringLiteral("GetManagedObjects"));
    // The watcher is a child of this object, so a reply that comes after its destruction calls
    // nothing.
    auto *pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, &DriveWatch::onFetched);
}

void DriveWatch::onFetched(QDBusPendingCallWatcher *call)
{
    // Deleted later, not here: this slot runs inside the watcher's own signal.
    call->deleteLater();
    const QDBusMessage reply = call->reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qCDebug(lcDesktop, "no UDisks2 on the system bus (%s): the drives are not watched", qPrintable(reply.errorMessage()));
        emit drivesTold();
        return;
    }
    UDisksDrives::Objects objects;
    const auto argument = reply.arguments().constFirst().value<QDBusArgument>();
    argument.beginMap();
    while (!argument.atEnd()) {
        QDBusObjectPath path;
        argument.beginMapEntry();
        argument >> path;
        objects.insert(path.path(), readInterfaces(argument));
        argument.endMapEntry();
    }
    argument.endMap();
    // The copy is replaced, not merged, so objects from an earlier run of UDisks2 do not linger.
    m_objects = std::move(objects);
    if (!m_watching)
        qCDebug(lcDesktop, "watching the drives through UDisks2");
    m_watching = true;
    tellDrives();
}

void DriveWatch::onInterfacesAdded(const QDBusMessage &message)
{
    const QList<QVariant> arguments = message.arguments();
    if (!m_watching || arguments.size() < 2)
        return;
    // Creates the entry when the path is new. A known object may also gain an interface later, as
    // a block device does when a disc with a file system comes in, so its other interfaces are
    // kept.
    Interfaces &object = m_objects[arguments[0].value<QDBusObjectPath>().path()];
    const Interfaces added = readInterfaces(arguments[1].value<QDBusArgument>());
    for (auto interface = added.cbegin(); interface != added.cend(); ++interface)
        object.insert(interface.key(), interface.value());
    tellDrives();
}

void DriveWatch::onInterfacesRemoved(const QDBusMessage &message)
{
    const QList<QVariant> arguments = message.arguments();
    if (!m_watching || arguments.size() < 2)
        return;
    const QString path = arguments[0].value<QDBusObjectPath>().path();
    const auto object = m_objects.find(path);
    if (object == m_objects.end())
        return;
    for (const QString &interface : arguments[1].toStringList())
        object->remove(interface);
    // An object with no interfaces left no longer exists on the bus.
    if (object->isEmpty())
        m_objects.erase(object);
    tellDrives();
}

void DriveWatch::onPropertiesChanged(const QDBusMessage &message)
{
    const QList<QVariant> arguments = message.arguments();
    if (!m_watching || arguments.size() < 2)
        return;
    // This signal is subscribed to for all paths, so the sender's path picks the object. One that
    // is not in the copy is ignored, and so is an unknown interface below.
    const auto object = m_objects.find(message.path());
    if (object == m_objects.end())
        return;
    const auto interface = object->find(arguments[0].toString());
    if (interface == object->end())
        return;
    // Only the changed properties are sent, so they are laid over the stored ones.
    const QVariantMap changed = plainProperties(qdbus_cast<QVariantMap>(arguments[1]));
    for (auto property = changed.cbegin(); property != changed.cend(); ++property)
        interface->insert(property.key(), property.value());
    // The third argument names properties that changed without their new value being sent; the
    // stored value is stale and is dropped.
    if (arguments.size() > 2)
        for (const QString &gone : arguments[2].toStringList())
            interface->remove(gone);
    tellDrives();
}

void DriveWatch::tellDrives()
{
    const DiscDrives drives = UDisksDrives::drives(m_objects);
    // m_told is empty before the first telling, and an empty optional differs from an empty list.
    // A machine without drives therefore still has its empty list told once. drivesTold is emitted
    // even when nothing changed, as the answer to a fetch.
    if (drives == m_told) {
        emit drivesTold();
        return;
    }
    for (const DiscDrive &drive : drives)
        if (!m_told || !m_told->contains(drive))
            qCDebug(lcDesktop, "drive %s", qPrintable(describe(drive)));
    m_told = drives;
    m_session.setDrives(drives);
    emit drivesTold();
}

// An empty device means that the choice is made here. With /dev/sr0 empty and a disc in /dev/sr1,
// the loop picks /dev/sr1; with both empty, /dev/sr0 is taken if it is listed first.
void DriveWatch::eject(const QString &device, Outcome done)
{
    // Also the way taken while the first reply is still on its way.
    if (!m_watching)
        return m_ioctl.eject(device, std::move(done));
    QString drive = device;
    const DiscDrives drives = m_told.value_or(DiscDrives());
    // The drive with a disc in it, else the first.
    for (const DiscDrive &known : drives)
        if (drive.isEmpty() && known.holdsDisc)
            drive = known.device;
    if (drive.isEmpty() && !drives.isEmpty())
        drive = drives.constFirst().device;
    const std::optional<UDisksDrives::EjectTarget> target = UDisksDrives::ejectTarget(m_objects, drive);
    if (target)
        return ejectOverUDisks(*target, std::move(done));
    if (drive.isEmpty()) {
        // Queued, so that done does not run before eject has returned to its caller.
        QMetaObject::invokeMethod(this, [done = std::move(done)] { done(CommandText::noDrive()); }, Qt::QueuedConnection);
        return;
    }
    // A drive UDisks2 does not know of.
    m_ioctl.eject(drive, std::move(done));
}

void DriveWatch::ejectOverUDisks(const UDisksDrives::EjectTarget &target, Outcome done)
{
    qCDebug(lcDesktop, "eject %s through UDisks2%s", qPrintable(target.drive), target.mounted ? ", unmounted first" : "");
    const QString drive = target.drive;
    auto ejectDrive = [this, drive](Outcome outcome) {
        callUDisks(drive, UDisksDrives::kDrive, "Eject", std::move(outcome));
    };
    if (!target.mounted)
        return ejectDrive(std::move(done));
    // The desktop mounts a disc as it comes; a mounted disc is not ejected.
    auto shared = std::make_shared<Outcome>(std::move(done));
    // Two calls in a row with one answer: a refused unmount reports its refusal and sends no
    // Eject, while a successful one passes the outcome on to the eject. Only one of the two
    // callbacks runs, so the shared outcome is used once.
    callUDisks(target.block, UDisksDrives::kFilesystem, "Unmount",
               [shared](const std::optional<QString> &refusal) { (*shared)(refusal); },
               [ejectDrive, shared] { ejectDrive(std::move(*shared)); });
}

// Sends one method call and answers through exactly one of two ways: done with the refusal, or, on
// success, next if there is one and done with nothing if not.
void DriveWatch::callUDisks(const QString &path, const char *interface, const char *method, Outcome done,
                            std::function<void()> next)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), path, QLatin1String(interface),
                                                       QLatin1String(method));
    // Both Eject and Unmount take a map of options; an empty one must still be sent to match their
    // signature.
    call << QVariantMap();
    // UDisks2 may ask the user for a password (a disc mounted by another user).
    call.setInteractiveAuthorizationAllowed(true);
    auto *pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this,
            [done = std::move(done), next = std::move(next), path, method](QDBusPendingCallWatcher *answered) {
                answered->deleteLater();
                const QDBusMessage reply = answered->reply();
                if (reply.type() == QDBusMessage::ErrorMessage) {
                    qCDebug(lcDesktop, "%s of %s refused: %s %s", method, qPrintable(path), qPrintable(reply.errorName()),
                           qPrintable(reply.errorMessage()));
                    return done(refusalOf(reply));
                }
                if (next)
                    return next();
                done(std::nullopt);
            });
}
