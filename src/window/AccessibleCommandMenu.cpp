/*
 * Answers each question from the live QMenu, so items added or removed count at once. Children are
 * numbered by their position in actions(), separators and hidden items included; childCount(),
 * child() and indexOfChild() must keep to that same numbering.
 */
#include "window/AccessibleCommandMenu.h"

#include "window/AccessibleFrame.h"

#include <QAction>
#include <QMenu>

AccessibleCommandMenu::AccessibleCommandMenu(QMenu *menu) : QAccessibleWidget(menu, QAccessible::PopupMenu) {}

QMenu *AccessibleCommandMenu::menu() const
{
    return static_cast<QMenu *>(widget());
}

QAccessibleInterface *AccessibleCommandMenu::parent() const
{
    // The frame it shows over, which lists it while it shows; the toolkit
    // would name the application, which lists no popups.
    QWidget *frame = AccessibleFrame::frameOf(*menu());
    // Without a full-screen picture or a parent widget there is no frame, and the toolkit's answer
    // stands.
    return frame ? QAccessible::queryAccessibleInterface(frame) : QAccessibleWidget::parent();
}

int AccessibleCommandMenu::childCount() const
{
    return static_cast<int>(menu()->actions().size());
}

QAccessibleInterface *AccessibleCommandMenu::child(int index) const
{
    const QList<QAction *> actions = menu()->actions();
    if (index < 0 || index >= actions.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(actions[index]);
}

int AccessibleCommandMenu::indexOfChild(const QAccessibleInterface *child) const
{
    // Anything that is not an action gives -1, and so does an action of another menu, which
    // indexOf() does not find.
    auto *action = child ? qobject_cast<QAction *>(child->object()) : nullptr;
    return action ? static_cast<int>(menu()->actions().indexOf(action)) : -1;
}

QAccessibleInterface *AccessibleCommandMenu::childAt(int x, int y) const
{
    // The point comes in screen coordinates, while actionAt() expects the menu's own.
    QAction *action = menu()->actionAt(menu()->mapFromGlobal(QPoint(x, y)));
    return action ? QAccessible::queryAccessibleInterface(action) : nullptr;
}

QAccessibleInterface *AccessibleCommandMenu::focusChild() const
{
    QAction *active = menu()->activeAction();
    return active ? QAccessible::queryAccessibleInterface(active) : nullptr;
}
