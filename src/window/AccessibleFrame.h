#pragma once

#include <QAccessibleWidget>

class QMenu;

// The program's windows as screen readers see them: frames, the main window
// and the full-screen picture, each holding its controls and, while it is
// open over it, the command menu. The menu is a popup window of its own that
// the toolkit lists nowhere, so that a screen reader would find its items
// without a place in the tree; here it is the last child of the frame it
// shows over (the full-screen picture while there is one) for as long as it
// shows. A screen reader reads a menu only in the frame that is active.
class AccessibleFrame final : public QAccessibleWidget
{
public:
    explicit AccessibleFrame(QWidget *window);

    [[nodiscard]] int childCount() const override;
    [[nodiscard]] QAccessibleInterface *child(int index) const override;
    [[nodiscard]] int indexOfChild(const QAccessibleInterface *child) const override;

    // The frame the window's command menu shows over now.
    [[nodiscard]] static QWidget *frameOf(const QMenu &menu);

private:
    // The window's popup menus that show over this frame now.
    [[nodiscard]] QList<QMenu *> openMenus() const;
};
