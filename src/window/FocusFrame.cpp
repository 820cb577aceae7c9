/*
 * Keeps no focus state of its own: a focus change only asks the control for a repaint, and that
 * paint reads hasFocus() afresh to draw or omit the mark.
 */
#include "window/FocusFrame.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

FocusFrame::FocusFrame(QWidget &control) : QObject(&control), m_control(control)
{
    control.installEventFilter(this);
}

bool FocusFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &m_control)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        m_control.update();
        return false;
    case QEvent::Paint: {
        // The control paints itself first; the mark goes on top, within the
        // same paint.
        static_cast<QObject &>(m_control).event(event);
        if (m_control.hasFocus()) {
            QPainter painter(&m_control);
            const QColor colour = m_control.palette().color(QPalette::Active, QPalette::Highlight);
            const QRect edge = m_control.rect();
            painter.fillRect(edge.left(), edge.top(), edge.width(), kWidth, colour);
            // QRect's bottom() is the last row inside, hence the + 1: with top 0 and height 100 it
            // is 99, and the strip fills rows 98 and 99.
            painter.fillRect(edge.left(), edge.bottom() - kWidth + 1, edge.width(), kWidth, colour);
            painter.fillRect(edge.left(), edge.top(), kWidth, edge.height(), colour);
            painter.fillRect(edge.right() - kWidth + 1, edge.top(), kWidth, edge.height(), colour);
        }
        // The direct event() call, which passes no filters, has already painted the control;
        // returning false would paint it again over the mark.
        return true;
    }
    default:
        return false;
    }
}
