#include "window/AccessibleStatusLine.h"

#include "window/StatusAnnouncer.h"

#include <QLabel>

AccessibleStatusLine::AccessibleStatusLine(QLabel *line) : QAccessibleWidget(line, QAccessible::StatusBar) {}

QString AccessibleStatusLine::text(QAccessible::Text kind) const
{
    if (kind == QAccessible::Name) {
        if (const auto *announcer = widget()->findChild<StatusAnnouncer *>(QString(), Qt::FindDirectChildrenOnly))
            return announcer->spoken();
        return static_cast<const QLabel *>(widget())->text();
    }
    return QAccessibleWidget::text(kind);
}
