#pragma once

#include <QObject>

#include <functional>

class QWidget;

// Runs a piece of work once a window's first frame has been drawn and handed
// to the display, so that what the frame does not need (the session bus, the
// desktop's services) neither delays the window's map nor its first picture.
class FirstFrame final : public QObject
{
    Q_OBJECT

public:
    // Once, after the window's first paint; owned by the window, and gone
    // (with the work not done) when the window goes first.
    static void then(QWidget &window, std::function<void()> work);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FirstFrame(QWidget &window, std::function<void()> work);

    std::function<void()> m_work;
};
