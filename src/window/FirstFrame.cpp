#include "window/FirstFrame.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

void FirstFrame::then(QWidget &window, std::function<void()> work)
{
    // The window owns it.
    new FirstFrame(window, std::move(work));
}

FirstFrame::FirstFrame(QWidget &window, std::function<void()> work) : QObject(&window), m_work(std::move(work))
{
    window.installEventFilter(this);
}

bool FirstFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint) {
        watched->removeEventFilter(this);
        // After the paint that is going on: the frame is flushed to the
        // display before the event loop comes to this.
        QTimer::singleShot(0, this, [this] {
            const std::function<void()> work = std::move(m_work);
            deleteLater();
            work();
        });
    }
    return QObject::eventFilter(watched, event);
}
