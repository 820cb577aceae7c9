#pragma once

#include <QAccessibleWidget>

class QMenu;

// The program's window as screen readers see it: a frame, holding its
// controls and, while it is open, the command menu. The menu is a popup
// window of its own that the toolkit lists nowhere, so that a screen reader
// would find its items without a place in the tree; here it is the window's
// last child for as long as it shows.
class AccessibleMainWindow final : public QAccessibleWidget
{
public:
    explicit AccessibleMainWindow(QWidget *window);

    [[nodiscard]] int childCount() const override;
    [[nodiscard]] QAccessibleInterface *child(int index) const override;
    [[nodiscard]] int indexOfChild(const QAccessibleInterface *child) const override;

private:
    // The window's popup menus that show now.
    [[nodiscard]] QList<QMenu *> openMenus() const;
};
