#include "window/FirstFrame.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

void FirstFrame::then(QWidget &window, std::function<void()> work, int latestMs)
{
    // The window owns it.
    new FirstFrame(window, std::move(work), latestMs);
}

FirstFrame::FirstFrame(QWidget &window, std::function<void()> work, int latestMs)
    : QObject(&window), m_window(window), m_work(std::move(work))
{
    window.installEventFilter(this);
    QTimer::singleShot(latestMs, this, &FirstFrame::runUnlessOnTheScreen);
}

bool FirstFrame::eventFilter(QObject *watched, QEvent *event)
{
    // After the paint that is going on: the frame is flushed to the display
    // before the event loop comes to this.
    if (event->type() == QEvent::Paint)
        QTimer::singleShot(0, this, &FirstFrame::run);
    return QObject::eventFilter(watched, event);
}

void FirstFrame::runUnlessOnTheScreen()
{
    // A window on the screen is drawn next: its frame comes first, however
    // busy the machine.
    const QWindow *handle = m_window.windowHandle();
    if (!handle || !handle->isExposed())
        run();
}

void FirstFrame::run()
{
    if (!m_work)
        return;
    m_window.removeEventFilter(this);
    const std::function<void()> work = std::move(m_work);
    m_work = nullptr;
    deleteLater();
    work();
}
