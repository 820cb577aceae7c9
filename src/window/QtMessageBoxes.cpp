#include "window/QtMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>

namespace {

void showBox(QWidget *parent, QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    const QPointer<QWidget> active = QApplication::activeWindow();
    box.exec();
    // Without a window manager nobody gives the focus back when the box goes,
    // and the right-click poll would answer nothing until the window is
    // clicked: the window that had it gets it again.
    if (active && active->isVisible())
        active->activateWindow();
}

} // namespace

void QtMessageBoxes::warning(const QString &caption, const QString &text)
{
    showBox(m_parent, QMessageBox::Warning, caption, text);
}

void QtMessageBoxes::information(const QString &caption, const QString &text)
{
    showBox(m_parent, QMessageBox::Information, caption, text);
}
