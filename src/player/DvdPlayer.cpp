/*
 * Looks a key up, without modifiers, among the command table's title keys and jumps by the first
 * match's distance.
 */
#include "player/DvdPlayer.h"

#include "session/CommandTable.h"

bool DvdPlayer::jumpWithKey(int key, bool repeated)
{
    if (!InTitle())
        return false;
    for (const CommandTable::Entry &command : CommandTable::entries()) {
        if (!command.titleKeys || !command.keys.contains(QKeyCombination(static_cast<Qt::Key>(key))))
            continue;
        // A held key's repeats still return true: the key counts as used although nothing jumps
        // again.
        if (!repeated)
            JumpBy(command.jumpMs);
        return true;
    }
    return false;
}
