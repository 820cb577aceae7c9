#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Runs a piece of work once a window's first frame has been drawn and handed
// to the display, so that what the frame does not need (the session bus, the
// desktop's services) neither delays the window's map nor its first picture.
// A window that is not drawn soon (started on another workspace, minimised)
// gets the work done after a while all the same.
class FirstFrame final : public QObject
{
    Q_OBJECT

public:
    // The longest the work waits for the window's first frame.
    static constexpr int kLatestMs = 2000;

    // Once, after the window's first paint or kLatestMs at the latest; owned
    // by the window, and gone (with the work not done) when the window goes
    // first.
    static void then(QWidget &window, std::function<void()> work);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FirstFrame(QWidget &window, std::function<void()> work);
    void run();

    QWidget &m_window;
    std::function<void()> m_work;
};
