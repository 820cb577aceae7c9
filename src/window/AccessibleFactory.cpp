#include "window/AccessibleFactory.h"

#include "window/AccessibleAnnouncement.h"
#include "window/AccessibleCommandMenu.h"
#include "window/AccessibleFrame.h"
#include "window/AccessiblePicture.h"
#include "window/AccessibleMenuItem.h"
#include "window/AccessibleStatusLine.h"
#include "window/StatusAnnouncer.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QMenu>

namespace AccessibleFactory {

void install()
{
    static const bool installed = [] {
        QAccessible::installFactory(create);
        return true;
    }();
    (void)installed;
}

namespace {

// Whether an object is one of the window's own, made by it: the factory is
// asked as soon as an object is made, before it has its name.
bool ofTheWindow(const QObject *object)
{
    const QObject *owner = object ? object->parent() : nullptr;
    return owner && QLatin1String(owner->metaObject()->className()) == QLatin1String("FrmMain");
}

} // namespace

QAccessibleInterface *create(const QString &className, QObject *object)
{
    // Qt's accessibility cache owns the interfaces and drops them with their objects.
    if (auto *action = qobject_cast<QAction *>(object)) {
        auto *menu = qobject_cast<QMenu *>(action->parent());
        return menu && ofTheWindow(menu) ? new AccessibleMenuItem(menu, action) : nullptr;
    }
    if (auto *announcer = qobject_cast<StatusAnnouncer *>(object))
        return new AccessibleAnnouncement(announcer);
    if (!object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    // A plain top-level widget reads as a filler; the program's windows are
    // frames, the full-screen picture too.
    if (className == QLatin1String("FrmMain") || className == QLatin1String("FullScreenWindow"))
        return new AccessibleFrame(widget);
    // The picture, whichever player draws it.
    if (className == QLatin1String("DvdPlayer"))
        return new AccessiblePicture(widget);
    // The window's one popup menu, the command menu, and its one label, the status line.
    if (className == QLatin1String("QMenu") && ofTheWindow(object))
        return new AccessibleCommandMenu(static_cast<QMenu *>(widget));
    if (className == QLatin1String("QLabel") && ofTheWindow(object))
        return new AccessibleStatusLine(static_cast<QLabel *>(widget));
    return nullptr;
}

} // namespace AccessibleFactory
