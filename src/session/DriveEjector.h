#pragma once

#include <QString>

#include <functional>
#include <optional>

// Takes the disc out of a drive, in the background: the window never waits
// for a drive. Given by the desktop's watch of the drives.
class DriveEjector
{
public:
    virtual ~DriveEjector() = default;

    // What became of an eject: nothing when the disc is out, else why not, for the user.
    using Outcome = std::function<void(const std::optional<QString> &refusal)>;

    // device: the drive; empty: the drive with a disc in it, else the first
    // drive. done is called later on the window's thread, once.
    virtual void eject(const QString &device, Outcome done) = 0;
};
