#pragma once

#include <QObject>

class QWidget;

// The focus mark of a control the toolkit draws no mark for (a panel, a bar):
// a frame in the highlight colour along its edge, drawn over its own
// painting while it has the focus. Its children may cover the inner part.
class FocusFrame : public QObject
{
    Q_OBJECT

public:
    static constexpr int kWidth = 2;

    explicit FocusFrame(QWidget &control);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget &m_control;
};
