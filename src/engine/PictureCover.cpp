#include "engine/PictureCover.h"

#include "engine/DamageConnection.h"

#include <QTimer>

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>

namespace {

// libVLC's window fills the picture's across or down, within rounding.
constexpr int kFillSlack = 2;
// A drawing to scale runs down the middle column but for what a disc's frame
// may leave out at its edges.
constexpr int kEdgePercent = 3;
// A disc's frames are at most this wide in their own pixels.
constexpr int kWidestFrame = 720;

} // namespace

PictureCover::PictureCover(QObject *parent)
    : QObject(parent), m_x(new DamageConnection(this)), m_giveUp(new QTimer(this))
{
    m_giveUp->setSingleShot(true);
    m_giveUp->setInterval(kLongestCoverMs);
    connect(m_giveUp, &QTimer::timeout, this, [this] { cover(false); });
    connect(m_x, &DamageConnection::readable, this, &PictureCover::readEvents);
}

PictureCover::~PictureCover()
{
    watch(0);
}

void PictureCover::watch(quint32 window)
{
    xcb_connection_t *connection = m_x->get();
    if (connection && m_surface != 0) {
        // The picture's window may be gone already; the errors that brings
        // are dropped.
        const quint32 none = XCB_EVENT_MASK_NO_EVENT;
        xcb_change_window_attributes(connection, m_surface, XCB_CW_EVENT_MASK, &none);
        for (const quint32 cover : m_covers)
            xcb_destroy_window(connection, cover);
        m_x->flush();
    }
    m_surface = 0;
    std::fill(std::begin(m_covers), std::end(m_covers), 0u);
    m_libvlcWindow = 0;
    m_damage = 0;
    m_covering = false;
    m_giveUp->stop();
    if (window == 0 || !m_x->open())
        return;
    connection = m_x->get();
    xcb_get_geometry_reply_t *geometry = xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
    if (!geometry)
        return;
    m_width = geometry->width;
    m_height = geometry->height;
    std::free(geometry);
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(setup).data;
    m_surface = window;
    // Black, and no events of their own: what they hide is not there anyway.
    const quint32 attributes[] = {screen->black_pixel};
    for (quint32 &cover : m_covers) {
        cover = xcb_generate_id(connection);
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, cover, window, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, attributes);
    }
    // Its size, and the windows libVLC makes in it: event masks are each
    // client's own, so libVLC's and the window's stay as they are.
    const quint32 mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, window, XCB_CW_EVENT_MASK, &mask);
    m_x->flush();
}

bool PictureCover::fills() const
{
    const bool within = m_libvlcX >= -kFillSlack && m_libvlcY >= -kFillSlack
                        && m_libvlcX + m_libvlcWidth <= m_width + kFillSlack
                        && m_libvlcY + m_libvlcHeight <= m_height + kFillSlack;
    return within
           && (std::abs(m_libvlcWidth - m_width) <= kFillSlack || std::abs(m_libvlcHeight - m_height) <= kFillSlack);
}

