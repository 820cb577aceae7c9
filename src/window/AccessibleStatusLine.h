#pragma once

#include <QAccessibleWidget>

class QLabel;

// The status line as screen readers see it: the window's status bar, which
// they find and read on request, its name the status as its announcer says
// it (the line as it shows, while a title plays).
class AccessibleStatusLine final : public QAccessibleWidget
{
public:
    explicit AccessibleStatusLine(QLabel *line);

    [[nodiscard]] QString text(QAccessible::Text kind) const override;
};
