#include "engine/PictureCover.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// libVLC's window fills the picture's across or down, within rounding.
constexpr int kFillSlack = 2;

} // namespace

void PictureCover::ConnectionCloser::operator()(xcb_connection_t *connection) const
{
    xcb_disconnect(connection);
}

PictureCover::PictureCover(QObject *parent) : QObject(parent) {}

PictureCover::~PictureCover()
{
    watch(0);
}

bool PictureCover::connectOnce()
{
    if (m_connection)
        return true;
    if (m_unavailable)
        return false;
    m_unavailable = true;
    std::unique_ptr<xcb_connection_t, ConnectionCloser> connection(xcb_connect(nullptr, nullptr));
    if (!connection || xcb_connection_has_error(connection.get()))
        return false;
    m_connection = std::move(connection);
    m_unavailable = false;
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection.get()), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &PictureCover::readEvents);
    return true;
}

void PictureCover::watch(quint32 window)
{
    xcb_connection_t *connection = m_connection.get();
    if (connection && m_surface != 0) {
        // The picture's window may be gone already; the errors that brings
        // are dropped.
        const quint32 none = XCB_EVENT_MASK_NO_EVENT;
        xcb_change_window_attributes(connection, m_surface, XCB_CW_EVENT_MASK, &none);
        xcb_destroy_window(connection, m_cover);
        xcb_flush(connection);
    }
    m_surface = 0;
    m_cover = 0;
    m_libvlcWindow = 0;
    m_covering = false;
    if (window == 0 || !connectOnce())
        return;
    connection = m_connection.get();
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (!geometry)
        return;
    m_width = geometry->width;
    m_height = geometry->height;
    std::free(geometry);
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(setup).data;
    m_surface = window;
    m_cover = xcb_generate_id(connection);
    // Black, and no events of its own: what it hides is not there anyway.
    const quint32 attributes[] = {screen->black_pixel};
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_cover, window, 0, 0, static_cast<quint16>(m_width),
                      static_cast<quint16>(m_height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL, attributes);
    // Its size, and the windows libVLC makes in it: event masks are each
    // client's own, so libVLC's and the window's stay as they are.
    const quint32 mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
}

bool PictureCover::fills(int width, int height) const
{
    const bool within = width <= m_width + kFillSlack && height <= m_height + kFillSlack;
    return within && (std::abs(width - m_width) <= kFillSlack || std::abs(height - m_height) <= kFillSlack);
}

void PictureCover::cover(bool on)
{
    if (m_cover == 0)
        return;
    m_covering = on;
    xcb_connection_t *connection = m_connection.get();
    if (on) {
        // Over the whole picture's window, above libVLC's.
        const quint32 geometry[] = {0, 0, static_cast<quint32>(m_width), static_cast<quint32>(m_height),
                                    XCB_STACK_MODE_ABOVE};
        xcb_configure_window(connection, m_cover,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
                                 | XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                             geometry);
        xcb_map_window(connection, m_cover);
    } else {
        xcb_unmap_window(connection, m_cover);
    }
    xcb_flush(connection);
}

void PictureCover::readEvents()
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection.get())) {
        switch (event->response_type & 0x7F) {
        case XCB_CREATE_NOTIFY: {
            const auto *created = reinterpret_cast<const xcb_create_notify_event_t *>(event);
            // A new output's window: covered until libVLC has placed it.
            if (created->parent == m_surface && created->window != m_cover && !m_covering) {
                m_libvlcWindow = created->window;
                cover(true);
            }
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            const auto *configured = reinterpret_cast<const xcb_configure_notify_event_t *>(event);
            if (configured->window == m_surface) {
                m_width = configured->width;
                m_height = configured->height;
                if (m_covering)
                    cover(true);
            } else if (configured->window == m_libvlcWindow && m_covering && fills(configured->width, configured->height)) {
                cover(false);
            }
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto *destroyed = reinterpret_cast<const xcb_destroy_notify_event_t *>(event);
            if (destroyed->window == m_libvlcWindow) {
                m_libvlcWindow = 0;
                cover(false);
            }
            break;
        }
        default:
            break;
        }
        std::free(event);
    }
    if (xcb_connection_has_error(m_connection.get()))
        m_notifier->setEnabled(false);
}
