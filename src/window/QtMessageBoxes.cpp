#include "window/QtMessageBoxes.h"

#include <QMessageBox>

namespace {

void showBox(QWidget *parent, QMessageBox::Icon icon, const QString &caption, const QString &text)
{
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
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
