/*
 * Holds an X connection of its own for damage events and has Qt's event loop watch its socket.
 * open() connects, asks for the Damage extension, notes whether Composite and Render are recent
 * enough, and only then keeps the connection. isDamageNotify() and flush() rely on that kept
 * connection and come to nothing without it.
 */
#include "engine/DamageConnection.h"

#include <QSocketNotifier>

#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/render.h>
#include <xcb/xcb.h>

#include <cstdlib>

void DamageConnection::Closer::operator()(xcb_connection_t *connection) const
{
    xcb_disconnect(connection);
}

namespace {

bool hasRedirect(xcb_connection_t *connection)
{
    // This data belongs to the connection and must not be freed, unlike the version replies below.
    const xcb_query_extension_reply_t *composite = xcb_get_extension_data(connection, &xcb_composite_id);
    const xcb_query_extension_reply_t *render = xcb_get_extension_data(connection, &xcb_render_id);
    if (!composite || !composite->present || !render || !render->present)
        return false;
    // Both answer nothing before their versions have been asked.
    xcb_composite_query_version_reply_t *compositeVersion = xcb_composite_query_version_reply(
        connection, xcb_composite_query_version(connection, XCB_COMPOSITE_MAJOR_VERSION, XCB_COMPOSITE_MINOR_VERSION),
        nullptr);
    xcb_render_query_version_reply_t *renderVersion = xcb_render_query_version_reply(
        connection, xcb_render_query_version(connection, XCB_RENDER_MAJOR_VERSION, XCB_RENDER_MINOR_VERSION), nullptr);
    // Composite names a window's pixmap from 0.2 on; Render's transforms
    // and filters came with 0.6.
    const bool usable = compositeVersion && renderVersion
                        && (compositeVersion->major_version > 0 || compositeVersion->minor_version >= 2)
                        && (renderVersion->major_version > 0 || renderVersion->minor_version >= 6);
    // The replies are the caller's to free; a failed query left null, which free accepts.
    std::free(compositeVersion);
    std::free(renderVersion);
    return usable;
}

} // namespace

DamageConnection::DamageConnection(QObject *parent) : QObject(parent) {}

DamageConnection::~DamageConnection() = default;

bool DamageConnection::open()
{
    if (m_connection)
        return true;
    if (m_unavailable)
        return false;
    // Set ahead of the attempt, so that each early return below leaves it set and later calls give
    // up at once; success clears it.
    m_unavailable = true;
    std::unique_ptr<xcb_connection_t, Closer> connection(xcb_connect(nullptr, nullptr));
    // xcb_connect returns an object even when it fails, so the error state has to be asked; Closer
    // disconnects it on the way out.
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
    m_canRedirect = hasRedirect(connection.get());
    m_firstEvent = extension->first_event;
    m_connection = std::move(connection);
    m_unavailable = false;
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection.get()), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &DamageConnection::readable);
    return true;
}

bool DamageConnection::isDamageNotify(quint8 responseType) const
{
    // The top bit only marks an event sent by another client. With a first event of 91, both 91
    // and 219 (91 + 128) match.
    return m_connection && (responseType & 0x7F) == m_firstEvent + XCB_DAMAGE_NOTIFY;
}

void DamageConnection::flush()
{
    if (!m_connection)
        return;
    xcb_flush(m_connection.get());
    // A broken connection's socket can stay readable and would wake the event loop over and over.
    if (xcb_connection_has_error(m_connection.get()))
        m_notifier->setEnabled(false);
}
