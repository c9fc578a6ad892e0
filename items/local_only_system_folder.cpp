/*
 * Narrows the commands a local-only folder offers: fixed codes are refused in mode 1, and entries
 * are removed from or altered in a command list. Everything else is left to zFolder, which also
 * filters the list afterwards.
 */
#include "items/local_only_system_folder.h"

#include "items/cmd_id.h"
#include "platform/core/object_list.h"

uint16_t zLocalOnlySystemFolder::DoItemCommand(uint16_t theCode, uint16_t theMode, cObject* theState)
{
    // Copy to Archives (106), Add to Custom Directory (108), 110 and 113 are never offered.
    if (theMode == 1 && (theCode == 106 || theCode == 108 || theCode == 110 || theCode == 113))
        return 0;
    return zFolder::DoItemCommand(theCode, theMode, theState);
}

void zLocalOnlySystemFolder::FilterCommands(cObjectList& theCommands)
{
    // Runs backwards so that removing an entry does not shift those still to be visited.
    for (int32_t at = theCommands.GetCount() - 1; at >= 0; --at) {
        auto* command = dynamic_cast<zCmdId*>(theCommands.GetAt(at));
        // Entries with a nonzero third word stay untouched, even a Cut or Delete.
        if (!command || command->GetThirdWord() != 0)
            continue;
        switch (command->GetBase()) {
        case 513:    // Cut
        case 514:    // Copy
        case 516:    // Delete
        case 8490:   // New Folder
        case 8521:   // Rename
            // RemoveAt only detaches the entry, so it is deleted here.
            delete theCommands.RemoveAt(at);
            break;
        case 8472:   // New Mail Message
            command->SetThirdWord(1);
            break;
        default:
            break;
        }
    }
    zFolder::FilterCommands(theCommands);
}
