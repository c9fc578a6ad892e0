/*
 * Adds two commands to the person browser: one makes an address-book entry, the other opens the
 * member directory's search folder. The search opens at once when the folder and its list are in
 * the store; otherwise a request goes out and its waiter sends kMemberDirectoryArrived back to
 * HandleCommand, which tries the opening again. myRequestPending links the two halves and keeps a
 * second request from starting meanwhile.
 */
#include "browsers/address_book_browser.h"

#include "items/cmd_id.h"
#include "items/folder.h"
#include "items/item_creation_context.h"
#include "items/item_locker.h"
#include "items/transferable.h"
#include "messaging/addr_book_entry.h"
#include "platform/core/object_list.h"
#include "protocol/circuit_manager.h"
#include "protocol/replicate_parameters.h"
#include "protocol/replicate_waiter.h"
#include "protocol/waiter.h"

zVWAddressBookBrowser::zVWAddressBookBrowser(zVWCollection* theEnclosure, cBureaucrat* theSupervisor,
                                             const zBDElem* theElement, uint16_t* theIndex, uint16_t theViewerType)
    : zVWPersonInfoBrowser(theEnclosure, theSupervisor, theElement, theIndex, theViewerType)
{
    RegisterBrowserCommand(kNewEntry);
    RegisterBrowserCommand(kSearchMemberDirectory);
}

zVWAddressBookBrowser::~zVWAddressBookBrowser()
{
    // A circuit manager is sought only while connected; it must drop its pointer to this browser
    // before the object goes.
    if (IsConnected())
        if (zCircuitManager* theManager = zCircuitManager::Get())
            theManager->ForgetBureaucrat(this);
}

int zVWAddressBookBrowser::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case kNewEntry:
        NewEntry();
        return 1;
    case kSearchMemberDirectory:
        OpenMemberDirectorySearch();
        return 1;
    case kMemberDirectoryArrived:
        // Opened while the request still counts as pending, so that a folder that did not come
        // is not asked for again from here.
        OpenMemberDirectorySearch();
        // The browser leaves the waiter after this first notice, so later ones from the same
        // request do not open the folder again.
        if (auto* theWaiter = dynamic_cast<zWaiter*>(theArgument))
            theWaiter->ForgetBureaucrat(this, 0);
        // Cleared last: from here on a new search command may ask the service again, also when the
        // folder did not come.
        myRequestPending = false;
        return 1;
    default:
        return zVWPersonInfoBrowser::HandleCommand(theCommand, theArgument, theWord);
    }
}

bool zVWAddressBookBrowser::IsOwnCommand(uint16_t theCommand) const
{
    return theCommand == kNewEntry || theCommand == kSearchMemberDirectory || zVWPersonInfoBrowser::IsOwnCommand(theCommand);
}

void zVWAddressBookBrowser::GetKnownCommands(std::vector<uint16_t>& theList) const
{
    // The inherited commands come first and the two own ones are appended; kMemberDirectoryArrived
    // is left out because it is a notice, not something a user picks.
    zVWPersonInfoBrowser::GetKnownCommands(theList);
    theList.insert(theList.end(), {kNewEntry, kSearchMemberDirectory});
}

void zVWAddressBookBrowser::GetAvailableCommands(cObjectList& theList)
{
    zVWPersonInfoBrowser::GetAvailableCommands(theList);
    theList.Add(new zCmdId(kNewEntry));
    theList.Add(new zCmdId(kSearchMemberDirectory));
}

void zVWAddressBookBrowser::NewEntry()
{
    const zOID made = zAddrBookEntry::Create(zAddrBookEntry::kCatalog, 0);
    zItemLocker locker(made);
    auto* entry = locker.GetPtrAs<zAddrBookEntry>();
    // Without a usable entry no creation context is begun.
    if (!entry)
        return;
    // The entry joins the book when its inspector saves it; a discard leaves it nowhere.
    zItemCreationContext::Begin(made, kPersonalAddressBookzOID, kEndPositionzOID);
    entry->OpenFromViewer(nullptr);
}

void zVWAddressBookBrowser::OpenMemberDirectorySearch()
{
    // Being in the store is not enough: a folder whose list is still unknown falls through to the
    // request below.
    if (kMemberDirectorySerfzOID.IsInStore()) {
        zItemLocker theLocker(kMemberDirectorySerfzOID);
        if (auto* theFolder = theLocker.GetPtrAs<zFolder>(); theFolder && theFolder->IsListKnown()) {
            theFolder->OpenDefault(0);
            return;
        }
    }
    if (!IsConnected() || myRequestPending)
        return;
    uint16_t theStatus = 0;
    zWaiter* theWaiter = zReplicateWaiter::ReplicateWithParameters(
        kMemberDirectorySerfzOID, zReplicateParameters(kRequestFlags, kRequestPriority), kRequestPriority, theStatus);
    // No waiter means no notice will come, so the pending mark stays false and the next command
    // can try again.
    if (!theWaiter)
        return;
    theWaiter->AddBureaucratNotifyee(this, kMemberDirectoryArrived, 1);
    myRequestPending = true;
}
