#pragma once

#include <QObject>

#include <array>

class QWidget;

// The focus mark of a control whose face another program draws into an X
// window of its own (the picture, drawn by libVLC): nothing the toolkit
// paints shows there, so the mark is four thin native windows of the
// highlight colour laid along the inside of its edges and stacked above it,
// shown while it has the focus.
class FocusOverlay : public QObject
{
    Q_OBJECT

public:
    static constexpr int kWidth = 3;

    explicit FocusOverlay(QWidget &control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void showOrHide();

    QWidget &m_control;
    std::array<QWidget *, 4> m_strips{};
};
