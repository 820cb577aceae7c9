#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Runs a piece of work once a window's first frame has been drawn and handed
// to the display, so that what the frame does not need (the session bus, the
// desktop's services) neither delays the window's map nor its first picture.
// A window that is not on the screen after a while (started on another
// workspace, minimised) has no frame to wait for and gets the work done all
// the same; one that is waits for its frame however slow that is.
class FirstFrame final : public QObject
{
    Q_OBJECT

public:
    // How long a window that is not on the screen is given to come.
    static constexpr int kLatestMs = 2000;

    // Once, after the window's first paint, or after latestMs when the window
    // is not on the screen by then; owned by the window, and gone (with the
    // work not done) when the window goes first.
    static void then(QWidget &window, std::function<void()> work, int latestMs = kLatestMs);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FirstFrame(QWidget &window, std::function<void()> work, int latestMs);
    void runUnlessOnTheScreen();
    void run();

    QWidget &m_window;
    std::function<void()> m_work;
};
