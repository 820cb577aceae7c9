#include "engine/PictureCover.h"

#include "engine/DamageConnection.h"
#include "engine/EngineLog.h"
#include "engine/PlaybackClock.h"

#include <QTimer>

#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/render.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

// libVLC's window fills the picture's across or down, within rounding.
constexpr int kFillSlack = 2;
// A drawing to scale runs down the middle column but for what a disc's frame
// may leave out at its edges.
constexpr int kEdgePercent = 3;
// A disc's frames are at most this wide and high in their own pixels.
constexpr int kWidestFrame = 720;
constexpr int kTallestFrame = 576;

// The Render format of a visual; 0 where the server has none.
xcb_render_pictformat_t formatFor(xcb_connection_t *connection, xcb_visualid_t visual)
{
    xcb_render_query_pict_formats_reply_t *formats =
        xcb_render_query_pict_formats_reply(connection, xcb_render_query_pict_formats(connection), nullptr);
    if (!formats)
        return 0;
    xcb_render_pictformat_t found = 0;
    for (auto screen = xcb_render_query_pict_formats_screens_iterator(formats); screen.rem && !found;
         xcb_render_pictscreen_next(&screen)) {
        for (auto depth = xcb_render_pictscreen_depths_iterator(screen.data); depth.rem && !found;
             xcb_render_pictdepth_next(&depth)) {
            const xcb_render_pictvisual_t *visuals = xcb_render_pictdepth_visuals(depth.data);
            for (int i = 0; i < xcb_render_pictdepth_visuals_length(depth.data); ++i)
                if (visuals[i].visual == visual)
                    found = visuals[i].format;
        }
    }
    std::free(formats);
    return found;
}

xcb_visualid_t visualOf(xcb_connection_t *connection, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t *attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    if (!attributes)
        return 0;
    const xcb_visualid_t visual = attributes->visual;
    std::free(attributes);
    return visual;
}

xcb_render_fixed_t fixed(double value)
{
    return static_cast<xcb_render_fixed_t>(value * 65536.0);
}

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
        if (m_redirected && m_libvlcWindow != 0)
            xcb_composite_unredirect_window(connection, m_libvlcWindow, XCB_COMPOSITE_REDIRECT_MANUAL);
        dropDrawing();
        forgetDrawn();
        if (m_copy != 0) {
            xcb_render_free_picture(connection, m_copyPicture);
            xcb_destroy_window(connection, m_copy);
        }
        m_x->flush();
    }
    m_surface = 0;
    std::fill(std::begin(m_covers), std::end(m_covers), 0u);
    m_copy = 0;
    m_copyPicture = 0;
    m_copyShown = false;
    m_redirected = false;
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
    // The copy: no background of its own, what it shows is drawn in it.
    const xcb_render_pictformat_t copyFormat = m_x->canRedirect() ? formatFor(connection, visualOf(connection, window)) : 0;
    if (copyFormat != 0) {
        m_copy = xcb_generate_id(connection);
        const quint32 copyAttributes[] = {XCB_BACK_PIXMAP_NONE, XCB_EVENT_MASK_EXPOSURE};
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_copy, window, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, copyAttributes);
        m_copyPicture = xcb_generate_id(connection);
        xcb_render_create_picture(connection, m_copyPicture, m_copy, copyFormat, 0, nullptr);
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
    if (m_redirected && m_libvlcWindow != 0)
        xcb_composite_unredirect_window(m_x->get(), m_libvlcWindow, XCB_COMPOSITE_REDIRECT_MANUAL);
    m_libvlcWindow = window;
    m_libvlcX = x;
    m_libvlcY = y;
    m_libvlcWidth = width;
    m_libvlcHeight = height;
    // Each drawing's rectangle, as far as it shows past the cover.
    m_damage = xcb_generate_id(m_x->get());
    xcb_damage_create(m_x->get(), m_damage, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    m_redirected = redirect();
    qCDebug(lcEngine, "libVLC's new window %ux%u: %s", width, height,
            m_redirected ? "drawn off the screen until it draws to scale" : "covered until it draws to scale");
    cover(true);
}

