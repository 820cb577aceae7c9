#pragma once

#include "desktop/IoctlEjector.h"
#include "desktop/UDisksDrives.h"
#include "session/DriveEjector.h"

#include <QDBusConnection>
#include <QObject>

class DiscSession;
class QDBusMessage;
class QDBusPendingCallWatcher;
class QDBusServiceWatcher;

// The optical drives as UDisks2 tells of them on the system bus: the session
// hears of every disc that comes and goes, and ejects through here. Every
// call is asynchronous, so that a slow or absent UDisks2 never holds up the
// window. Without UDisks2 nothing is watched (one line in the log says so)
// and the drive's own ioctl ejects.
class DriveWatch final : public QObject, public DriveEjector
{
    Q_OBJECT

public:
    DriveWatch(const QDBusConnection &systemBus, DiscSession &session, QObject *parent = nullptr);
    ~DriveWatch() override;

    void eject(const QString &device, Outcome done) override;

    // UDisks2 has told its objects, and the session the drives.
    [[nodiscard]] bool watching() const { return m_watching; }

signals:
    // The drives as last told to the session, or UDisks2's absence found.
    void drivesTold();

private slots:
    void onInterfacesAdded(const QDBusMessage &message);
    void onInterfacesRemoved(const QDBusMessage &message);
    void onPropertiesChanged(const QDBusMessage &message);

private:
    void fetch();
    void onFetched(QDBusPendingCallWatcher *call);
    void tellDrives();
    void ejectOverUDisks(const UDisksDrives::EjectTarget &target, Outcome done);
    void callUDisks(const QString &path, const char *interface, const char *method, Outcome done,
                    std::function<void()> next = {});

    QDBusConnection m_bus;
    DiscSession &m_session;
    IoctlEjector m_ioctl;
    QDBusServiceWatcher *m_serviceWatcher = nullptr;
    UDisksDrives::Objects m_objects;
    bool m_watching = false;
    std::optional<DiscDrives> m_told;
};
