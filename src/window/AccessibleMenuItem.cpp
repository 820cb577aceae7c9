#include "window/AccessibleMenuItem.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>
#include <QWindow>

AccessibleMenuItem::AccessibleMenuItem(QMenu *menu, QAction *action) : m_menu(menu), m_action(action) {}

QString AccessibleMenuItem::spokenCaption(const QString &caption)
{
    static const QRegularExpression mnemonic(QStringLiteral("\\(&.\\)"));
    QString spoken = caption;
    spoken.remove(mnemonic);
    spoken.remove(QLatin1Char('&'));
    // "トピックの検索 ..." says that it opens a box; a reader says it as the name alone.
    if (spoken.endsWith(QLatin1String("...")))
        spoken.chop(3);
    return spoken.trimmed();
}

bool AccessibleMenuItem::isValid() const
{
    return m_menu && m_action;
}

QObject *AccessibleMenuItem::object() const
{
    return m_action;
}

QWindow *AccessibleMenuItem::window() const
{
    return m_menu ? m_menu->windowHandle() : nullptr;
}

QAccessibleInterface *AccessibleMenuItem::childAt(int /*x*/, int /*y*/) const
{
    return nullptr;
}

QAccessibleInterface *AccessibleMenuItem::parent() const
{
    return m_menu ? QAccessible::queryAccessibleInterface(m_menu) : nullptr;
}

QAccessibleInterface *AccessibleMenuItem::child(int /*index*/) const
{
    return nullptr;
}

int AccessibleMenuItem::childCount() const
{
    return 0;
}

int AccessibleMenuItem::indexOfChild(const QAccessibleInterface * /*child*/) const
{
    return -1;
}

QString AccessibleMenuItem::text(QAccessible::Text kind) const
{
    if (!isValid() || m_action->isSeparator())
        return {};
    switch (kind) {
    case QAccessible::Name:
        return spokenCaption(m_action->text());
    case QAccessible::Accelerator: {
        // The mnemonic letter, which opens the item while the menu shows.
        const qsizetype amp = m_action->text().indexOf(QLatin1Char('&'));
        return amp >= 0 && amp + 1 < m_action->text().size() ? m_action->text().mid(amp + 1, 1) : QString();
    }
    default:
        return {};
    }
}

void AccessibleMenuItem::setText(QAccessible::Text /*kind*/, const QString & /*text*/) {}

QRect AccessibleMenuItem::rect() const
{
    if (!isValid())
        return {};
    return m_menu->actionGeometry(m_action).translated(m_menu->mapToGlobal(QPoint(0, 0)));
}

QAccessible::Role AccessibleMenuItem::role() const
{
    if (isValid() && m_action->isSeparator())
        return QAccessible::Separator;
    // A check item: the toolkit's bridge has no role of its own for one in
    // a menu, and a check box says what it is and whether it is on.
    if (isValid() && m_action->isCheckable())
        return QAccessible::CheckBox;
    return QAccessible::MenuItem;
}

QAccessible::State AccessibleMenuItem::state() const
{
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    if (!m_menu->isVisible() || !m_action->isVisible())
        state.invisible = true;
    if (m_action->isSeparator() || !m_action->isEnabled())
        state.disabled = true;
    else
        state.focusable = true;
    if (m_menu->activeAction() == m_action)
        state.focused = true;
    if (m_action->isCheckable()) {
        state.checkable = true;
        state.checked = m_action->isChecked();
    }
    return state;
}

void *AccessibleMenuItem::interface_cast(QAccessible::InterfaceType type)
{
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
}

QStringList AccessibleMenuItem::actionNames() const
{
    if (!isValid() || m_action->isSeparator() || !m_action->isEnabled())
        return {};
    return {m_action->isCheckable() ? toggleAction() : pressAction()};
}

void AccessibleMenuItem::doAction(const QString &actionName)
{
    if (!actionNames().contains(actionName))
        return;
    // As a click on it: the menu closes, then the item runs.
    QPointer<QAction> action = m_action;
    m_menu->hide();
    if (action)
        action->trigger();
}

QStringList AccessibleMenuItem::keyBindingsForAction(const QString & /*actionName*/) const
{
    return {};
}
