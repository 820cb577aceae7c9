#pragma once

#include <QAccessibleObject>

class StatusAnnouncer;

// What the status line announces, as screen readers see it: a notification
// inside the status bar, named with the words last told, that shows each time
// it is told. A screen reader speaks a notification that appears wherever
// the focus is (Orca drops a name change of anything but the focus), and
// Orca reads one inside a status bar as the status bar's.
class AccessibleAnnouncement final : public QAccessibleObject
{
public:
    explicit AccessibleAnnouncement(StatusAnnouncer *announcer);

    [[nodiscard]] QAccessibleInterface *parent() const override;
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] QAccessibleInterface *child(int /*index*/) const override { return nullptr; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface * /*child*/) const override { return -1; }
    [[nodiscard]] QString text(QAccessible::Text kind) const override;
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::Notification; }
    [[nodiscard]] QAccessible::State state() const override;
    // No place of its own on the screen: read as the status bar's text, it
    // would be read twice.
    [[nodiscard]] QRect rect() const override { return {}; }

private:
    [[nodiscard]] StatusAnnouncer *announcer() const;
};
