#include "player/FullScreenWindow.h"

#include "player/IdlePointerHider.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QScreen>

FullScreenWindow::FullScreenWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("MSWebDVD1_FullScreen"));
    // The program ends with its main window, whatever this one is doing.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAttribute(Qt::WA_NativeWindow);
    // Its black ground is painted wherever the picture's window does not
    // cover it: the overlay is drawn in this window's backing store, and what
    // it drew would stay in the bars beside the picture after it has moved
    // or gone.
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setFocusPolicy(Qt::StrongFocus);
    // The pointer stays out of the picture while the mouse rests.
    m_pointerHider = new IdlePointerHider(*this);
    connect(m_pointerHider, &IdlePointerHider::moved, this, &FullScreenWindow::pointerMoved);
}

void FullScreenWindow::showOn(QScreen *screen)
{
    if (screen) {
        setScreen(screen);
        setGeometry(screen->geometry());
    }
    showFullScreen();
    raise();
    activateWindow();
}

FullScreenWindow *FullScreenWindow::shown()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *fullScreen = qobject_cast<FullScreenWindow *>(window); fullScreen && fullScreen->isVisible())
            return fullScreen;
    }
    return nullptr;
}

bool FullScreenWindow::pointerHidden() const
{
    return m_pointerHider->pointerHidden();
}

void FullScreenWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        emit leaveRequested();
        return;
    }
    emit keyForDisc(event->key(), event->isAutoRepeat());
}

void FullScreenWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit resized(size() * devicePixelRatio());
}

void FullScreenWindow::closeEvent(QCloseEvent *event)
{
    event->ignore();
    emit closeRequested();
}
