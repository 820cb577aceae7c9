#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QTimer>

class QWidget;

// Hides the pointer over a window once it has stood still for a while, and
// shows it again as soon as it moves, for as long as the window is shown.
// The pointer's position is polled: over the picture the window gets no mouse
// events, which go to libVLC's X window.
class IdlePointerHider : public QObject
{
    Q_OBJECT

public:
    static constexpr int kIdleMs = 1000;
    static constexpr int kPollMs = 100;

    explicit IdlePointerHider(QWidget &window);

    [[nodiscard]] bool pointerHidden() const { return m_hidden; }

signals:
    // The pointer has moved over the screen while the window is shown.
    void moved();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void start();
    void stop();
    void poll();
    void setHidden(bool hidden);

    QWidget &m_window;
    QTimer m_poll;
    QElapsedTimer m_still;
    QPoint m_lastPosition;
    bool m_hidden = false;
};