bool PictureCover::redirect()
{
    xcb_connection_t *connection = m_x->get();
    m_wholeDrawings = 0;
    m_sawUnscaled = false;
    m_resized = false;
    if (m_copy == 0)
        return false;
    m_libvlcFormat = formatFor(connection, visualOf(connection, m_libvlcWindow));
    xcb_get_geometry_reply_t *geometry =
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, m_libvlcWindow), nullptr);
    if (m_libvlcFormat == 0 || !geometry) {
        std::free(geometry);
        return false;
    }
    m_libvlcDepth = geometry->depth;
    std::free(geometry);
    // Refused where another client draws the window off the screen already.
    const xcb_void_cookie_t redirected =
        xcb_composite_redirect_window_checked(connection, m_libvlcWindow, XCB_COMPOSITE_REDIRECT_MANUAL);
    markDrawingsFromHere();
    if (xcb_generic_error_t *error = xcb_request_check(connection, redirected)) {
        std::free(error);
        return false;
    }
    nameDrawn();
    return true;
}

void PictureCover::nameDrawn()
{
    // What the window holds off the screen, kept as it is when the window
    // changes size (the X server then gives it a new pixmap).
    xcb_connection_t *connection = m_x->get();
    forgetDrawn();
    m_drawn = xcb_generate_id(connection);
    xcb_composite_name_window_pixmap(connection, m_libvlcWindow, m_drawn);
}

void PictureCover::forgetDrawn()
{
    if (m_drawn != 0)
        xcb_free_pixmap(m_x->get(), m_drawn);
    m_drawn = 0;
}

void PictureCover::markDrawingsFromHere()
{
    // Events carry the number of this connection's last request the server
    // had done as it sent them: those sent before this one's are of what
    // came before.
    m_countFrom = xcb_no_operation(m_x->get()).sequence;
}

void PictureCover::keepDrawing(int x, int y, int width, int height)
{
    xcb_connection_t *connection = m_x->get();
    dropDrawing();
    m_drawing = xcb_generate_id(connection);
    xcb_create_pixmap(connection, m_libvlcDepth, m_drawing, m_libvlcWindow, static_cast<quint16>(width),
                      static_cast<quint16>(height));
    const xcb_gcontext_t context = xcb_generate_id(connection);
    xcb_create_gc(connection, context, m_drawing, 0, nullptr);
    xcb_copy_area(connection, m_drawn, m_drawing, context, static_cast<qint16>(x), static_cast<qint16>(y), 0, 0,
                  static_cast<quint16>(width), static_cast<quint16>(height));
    xcb_free_gc(connection, context);
    m_drawingPicture = xcb_generate_id(connection);
    xcb_render_create_picture(connection, m_drawingPicture, m_drawing, m_libvlcFormat, 0, nullptr);
    static constexpr char kFilter[] = "good";
    xcb_render_set_picture_filter(connection, m_drawingPicture, sizeof kFilter - 1, kFilter, 0, nullptr);
    m_drawnWidth = width;
    m_drawnHeight = height;
}

void PictureCover::dropDrawing()
{
    if (m_drawing == 0)
        return;
    xcb_render_free_picture(m_x->get(), m_drawingPicture);
    xcb_free_pixmap(m_x->get(), m_drawing);
    m_drawing = 0;
    m_drawingPicture = 0;
}

