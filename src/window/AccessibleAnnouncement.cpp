/*
 * Presents a StatusAnnouncer to screen readers as a read-only object whose name is fetched from
 * lastTold() at each query, so no copy of the words is held here.
 */
#include "window/AccessibleAnnouncement.h"

#include "window/StatusAnnouncer.h"

#include <QLabel>

AccessibleAnnouncement::AccessibleAnnouncement(StatusAnnouncer *announcer) : QAccessibleObject(announcer) {}

StatusAnnouncer *AccessibleAnnouncement::announcer() const
{
    // The cast holds because the constructor accepts nothing but a StatusAnnouncer.
    return static_cast<StatusAnnouncer *>(object());
}

QAccessibleInterface *AccessibleAnnouncement::parent() const
{
    return QAccessible::queryAccessibleInterface(&announcer()->line());
}

QString AccessibleAnnouncement::text(QAccessible::Text kind) const
{
    return kind == QAccessible::Name ? announcer()->lastTold() : QString();
}

QAccessible::State AccessibleAnnouncement::state() const
{
    QAccessible::State state;
    state.readOnly = true;
    return state;
}
