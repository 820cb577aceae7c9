/*
 * Samples the pointer's position on a timer that runs from the window's Show event to its Hide: a
 * change restarts the idle clock and brings the pointer back, a long enough rest blanks it.
 */
#include "player/IdlePointerHider.h"

#include <QCursor>
#include <QEvent>
#include <QWidget>

IdlePointerHider::IdlePointerHider(QWidget &window) : QObject(&window), m_window(window)
{
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &IdlePointerHider::poll);
    window.installEventFilter(this);
    // A window shown already sends no Show event to start the polling.
    if (window.isVisible())
        start();
}

bool IdlePointerHider::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_window) {
        if (event->type() == QEvent::Show)
            start();
        else if (event->type() == QEvent::Hide)
            stop();
    }
    return false;
}

void IdlePointerHider::start()
{
    m_lastPosition = QCursor::pos(m_window.screen());
    m_still.start();
    m_poll.start();
}

void IdlePointerHider::stop()
{
    // With polling stopped, nothing else would bring a blanked pointer back.
    m_poll.stop();
    setHidden(false);
}

void IdlePointerHider::poll()
{
    const QPoint position = QCursor::pos(m_window.screen());
    // After a last move at 0 ms, the poll at about 1000 ms hides the pointer.
    if (position != m_lastPosition) {
        m_lastPosition = position;
        m_still.start();
        setHidden(false);
        emit moved();
    } else if (!m_hidden && m_still.elapsed() >= kIdleMs) {
        setHidden(true);
    }
}

void IdlePointerHider::setHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    if (hidden)
        m_window.setCursor(Qt::BlankCursor);
    else
        m_window.unsetCursor();
}
