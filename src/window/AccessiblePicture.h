#pragma once

#include <QAccessibleWidget>

// The picture as screen readers see it: where it shows, in the window or,
// while there is one, in the full-screen window, which the picture's own X
// window moves into.
class AccessiblePicture final : public QAccessibleWidget
{
public:
    explicit AccessiblePicture(QWidget *picture);

    [[nodiscard]] QRect rect() const override;
};
