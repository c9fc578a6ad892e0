#include "items/mail_inbox_folder.h"

#include "items/db_constructors.h"
#include "items/system_folder_creation_p.h"
#include "items/item_locker.h"
#include "messaging/mail_msg.h"
#include "protocol/list_request.h"
#include "protocol/list_response.h"
#include "protocol/request_context.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

#include <vector>

zMailInboxFolder::zMailInboxFolder(const zOID& theID) : zMailBoxFolder(theID, kClassID)
{
    SetContentsUpdateDate(cTimeStamp(1, 1, 1, 0, 0));
}

zMailInboxFolder::zMailInboxFolder(zDecompressor& theSource) : zMailBoxFolder(theSource)
{
    // Records written before the folder kept its last list end with the folder's form.
    if (!theSource.IsWireForm() && !theSource.IsAtEnd()) {
        theSource.ReadTime(myListedTime);
        theSource.ReadzOIDList(myListed);
    }
}

void zMailInboxFolder::Linearize(zLinearizer& theLinearizer)
{
    zMailBoxFolder::Linearize(theLinearizer);
    if (!theLinearizer.IsWireForm()) {
        theLinearizer.WriteTime(myListedTime);
        theLinearizer.WritezOIDList(myListed);
    }
}

void zMailInboxFolder::RegisterClass()
{
    RegisterStorableClass(zReadTransferable<zMailInboxFolder>, kClassID, zDBConstructors::Origin::StoreOnly);
}

zOID zMailInboxFolder::CreateWithzOID(const zOID& theID)
{
    return AddSystemFolder(std::make_unique<zMailInboxFolder>(theID));
}

bool zMailInboxFolder::IsFixedChild(const zOID& theID) const
{
    for (const zOID& fixed : {kMailDraftsFolderzOID, kMailOutgoingFolderzOID, kMailSentFolderzOID,
                              kPersonalAddressBookzOID, kMemberDirectorySerfzOID}) {
        if (theID == fixed)
            return true;
    }
    return false;
}

bool zMailInboxFolder::RemoveChild(const zOID& theChild)
{
    return !IsFixedChild(theChild) && zMailBoxFolder::RemoveChild(theChild);
}

uint16_t zMailInboxFolder::RequestChildList(zWaiter* theWaiter, uint16_t theDepth, uint16_t, int16_t theLevel)
{
    if (theDepth < 2 && GetFolderSession() == GetCurrentSession())
        return 0;
    return SendChildListRequest(std::make_unique<zNewMailMessageListRequestSR>(GetzOID(), GetContentsUpdateDate().GetValue()),
                                theWaiter, theLevel);
}

void zMailInboxFolder::OnRequestComplete(const zRequestContext& theContext)
{
    zMailBoxFolder::OnRequestComplete(theContext);
    const bool answered = myHasPending && theContext.GetTime() == myPendingTime;
    myHasPending = false;
    if (theContext.IsSuccess()) {
        if (answered && myDeferred.GetCount() == 0) {
            myListedTime = myPendingTime;
            myListed = myPending;
            SetStateFlags(kChanged, true);
        } else if (answered) {
            KeepDateForDeferred();
        }
        myDeferred.Clear();
        return;
    }
    myDeferred.Clear();
    constexpr uint16_t kFullContent = 0x0FC0;
    std::vector<zOID> incomplete;
    for (const zOID& id : GetChildList().GetIDs()) {
        if (!id.IsAvailable())
            continue;
        zItemLocker locker(id);
        auto* message = locker.GetPtrAs<zMailMsg>();
        if (message && message->GetMissingContent(kFullContent) != 0)
            incomplete.push_back(id);
    }
    for (const zOID& id : incomplete)
        RemoveChild(id);
}

void zMailInboxFolder::KeepDateForDeferred()
{
    // The next answer asks from the date this one was asked for, so it lists the deferred mail
    // again; everything else both answers listed is left out of it.
    zSimplezOIDList listed;
    if (myListedTime == myPendingSince)
        listed = myListed;
    for (const zOID& id : myPending.GetIDs())
        if (!myDeferred.Contains(id) && !listed.Contains(id))
            listed.Append(id);
    SetContentsUpdateDate(myPendingSince);
    myListedTime = myPendingSince;
    myListed = listed;
    SetStateFlags(kChanged, true);
}

bool zMailInboxFolder::ApplyListResponse(zListResponse& theResponse)
{
    if (!dynamic_cast<zNewMailMessageListResponseSM*>(&theResponse))
        return zMailBoxFolder::ApplyListResponse(theResponse);
    auto& list = static_cast<zNewMailMessageListResponseSM&>(theResponse);
    // The whole list is what the next answer leaves out once this one is worked off; the mail the
    // last one listed is neither filed nor fetched again.
    myPending = list.GetAddedIds();
    myPendingTime = list.GetTime();
    myHasPending = true;
    if (GetContentsUpdateDate() == myListedTime && myListed.GetCount() != 0) {
        zSimplezOIDList fresh;
        for (const zOID& id : list.GetAddedIds().GetIDs())
            if (!myListed.Contains(id))
                fresh.Append(id);
        list.GetAddedList() = fresh;
    }
    const std::vector<zOID> removed(theResponse.GetRemovedIds().GetIDs().begin(), theResponse.GetRemovedIds().GetIDs().end());
    const std::vector<zOID> added(theResponse.GetAddedIds().GetIDs().begin(), theResponse.GetAddedIds().GetIDs().end());
    for (const zOID& id : removed)
        RemoveChild(id);
    myPendingSince = GetContentsUpdateDate();
    myDeferred.Clear();
    zSimplezOIDList filed;
    for (const zOID& id : added) {
        // Mail sent to oneself is listed under the id it was sent with; the sender's copy that
        // still has it gives way, so that the received copy is fetched. One still held waits for
        // a later answer.
        if (MakeWayForReceivedCopy(id) == zMailMsg::Way::Held) {
            myDeferred.Append(id);
            continue;
        }
        AddChild(id, kNullzOID, 1);
        filed.Append(id);
    }
    if (myDeferred.GetCount() != 0)
        list.GetAddedList() = filed;
    SetStateFlags(kChanged, true);
    return true;
}