void PictureCover::drawnOffScreen(int left, int top, int right, int bottom)
{
    qCDebug(lcEngine, "libVLC drew %d,%d-%d,%d off the screen in its window of %dx%d", left, top, right, bottom,
            m_libvlcWidth, m_libvlcHeight);
    emit drawn(PlaybackClock::wallNow());
    // libVLC places its window before it draws to scale: a drawing in a
    // window not yet placed is unscaled.
    const bool whole = left <= kFillSlack && top <= kFillSlack && right >= m_libvlcWidth - kFillSlack
                       && bottom >= m_libvlcHeight - kFillSlack;
    if (fills() && whole) {
        // A window larger than any frame is filled by a picture to scale
        // only, and so is one after an unscaled drawing or one libVLC has
        // resized (it makes its window of the frame's size and resizes it
        // only as it takes the window's size in); one no larger may hold an
        // unscaled crop first.
        const bool largerThanAFrame =
            m_libvlcWidth > kWidestFrame + kFillSlack || m_libvlcHeight > kTallestFrame + kFillSlack;
        if (largerThanAFrame || m_sawUnscaled || m_resized || ++m_wholeDrawings > 1)
            cover(false);
        return;
    }
    m_sawUnscaled = true;
    keepDrawing(left, top, right - left, bottom - top);
    showCopy();
}

