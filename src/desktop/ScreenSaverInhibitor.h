#pragma once

#include <QDBusConnection>
#include <QObject>

#include <optional>

class QDBusPendingCallWatcher;

// Keeps the desktop's screensaver and screen blanking off through the session
// bus's org.freedesktop.ScreenSaver, in Lumbrel's name. Calls never wait: the
// answer to Inhibit brings the cookie that UnInhibit needs later.
class ScreenSaverInhibitor final : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *kService = "org.freedesktop.ScreenSaver";
    static constexpr const char *kPath = "/org/freedesktop/ScreenSaver";
    static constexpr const char *kInterface = "org.freedesktop.ScreenSaver";

    explicit ScreenSaverInhibitor(const QDBusConnection &bus, QObject *parent = nullptr);
    ~ScreenSaverInhibitor() override;

    void setInhibited(bool inhibited);

    // The application name and the reason the desktop shows for the inhibition.
    [[nodiscard]] static QString applicationName();
    [[nodiscard]] static QString reason();

private:
    void onInhibited(QDBusPendingCallWatcher *watcher);
    void uninhibit(quint32 cookie, bool waitForIt);

    QDBusConnection m_bus;
    bool m_wanted = false;
    bool m_asking = false;
    QDBusPendingCallWatcher *m_pending = nullptr; // the Inhibit call on its way, a child of this
    std::optional<quint32> m_cookie;
};
