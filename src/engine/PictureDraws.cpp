#include "engine/PictureDraws.h"

#include <QSocketNotifier>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>

void PictureDraws::ConnectionCloser::operator()(xcb_connection_t *connection) const
{
    xcb_disconnect(connection);
}

PictureDraws::PictureDraws(QObject *parent) : QObject(parent) {}

PictureDraws::~PictureDraws()
{
    watch(0);
}

bool PictureDraws::connectOnce()
{
    if (m_connection)
        return true;
    if (m_unavailable)
        return false;
    m_unavailable = true;
    std::unique_ptr<xcb_connection_t, ConnectionCloser> connection(xcb_connect(nullptr, nullptr));
    if (!connection || xcb_connection_has_error(connection.get()))
        return false;
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection.get(), &xcb_damage_id);
    if (!extension || !extension->present)
        return false;
    // The extension answers nothing before its version has been asked.
    xcb_damage_query_version_reply_t *version = xcb_damage_query_version_reply(
        connection.get(), xcb_damage_query_version(connection.get(), XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
        nullptr);
    if (!version)
        return false;
    std::free(version);
    m_firstEvent = extension->first_event;
    m_connection = std::move(connection);
    m_unavailable = false;
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection.get()), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PictureDraws::readEvents);
    return true;
}

bool PictureDraws::watch(quint32 window)
{
    if (m_damage != 0 && m_connection) {
        // The window may be gone already; the error that brings is dropped.
        xcb_damage_destroy(m_connection.get(), m_damage);
        xcb_flush(m_connection.get());
        m_damage = 0;
    }
    if (window == 0 || !connectOnce())
        return false;
    m_damage = xcb_generate_id(m_connection.get());
    // One event each time the window turns from unchanged to changed; taking
    // the change away after each event makes the next drawing tell again.
    xcb_damage_create(m_connection.get(), m_damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    xcb_flush(m_connection.get());
    return true;
}

void PictureDraws::readEvents()
{
    bool drawnNow = false;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection.get())) {
        if ((event->response_type & 0x7F) == m_firstEvent + XCB_DAMAGE_NOTIFY) {
            const auto *notify = reinterpret_cast<const xcb_damage_notify_event_t *>(event);
            if (notify->damage == m_damage) {
                xcb_damage_subtract(m_connection.get(), m_damage, XCB_NONE, XCB_NONE);
                drawnNow = true;
            }
        }
        std::free(event);
    }
    xcb_flush(m_connection.get());
    if (xcb_connection_has_error(m_connection.get())) {
        // The X server went away: nothing more to watch.
        m_notifier->setEnabled(false);
        return;
    }
    if (drawnNow) {
        using namespace std::chrono;
        emit drawn(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
}
