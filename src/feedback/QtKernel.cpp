/*
 * Answers the poll from Qt's application state plus one flag: the application-wide event filter
 * sets it on a right press and GetAsyncKeyState clears it, so a click that begins and ends between
 * two polls is still reported once.
 */
#include "feedback/QtKernel.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QWidget>

QtKernel::QtKernel(QObject *parent) : QObject(parent)
{
    qApp->installEventFilter(this);
}

quintptr QtKernel::GetForegroundWindow()
{
    const QWidget *active = QApplication::activeWindow();
    return active ? static_cast<quintptr>(active->internalWinId()) : 0;
}

qint16 QtKernel::GetAsyncKeyState(int virtualKey)
{
    if (virtualKey != VK_RBUTTON)
        return 0;
    quint16 state = 0;
    if (QGuiApplication::mouseButtons() & Qt::RightButton)
        state |= 0x8000;
    // Reading clears the flag: a press already released gives 0x0001, a new one still held 0x8001,
    // and one held since an earlier query 0x8000.
    if (std::exchange(m_rightPressedSinceQuery, false))
        state |= 0x0001;
    return static_cast<qint16>(state);
}

bool QtKernel::GetCursorPos(QPoint &point)
{
    point = QCursor::pos();
    return true;
}

bool QtKernel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
        m_rightPressedSinceQuery = true;
    return QObject::eventFilter(watched, event);
}
