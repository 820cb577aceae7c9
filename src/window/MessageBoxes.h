#pragma once

#include <QString>

// The modal message boxes of the program, behind an interface so that tests can
// answer them without a box blocking the run.
class MessageBoxes
{
public:
    virtual ~MessageBoxes() = default;

    // Warning icon, one OK button; returns when the user has closed it.
    virtual void warning(const QString &caption, const QString &text) = 0;
    // Information icon, one OK button; returns when the user has closed it.
    virtual void information(const QString &caption, const QString &text) = 0;
};
