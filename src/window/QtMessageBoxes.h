#pragma once

#include "window/MessageBoxes.h"

#include <QPointer>
#include <QWidget>

// Message boxes shown with QMessageBox, modal to the main window.
class QtMessageBoxes final : public MessageBoxes
{
public:
    void setParentWidget(QWidget *parent) { m_parent = parent; }

    void warning(const QString &caption, const QString &text) override;
    void information(const QString &caption, const QString &text) override;

private:
    QPointer<QWidget> m_parent;
};
