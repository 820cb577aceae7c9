#include "desktop/ScreenSaverInhibitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QEventLoop>
#include <QTimer>
#include <QDBusPendingReply>

namespace {

// How long the program, on its way out, lets the bus take the last UnInhibit.
constexpr int kFinalCallTimeoutMs = 500;

QDBusMessage screenSaverCall(const char *method)
{
    return QDBusMessage::createMethodCall(QLatin1String(ScreenSaverInhibitor::kService),
                                          QLatin1String(ScreenSaverInhibitor::kPath),
                                          QLatin1String(ScreenSaverInhibitor::kInterface), QLatin1String(method));
}

} // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_bus(bus)
{
}

ScreenSaverInhibitor::~ScreenSaverInhibitor()
{
    // An inhibition still on its way is waited for, a little, so that it is
    // given back too: its answer comes to onInhibited, which keeps the cookie.
    if (m_asking && m_pending && !m_pending->isFinished()) {
        QEventLoop loop;
        connect(m_pending, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        QTimer::singleShot(kFinalCallTimeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    // Answered, but not yet told.
    if (m_asking && m_pending && m_pending->isFinished()) {
        const QDBusPendingReply<quint32> reply = *m_pending;
        if (!reply.isError())
            m_cookie = reply.value();
    }
    if (m_cookie)
        uninhibit(*m_cookie, true);
}

QString ScreenSaverInhibitor::applicationName()
{
    return QStringLiteral("Lumbrel");
}

QString ScreenSaverInhibitor::reason()
{
    return QStringLiteral("DVDを再生しています");
}

void ScreenSaverInhibitor::setInhibited(bool inhibited)
{
    m_wanted = inhibited;
    if (inhibited && !m_cookie && !m_asking) {
        QDBusMessage call = screenSaverCall("Inhibit");
        call << applicationName() << reason();
        m_asking = true;
        m_pending = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
        connect(m_pending, &QDBusPendingCallWatcher::finished, this, &ScreenSaverInhibitor::onInhibited);
    } else if (!inhibited && m_cookie) {
        uninhibit(*std::exchange(m_cookie, std::nullopt), false);
    }
}

void ScreenSaverInhibitor::onInhibited(QDBusPendingCallWatcher *watcher)
{
    watcher->deleteLater();
    m_pending = nullptr;
    m_asking = false;
    const QDBusPendingReply<quint32> reply = *watcher;
    // No screensaver on the bus: nothing to keep off.
    if (reply.isError())
        return;
    if (m_wanted)
        m_cookie = reply.value();
    else
        uninhibit(reply.value(), false);
}

void ScreenSaverInhibitor::uninhibit(quint32 cookie, bool waitForIt)
{
    QDBusMessage call = screenSaverCall("UnInhibit");
    call << cookie;
    if (waitForIt)
        m_bus.call(call, QDBus::Block, kFinalCallTimeoutMs);
    else
        m_bus.send(call);
}
