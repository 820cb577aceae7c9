#pragma once

#include <QAccessibleWidget>

class QMenu;

// The command menu as screen readers see it: a popup menu of the window,
// whose items and separators are its children in the menu's order, so that
// an item's place among them ("3 of 13") can be told.
class AccessibleCommandMenu final : public QAccessibleWidget
{
public:
    explicit AccessibleCommandMenu(QMenu *menu);

    [[nodiscard]] QAccessibleInterface *parent() const override;
    [[nodiscard]] int childCount() const override;
    [[nodiscard]] QAccessibleInterface *child(int index) const override;
    [[nodiscard]] int indexOfChild(const QAccessibleInterface *child) const override;
    [[nodiscard]] QAccessibleInterface *childAt(int x, int y) const override;
    [[nodiscard]] QAccessibleInterface *focusChild() const override;

private:
    [[nodiscard]] QMenu *menu() const;
};
