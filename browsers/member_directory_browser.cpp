/*
 * Extends the person-info browser with a single command that copies the selected members into the
 * address book. Each override deals with that command and leaves the rest to the base, so a
 * further command would need an entry in each of them and in the constructor.
 */
#include "browsers/member_directory_browser.h"

#include "browsers/browser_row.h"
#include "items/cmd_id.h"
#include "messaging/address_book.h"
#include "platform/core/object_list.h"
#include "platform/ui/cursor.h"

zVWMemberDirectoryBrowser::zVWMemberDirectoryBrowser(zVWCollection* theEnclosure, cBureaucrat* theSupervisor,
                                                     const zBDElem* theElement, uint16_t* theIndex,
                                                     uint16_t theViewerType)
    : zVWPersonInfoBrowser(theEnclosure, theSupervisor, theElement, theIndex, theViewerType)
{
    RegisterBrowserCommand(kCmdAddToAddressBook);
}

bool zVWMemberDirectoryBrowser::IsOwnCommand(uint16_t theCommand) const
{
    return theCommand == kCmdAddToAddressBook || zVWPersonInfoBrowser::IsOwnCommand(theCommand);
}

int zVWMemberDirectoryBrowser::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    if (theCommand != kCmdAddToAddressBook)
        return zVWPersonInfoBrowser::HandleCommand(theCommand, theArgument, theWord);
    AddSelectionToAddressBook();
    return 1;
}

void zVWMemberDirectoryBrowser::GetKnownCommands(std::vector<uint16_t>& theList) const
{
    zVWPersonInfoBrowser::GetKnownCommands(theList);
    theList.push_back(kCmdAddToAddressBook);
}

void zVWMemberDirectoryBrowser::GetAvailableCommands(cObjectList& theList)
{
    zVWPersonInfoBrowser::GetAvailableCommands(theList);
    // Offered only with a selection, while GetKnownCommands lists it regardless.
    if (!GetSelectedRows().empty())
        theList.Add(new zCmdId(kCmdAddToAddressBook));
}

void zVWMemberDirectoryBrowser::AddSelectionToAddressBook()
{
    cWaitCursor wait;
    // The ids are collected first, so the address book works from a list of its own and not from
    // the browser's rows. An empty selection passes an empty list.
    std::vector<zOID> selected;
    for (zBrowserRow* row : GetSelectedRows())
        selected.push_back(row->GetzOID());
    zAddressBook::AddCopiesOf(selected);
}
