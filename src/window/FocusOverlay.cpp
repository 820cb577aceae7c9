#include "window/FocusOverlay.h"

#include <QEvent>
#include <QFocusFrame>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace {

// One side of the mark. The toolkit's focus-frame widget, which screen
// readers leave out of the window's tree, painted in the highlight colour.
class FocusStrip final : public QFocusFrame
{
public:
    using QFocusFrame::QFocusFrame;

protected:
    void paintEvent(QPaintEvent * /*event*/) override
    {
        QPainter(this).fillRect(rect(), palette().color(QPalette::Active, QPalette::Highlight));
    }
};

} // namespace

FocusOverlay::FocusOverlay(QWidget &control) : QObject(&control), m_control(control)
{
    QWidget *parent = control.parentWidget();
    for (QWidget *&strip : m_strips) {
        // Siblings of the control, owned by its parent.
        strip = new FocusStrip(parent);
        strip->setObjectName(control.objectName() + QStringLiteral("_focus"));
        // The parents stay as they are when it gets a window of its own.
        strip->setAttribute(Qt::WA_DontCreateNativeAncestors);
        strip->setAttribute(Qt::WA_TransparentForMouseEvents);
        strip->setFocusPolicy(Qt::NoFocus);
        strip->hide();
    }
    place();
    control.installEventFilter(this);
}

bool FocusOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_control) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            place();
            break;
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Show:
        case QEvent::Hide:
        // The control's own window, made while the mark shows, would hide it.
        case QEvent::WinIdChange:
            showOrHide();
            break;
        default:
            break;
        }
    }
    return false;
}

void FocusOverlay::place()
{
    const QRect area = m_control.geometry();
    const int across = std::min({kWidth, area.width(), area.height()});
    m_strips[0]->setGeometry(area.left(), area.top(), area.width(), across);
    m_strips[1]->setGeometry(area.left(), area.bottom() - across + 1, area.width(), across);
    m_strips[2]->setGeometry(area.left(), area.top(), across, area.height());
    m_strips[3]->setGeometry(area.right() - across + 1, area.top(), across, area.height());
}

void FocusOverlay::showOrHide()
{
    const bool marked = m_control.hasFocus() && m_control.isVisible();
    for (QWidget *strip : m_strips) {
        // A window of its own, so that it stacks above the control's: made
        // when first needed, after the control's own and not before the
        // window's first frame.
        if (marked && m_control.internalWinId() != 0)
            strip->setAttribute(Qt::WA_NativeWindow);
        strip->setVisible(marked);
        // The control's own window may have been made or moved since.
        if (marked)
            strip->raise();
    }
}
