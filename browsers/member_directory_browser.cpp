#include "browsers/member_directory_browser.h"

#include "browsers/person_info_browser_p.h"
#include "items/cmd_id.h"
#include "items/item_locker.h"
#include "messaging/address_book.h"
#include "messaging/person_info_entry.h"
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
    if (!GetSelectedRows().empty())
        theList.Add(new zCmdId(kCmdAddToAddressBook));
}

void zVWMemberDirectoryBrowser::AddSelectionToAddressBook()
{
    cWaitCursor wait;
    zItemLocker locker(kPersonalAddressBookzOID);
    auto* book = locker.GetPtrAs<zAddressBook>();
    if (!book)
        return;
    // Another editor's mark does not keep the members out; only a mark set here is cleared.
    const bool isOwnMark = book->SetBusy();
    ForEachSelectedEntry([&](zPersonInfoEntry& theEntry) { book->AddEntryFromItem(theEntry); });
    if (isOwnMark)
        book->ClearBusy();
}
