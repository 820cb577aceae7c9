/*
 * Extends the toolkit's list of a window's children with the menus open over it: the toolkit's
 * children keep their indexes and the menus follow. openMenus() works the list out anew at each
 * call, and frameOf(), which the menu's own parent() uses too, decides the frame, so that both
 * directions of the tree agree.
 */
#include "window/AccessibleFrame.h"

#include "player/FullScreenWindow.h"

#include <QApplication>
#include <QMenu>

AccessibleFrame::AccessibleFrame(QWidget *window) : QAccessibleWidget(window, QAccessible::Window) {}

QWidget *AccessibleFrame::frameOf(const QMenu &menu)
{
    if (FullScreenWindow *fullScreen = FullScreenWindow::shown())
        return fullScreen;
    return menu.parentWidget();
}

QList<QMenu *> AccessibleFrame::openMenus() const
{
    // The main window owns the menus, wherever they show.
    QList<QMenu *> menus;
    // Searches all top-level windows, as this frame may be the full-screen one, which is not the
    // menus' parent.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (QLatin1String(window->metaObject()->className()) != QLatin1String("FrmMain"))
            continue;
        for (QMenu *menu : window->findChildren<QMenu *>(Qt::FindDirectChildrenOnly)) {
            if (menu->isVisible() && frameOf(*menu) == widget())
                menus.append(menu);
        }
    }
    return menus;
}

int AccessibleFrame::childCount() const
{
    return QAccessibleWidget::childCount() + static_cast<int>(openMenus().size());
}

QAccessibleInterface *AccessibleFrame::child(int index) const
{
    const int controls = QAccessibleWidget::childCount();
    if (index < controls)
        return QAccessibleWidget::child(index);
    const QList<QMenu *> menus = openMenus();
    // With 4 controls and one open menu, index 4 is the menu and 5 is nothing. A menu closed since
    // the children were counted ends here too.
    if (index - controls >= menus.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(menus[index - controls]);
}

int AccessibleFrame::indexOfChild(const QAccessibleInterface *child) const
{
    if (auto *menu = child ? qobject_cast<QMenu *>(child->object()) : nullptr) {
        const qsizetype at = openMenus().indexOf(menu);
        // A menu that is closed, or shows over another frame, is no child of this one.
        return at < 0 ? -1 : QAccessibleWidget::childCount() + static_cast<int>(at);
    }
    return QAccessibleWidget::indexOfChild(child);
}