void PictureCover::showCopy()
{
    if (m_drawing == 0 || m_libvlcWidth <= 0 || m_libvlcHeight <= 0)
        return;
    xcb_connection_t *connection = m_x->get();
    // Where libVLC's window is, or will be once placed: of its shape (the
    // frame's, as libVLC makes it), as large as the picture's window holds,
    // in its middle.
    int x = m_libvlcX, y = m_libvlcY, width = m_libvlcWidth, height = m_libvlcHeight;
    if (!fills()) {
        const double scale = std::min(static_cast<double>(m_width) / m_libvlcWidth,
                                      static_cast<double>(m_height) / m_libvlcHeight);
        width = std::max(1, static_cast<int>(m_libvlcWidth * scale + 0.5));
        height = std::max(1, static_cast<int>(m_libvlcHeight * scale + 0.5));
        x = (m_width - width) / 2;
        y = (m_height - height) / 2;
    }
    const quint32 geometry[] = {static_cast<quint32>(x), static_cast<quint32>(y), static_cast<quint32>(width),
                                static_cast<quint32>(height), XCB_STACK_MODE_ABOVE};
    xcb_configure_window(connection, m_copy,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT
                             | XCB_CONFIG_WINDOW_STACK_MODE,
                         geometry);
    if (!m_copyShown)
        xcb_map_window(connection, m_copy);
    m_copyShown = true;
    // Each of the copy's pixels from where it falls in the drawing.
    const xcb_render_transform_t spread = {fixed(static_cast<double>(m_drawnWidth) / width), 0, 0,
                                           0, fixed(static_cast<double>(m_drawnHeight) / height), 0,
                                           0, 0, fixed(1)};
    xcb_render_set_picture_transform(connection, m_drawingPicture, spread);
    xcb_render_composite(connection, XCB_RENDER_PICT_OP_SRC, m_drawingPicture, XCB_NONE, m_copyPicture, 0, 0, 0, 0, 0,
                         0, static_cast<quint16>(width), static_cast<quint16>(height));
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
    if (!on && m_copyShown) {
        xcb_unmap_window(connection, m_copy);
        m_copyShown = false;
    }
    if (!on) {
        dropDrawing();
        forgetDrawn();
    }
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
    if (on && m_copyShown) {
        const quint32 above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(connection, m_copy, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }
    // Back on the screen, as it was last drawn, once nothing lies over it.
    if (!on && m_redirected) {
        if (m_libvlcWindow != 0)
            xcb_composite_unredirect_window(connection, m_libvlcWindow, XCB_COMPOSITE_REDIRECT_MANUAL);
        m_redirected = false;
    }
    m_x->flush();
}

void PictureCover::readEvents()
{
    bool top = false;
    bool bottom = false;
    bool right = false;
    // What libVLC drew off the screen in this batch.
    int drawnLeft = INT_MAX, drawnTop = INT_MAX, drawnRight = INT_MIN, drawnBottom = INT_MIN;
    bool exposed = false;
    const auto drawnSoFar = [&] {
        if (m_covering && m_redirected && drawnRight > drawnLeft && drawnBottom > drawnTop)
            drawnOffScreen(drawnLeft, drawnTop, drawnRight, drawnBottom);
        drawnLeft = drawnTop = INT_MAX;
        drawnRight = drawnBottom = INT_MIN;
    };
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_x->get())) {
        const int type = event->response_type & 0x7F;
        if (m_x->isDamageNotify(event->response_type)) {
            const auto *damage = reinterpret_cast<const xcb_damage_notify_event_t *>(event);
            if (damage->damage == m_damage && m_damage != 0) {
                if (!m_redirected)
                    drawnAt(damage->area.x, damage->area.y, damage->area.width, damage->area.height, top, bottom, right);
                else if (static_cast<qint32>(event->full_sequence - m_countFrom) >= 0) {
                    drawnLeft = std::min<int>(drawnLeft, damage->area.x);
                    drawnTop = std::min<int>(drawnTop, damage->area.y);
                    drawnRight = std::max(drawnRight, damage->area.x + damage->area.width);
                    drawnBottom = std::max(drawnBottom, damage->area.y + damage->area.height);
                }
                xcb_damage_subtract(m_x->get(), m_damage, XCB_NONE, XCB_NONE);
            }
        }
        switch (type) {
        case XCB_CREATE_NOTIFY: {
            const auto *created = reinterpret_cast<const xcb_create_notify_event_t *>(event);
            // A new output's window: covered until libVLC draws it to scale.
            if (created->parent == m_surface && created->window != m_copy
                && std::find(std::begin(m_covers), std::end(m_covers), created->window) == std::end(m_covers)) {
                libvlcWindowMade(created->window, created->x, created->y, created->width, created->height);
                top = bottom = right = false;
                drawnLeft = drawnTop = INT_MAX;
                drawnRight = drawnBottom = INT_MIN;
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
                exposed = exposed || m_copyShown;
            } else if (configured->window == m_libvlcWindow) {
                // What libVLC drew before, where it was drawn. Off the screen,
                // a window of a new size is told drawn as the X server moves
                // its pixels over: none of libVLC's.
                const bool resized = configured->width != m_libvlcWidth || configured->height != m_libvlcHeight;
                if (m_redirected && resized) {
                    drawnSoFar();
                    m_resized = true;
                    markDrawingsFromHere();
                    if (m_redirected)
                        nameDrawn();
                }
                m_libvlcX = configured->x;
                m_libvlcY = configured->y;
                m_libvlcWidth = configured->width;
                m_libvlcHeight = configured->height;
                // The column by its right edge moves with it, and the copy.
                if (m_covering)
                    cover(true);
                exposed = exposed || m_copyShown;
            }
            break;
        }
        case XCB_EXPOSE:
            exposed = exposed || reinterpret_cast<const xcb_expose_event_t *>(event)->window == m_copy;
            break;
        case XCB_DESTROY_NOTIFY: {
            const auto *destroyed = reinterpret_cast<const xcb_destroy_notify_event_t *>(event);
            // Its damage goes with it.
            if (destroyed->window == m_libvlcWindow) {
                m_libvlcWindow = 0;
                m_damage = 0;
                m_redirected = false;
                forgetDrawn();
                cover(false);
            }
            break;
        }
        default:
            break;
        }
        std::free(event);
    }
    const bool drawn = drawnRight > drawnLeft && drawnBottom > drawnTop;
    drawnSoFar();
    if (!drawn && m_covering && m_copyShown && exposed)
        showCopy();
    // One drawing reaches the picture's top and bottom edges and its right
    // one: it has its scale.
    if (m_covering && !m_redirected && fills() && top && bottom && right)
        cover(false);
    m_x->flush();
}
