#include "browsers/address_book_browser.h"

#include "items/folder.h"
#include "items/item_locker.h"
#include "items/transferable.h"
#include "protocol/circuit_manager.h"
#include "protocol/replicate_parameters.h"
#include "protocol/replicate_waiter.h"
#include "protocol/waiter.h"

zVWAddressBookBrowser::~zVWAddressBookBrowser()
{
    if (IsConnected())
        if (zCircuitManager* theManager = zCircuitManager::Get())
            theManager->ForgetBureaucrat(this);
}

int zVWAddressBookBrowser::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case kSearchMemberDirectory:
        OpenMemberDirectorySearch();
        return 1;
    case kMemberDirectoryArrived:
        // Opened while the request still counts as pending, so that a folder that did not come
        // is not asked for again from here.
        OpenMemberDirectorySearch();
        if (auto* theWaiter = dynamic_cast<zWaiter*>(theArgument))
            theWaiter->ForgetBureaucrat(this, 0);
        myRequestPending = false;
        return 1;
    default:
        return zVWCollection::HandleCommand(theCommand, theArgument, theWord);
    }
}

void zVWAddressBookBrowser::OpenMemberDirectorySearch()
{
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
    if (!theWaiter)
        return;
    theWaiter->AddBureaucratNotifyee(this, kMemberDirectoryArrived, 1);
    myRequestPending = true;
}
