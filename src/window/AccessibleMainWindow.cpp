/*
 * Appends the window's visible popup menus to the children the toolkit lists for it. childCount(),
 * child() and indexOfChild() share one numbering, controls first and then menus, and must change
 * together.
 */
#include "window/AccessibleMainWindow.h"

#include <QMenu>

AccessibleMainWindow::AccessibleMainWindow(QWidget *window) : QAccessibleWidget(window, QAccessible::Window) {}

QList<QMenu *> AccessibleMainWindow::openMenus() const
{
    QList<QMenu *> menus;
    // Direct children only: a menu nested deeper, such as a submenu owned by another menu, is not
    // listed as the window's.
    for (QMenu *menu : widget()->findChildren<QMenu *>(Qt::FindDirectChildrenOnly)) {
        if (menu->isVisible())
            menus.append(menu);
    }
    return menus;
}

int AccessibleMainWindow::childCount() const
{
    return QAccessibleWidget::childCount() + static_cast<int>(openMenus().size());
}

QAccessibleInterface *AccessibleMainWindow::child(int index) const
{
    const int controls = QAccessibleWidget::childCount();
    if (index < controls)
        return QAccessibleWidget::child(index);
    const QList<QMenu *> menus = openMenus();
    // The menus are looked up afresh, so one that closed after the count gives nothing instead of
    // an index past the end.
    if (index - controls >= menus.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(menus[index - controls]);
}

int AccessibleMainWindow::indexOfChild(const QAccessibleInterface *child) const
{
    if (auto *menu = child ? qobject_cast<QMenu *>(child->object()) : nullptr) {
        // A hidden menu is not in the list and gives -1, not the number of controls less one.
        const qsizetype at = openMenus().indexOf(menu);
        return at < 0 ? -1 : QAccessibleWidget::childCount() + static_cast<int>(at);
    }
    return QAccessibleWidget::indexOfChild(child);
}