void PictureCover::libvlcWindowMade(quint32 window, int x, int y, int width, int height)
{
    m_libvlcWindow = window;
    m_libvlcX = x;
    m_libvlcY = y;
    m_libvlcWidth = width;
    m_libvlcHeight = height;
    // Each drawing's rectangle, as far as it shows past the cover.
    m_damage = xcb_generate_id(m_x->get());
    xcb_damage_create(m_x->get(), m_damage, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    cover(true);
}

void PictureCover::drawnAt(int x, int y, int width, int height, bool &top, bool &bottom, bool &right) const
{
    // Only what shows through the columns: a wider rectangle was drawn
    // before the cover was up (libVLC's window's own background, as it maps).
    if (width > 1)
        return;
    // In the picture's window, down the middle column.
    x += m_libvlcX;
    y += m_libvlcY;
    if (x <= m_rightColumn && x + width > m_rightColumn)
        right = true;
    const int middle = m_width / 2;
    if (x > middle || x + width <= middle)
        return;
    const int edge = m_height * kEdgePercent / 100 + kFillSlack;
    top = top || y <= edge;
    bottom = bottom || y + height >= m_height - edge;
}

int PictureCover::rightColumn() const
{
    // Just inside libVLC's window's right edge, within the picture's window,
    // where that is further right than a frame drawn unscaled reaches.
    const int right = std::min(m_libvlcX + m_libvlcWidth, m_width) - 1 - kFillSlack;
    return right > m_libvlcX + kWidestFrame + kFillSlack ? right : m_width / 2;
}

void PictureCover::cover(bool on)
{
    if (m_covers[0] == 0)
        return;
    if (on && !m_covering)
        m_giveUp->start();
    else if (!on)
        m_giveUp->stop();
    // Uncovered, libVLC's drawings are of no more interest here: every frame
    // would wake the engine for nothing.
    if (!on && m_damage != 0) {
        xcb_damage_destroy(m_x->get(), m_damage);
        m_damage = 0;
    }
    m_covering = on;
    xcb_connection_t *connection = m_x->get();
    const int middle = m_width / 2;
    m_rightColumn = rightColumn();
    const int column = m_rightColumn;
    const int half = m_height - 2 * (m_height / 4);
    const int pieces[kPieces][4] = {
        {0, 0, middle, m_height},
        {middle + 1, 0, column - middle - 1, m_height},
        {column + 1, 0, m_width - column - 1, m_height},
        {middle, m_height / 4, 1, half},
        {column, m_height / 4, 1, half},
    };
    for (int piece = 0; piece < kPieces; ++piece) {
        if (!on) {
            xcb_unmap_window(connection, m_covers[piece]);
            continue;
        }
        // Above libVLC's window.
        const quint32 geometry[] = {static_cast<quint32>(pieces[piece][0]), static_cast<quint32>(pieces[piece][1]),
                                    static_cast<quint32>(std::max(pieces[piece][2], 1)),
                                    static_cast<quint32>(std::max(pieces[piece][3], 1)), XCB_STACK_MODE_ABOVE};
        xcb_configure_window(connection, m_covers[piece],
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
                                 | XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                             geometry);
        xcb_map_window(connection, m_covers[piece]);
    }
    m_x->flush();
}

void PictureCover::readEvents()
{
    bool top = false;
    bool bottom = false;
    bool right = false;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_x->get())) {
        const int type = event->response_type & 0x7F;
        if (m_x->isDamageNotify(event->response_type)) {
            const auto *damage = reinterpret_cast<const xcb_damage_notify_event_t *>(event);
            if (damage->damage == m_damage && m_damage != 0) {
                drawnAt(damage->area.x, damage->area.y, damage->area.width, damage->area.height, top, bottom, right);
                xcb_damage_subtract(m_x->get(), m_damage, XCB_NONE, XCB_NONE);
            }
        }
        switch (type) {
        case XCB_CREATE_NOTIFY: {
            const auto *created = reinterpret_cast<const xcb_create_notify_event_t *>(event);
            // A new output's window: covered until libVLC draws it to scale.
            if (created->parent == m_surface && std::find(std::begin(m_covers), std::end(m_covers), created->window) == std::end(m_covers)) {
                libvlcWindowMade(created->window, created->x, created->y, created->width, created->height);
                top = bottom = right = false;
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
            } else if (configured->window == m_libvlcWindow) {
                m_libvlcX = configured->x;
                m_libvlcY = configured->y;
                m_libvlcWidth = configured->width;
                m_libvlcHeight = configured->height;
                // The column by its right edge moves with it.
                if (m_covering)
                    cover(true);
            }
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto *destroyed = reinterpret_cast<const xcb_destroy_notify_event_t *>(event);
            // Its damage goes with it.
            if (destroyed->window == m_libvlcWindow) {
                m_libvlcWindow = 0;
                m_damage = 0;
                cover(false);
            }
            break;
        }
        default:
            break;
        }
        std::free(event);
    }
    // One drawing reaches the picture's top and bottom edges and its right
    // one: it has its scale.
    if (m_covering && fills() && top && bottom && right)
        cover(false);
    m_x->flush();
}
