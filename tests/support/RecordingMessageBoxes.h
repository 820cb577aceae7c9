#pragma once

#include "window/MessageBoxes.h"

#include <QList>
#include <QString>

// Message boxes that are answered at once and remembered, so no box blocks a test.
class RecordingMessageBoxes final : public MessageBoxes
{
public:
    struct Box {
        QString kind; // "warning" or "information"
        QString caption;
        QString text;
    };

    QList<Box> boxes;

    void warning(const QString &caption, const QString &text) override
    {
        boxes.append({QStringLiteral("warning"), caption, text});
    }
    void information(const QString &caption, const QString &text) override
    {
        boxes.append({QStringLiteral("information"), caption, text});
    }
};
