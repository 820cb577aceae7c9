#pragma once

#include "session/CommandTable.h"

#include <QObject>

// Runs the player's commands by their ids, as the window's buttons and menu
// do, boxes and all: the window's command set is one, and the desktop's
// media controls reach the commands through it.
class CommandRunner : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~CommandRunner() override = default;

    virtual void run(CommandTable::Id command) = 0;
};
