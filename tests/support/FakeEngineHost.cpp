/*
 * Lists the kinds of the recorded commands, in sending order.
 */
#include "FakeEngineHost.h"

QList<EngineHost::Command::Kind> FakeEngineHost::kinds() const
{
    QList<Command::Kind> list;
    for (const Command &command : commands)
        list.append(command.kind);
    return list;
}
