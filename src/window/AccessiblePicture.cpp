/*
 * Tells a screen reader where the picture is on the screen: the full-screen window's area if one
 * exists, otherwise the widget's own.
 */
#include "window/AccessiblePicture.h"

#include "player/FullScreenWindow.h"

AccessiblePicture::AccessiblePicture(QWidget *picture) : QAccessibleWidget(picture, QAccessible::Client) {}

QRect AccessiblePicture::rect() const
{
    if (const FullScreenWindow *fullScreen = FullScreenWindow::shown())
        return {fullScreen->mapToGlobal(QPoint(0, 0)), fullScreen->size()};
    return QAccessibleWidget::rect();
}
