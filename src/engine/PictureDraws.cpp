#include "engine/PictureDraws.h"

#include "engine/DamageConnection.h"
#include "engine/PlaybackClock.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdlib>

PictureDraws::PictureDraws(QObject *parent) : QObject(parent), m_x(new DamageConnection(this))
{
    connect(m_x, &DamageConnection::readable, this, &PictureDraws::readEvents);
}

PictureDraws::~PictureDraws()
{
    watch(0);
}

bool PictureDraws::watch(quint32 window)
{
    if (m_damage != 0) {
        // The window may be gone already; the error that brings is dropped.
        xcb_damage_destroy(m_x->get(), m_damage);
        m_x->flush();
        m_damage = 0;
    }
    if (window == 0 || !m_x->open())
        return false;
    m_damage = xcb_generate_id(m_x->get());
    // One event each time the window turns from unchanged to changed; taking
    // the change away after each event makes the next drawing tell again.
    xcb_damage_create(m_x->get(), m_damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
    m_x->flush();
    return true;
}

void PictureDraws::readEvents()
{
    bool drawnNow = false;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_x->get())) {
        if (m_x->isDamageNotify(event->response_type)) {
            const auto *notify = reinterpret_cast<const xcb_damage_notify_event_t *>(event);
            if (notify->damage == m_damage) {
                xcb_damage_subtract(m_x->get(), m_damage, XCB_NONE, XCB_NONE);
                drawnNow = true;
            }
        }
        std::free(event);
    }
    m_x->flush();
    if (drawnNow)
        emit drawn(PlaybackClock::wallNow());
}
