#pragma once

#include "window/MessageBoxes.h"

#include <QList>
#include <QString>

#include <functional>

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
    // What happens while a box waits for its OK, if anything: a real box runs
    // the program's events until then.
    std::function<void()> whileOpen;

    void warning(const QString &caption, const QString &text) override
    {
        boxes.append({QStringLiteral("warning"), caption, text});
        if (whileOpen)
            whileOpen();
    }
    void information(const QString &caption, const QString &text) override
    {
        boxes.append({QStringLiteral("information"), caption, text});
        if (whileOpen)
            whileOpen();
    }
};
