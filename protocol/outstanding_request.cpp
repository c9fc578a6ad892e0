/*
 * Matches the service's answers to the requests a replicate waiter has sent and decides when each
 * is finished. Answers come in through OnResponse or OnItemArrived, which update the stored item
 * or folder, set the answered and failure marks and then call the waiter's RemoveOutstanding. The
 * marks must be set before that removal: the context's group reads the failure in Remove, and the
 * destructor reads the answered mark. An item request can also carry duplicates, to which it
 * passes on the statuses and arrivals it is told of.
 */
#include "protocol/outstanding_request.h"

#include "items/attribute_ids.h"
#include "items/folder.h"
#include "items/item.h"
#include "items/registrar.h"
#include "items/item_locker.h"
#include "protocol/circuit_keeper.h"
#include "protocol/circuit_manager.h"
#include "protocol/item_request.h"
#include "protocol/list_request.h"
#include "protocol/list_response.h"
#include "protocol/replicate_parameters.h"
#include "protocol/replicate_waiter.h"
#include "protocol/status_response.h"

#include <algorithm>

namespace {
// The service's refusal of content whose surcharge was not accepted.
constexpr uint16_t kRefusedSurcharge = 41;
}

// The number is read through myRequest because theRequest has been moved from by then; this relies
// on myRequest being declared before myNumber.
zOutstandingRequest::zOutstandingRequest(std::unique_ptr<zServiceRequest> theRequest, int16_t theLevel)
    : myRequest(std::move(theRequest)), myNumber(myRequest->GetMessageNumber()), myLevel(theLevel)
{
}

zOutstandingRequest::~zOutstandingRequest()
{
    zCircuitManager* manager = zCircuitManager::Get();
    if (!manager)
        return;
    // The request is still alive here, as members are destroyed after this body. A missing
    // circuit, or one of another type, gives null, which is passed on as it is.
    auto* circuit = dynamic_cast<zCircuitKeeper*>(myRequest->GetCircuit(false));
    if (myAnswered)
        manager->RequestAnswered(circuit, myNumber, myRequest->GetRequestCode());
    else
        manager->RequestCancelled(circuit, myNumber, myRequest->GetRequestCode());
}

// The base has already taken theRequest, so the typed pointer comes from GetRequest(). The
// static_cast holds because the parameter admits only a zItemRequestSM.
zOutstandingItemRequest::zOutstandingItemRequest(std::unique_ptr<zItemRequestSM> theRequest, int16_t theLevel,
                                                 zRequestContext* theContext, bool theDuplicate)
    : zOutstandingRequest(std::move(theRequest), theLevel), myItemRequest(static_cast<zItemRequestSM*>(&GetRequest())), myContext(theContext), myDuplicate(theDuplicate)
{
}

const zOID& zOutstandingItemRequest::GetItem() const
{
    return myItemRequest->GetItem();
}

// Takes statuses only; arriving content is reported through OnItemArrived instead.
bool zOutstandingItemRequest::OnResponse(zReplicateWaiter& theWaiter, zServiceMessage& theMessage)
{
    auto* status = dynamic_cast<zStatusResponseSM*>(&theMessage);
    return status && OnStatus(theWaiter, *status);
}

// Sets the answered mark both ways, so a later call can withdraw it. With missing 0x240 and
// uncovered 0x200 the failure is set, but 0x40 keeps the request open; with missing 0x200 alone it
// is answered and failed.
bool zOutstandingItemRequest::CheckComplete()
{
    zItemLocker locker(GetItem());
    auto* item = locker.GetPtrAs<zItem>();
    if (!item) {
        SetAnswered(false);
        return false;
    }
    const uint16_t extent = myItemRequest->GetExtentBits();
    // Content whose surcharge the request did not cover is withheld by the service: the request
    // is complete without it, and fails as incomplete when it was not already held.
    const int16_t price = item->GetSurcharge(zReplicateParameters::FlagsToExtent(extent));
    // At a price of 30, an accepted 20 leaves the surcharge flags uncovered, while an accepted 30
    // covers them. A price of 0 or less withholds nothing.
    const auto uncovered = price > 0 && int32_t(myItemRequest->GetSurcharge()) < price ? uint16_t(item->GetSurchargeFlags()) : uint16_t(0);
    const uint16_t missing = item->GetMissingContent(extent);
    if (missing & uncovered)
        SetFailure(zStatusResponseSM::kIncompleteArrival);
    const bool complete = (missing & ~uncovered) == 0;
    SetAnswered(complete);
    return complete;
}

// Returns false only for success, which leaves the request waiting for its content. The other
// codes mark it answered, and the duplicates then hear the same status.
bool zOutstandingItemRequest::OnStatus(zReplicateWaiter& theWaiter, zStatusResponseSM& theStatus)
{
    const uint16_t code = theStatus.GetStatus();
    const bool own = GetItem() == theWaiter.GetItem();
    switch (code) {
    case zStatusResponseSM::kSuccess:
        return false;
    case zStatusResponseSM::kReadPermissions:
    case zStatusResponseSM::kItemUnavailable: {
        // Neither of these two codes sets a failure, so by themselves they do not fail the
        // context.
        if (code == zStatusResponseSM::kItemUnavailable) {
            zItemLocker locker(GetItem());
            if (auto* item = locker.GetPtrAs<zItem>())
                item->MarkDiscontinued();
        }
        if (own)
            theWaiter.SetStatus(code);
        // Comes after the own-item status so that this one wins when both apply. It depends on the
        // context's object, not on the requested item.
        const zOID wellKnown(0x1005, zOID::kLocalOrigin, kWellKnownLocalNumber);
        if (myContext && myContext->GetObject() == wellKnown)
            theWaiter.SetStatus(zStatusResponseSM::kWellKnownContext);
        SetAnswered(true);
        break;
    }
    case zStatusResponseSM::kUpToDate:
        StampConnection();
        // The service's last word on the request: content still missing then never comes.
        if (!CheckComplete())
            SetFailure(zStatusResponseSM::kIncompleteArrival);
        // Must follow CheckComplete, which clears the answered mark when content is missing.
        SetAnswered(true);
        // The failure can stem from CheckComplete, for withheld content, or from the branch above,
        // for content that never came.
        if (own && GetFailureStatus() == zStatusResponseSM::kIncompleteArrival)
            theWaiter.SetStatus(zStatusResponseSM::kIncompleteArrival);
        break;
    // A refusal becomes the waiter's outcome whichever item it concerns, unlike the default case.
    case zStatusResponseSM::kRefused:
    case kRefusedSurcharge:
        theWaiter.SetStatus(code);
        SetFailure(code);
        SetAnswered(true);
        break;
    default:
        // Every other code (no such item, invalid or unsupported request...) ends the request the
        // same way, since no further answer will come for it, and fails its context. It is the
        // waiter's outcome only for the waiter's own item: a definition or a child that the
        // service lacks does not make the item itself fail.
        if (own)
            theWaiter.SetStatus(code);
        SetFailure(code);
        SetAnswered(true);
        break;
    }
    // The part number 0 is ignored when a status is passed.
    TellDuplicates(theWaiter, 0, &theStatus);
    // A duplicate is removed by the TellDuplicates call that reached it, so removing it here as
    // well would do it twice.
    if (!myDuplicate && IsAnswered())
        theWaiter.RemoveOutstanding(this);
    return true;
}

bool zOutstandingItemRequest::OnItemArrived(zReplicateWaiter& theWaiter, uint16_t thePart)
{
    CheckComplete();
    if (GetItem() == theWaiter.GetItem() && GetFailureStatus() == zStatusResponseSM::kIncompleteArrival)
        theWaiter.SetStatus(zStatusResponseSM::kIncompleteArrival);
    if (thePart == kPrimaryIndex) {
        // Asked for as a folder's child: the item learns of the folder that lists it.
        if (myContext && !myContext->GetObject().IsNull()) {
            zItemLocker folder(myContext->GetObject());
            auto* container = folder.GetPtrAs<zItem>();
            const std::vector<zOID> children = container ? container->GetChildIDs() : std::vector<zOID>();
            // A context object that is not stored gives an empty list, and one that does not list
            // the item is not noted as its folder.
            if (std::find(children.begin(), children.end(), GetItem()) != children.end()) {
                zItemLocker locker(GetItem());
                if (auto* item = locker.GetPtrAs<zItem>())
                    item->NoteContainingFolder(myContext->GetObject());
            }
        }
    } else {
        StampConnection();
    }
    {
        // The walk goes on one level further down: the waiter's own item, at level -1, continues
        // with 0, and a request at level 0 with 1.
        zItemLocker locker(GetItem());
        if (auto* item = locker.GetPtrAs<zItem>())
            item->ContinueReplication(theWaiter, 0, int16_t(GetLevel() + 1), 1);
    }
    TellDuplicates(theWaiter, thePart, nullptr);
    if (myDuplicate)
        return IsAnswered();
    // An answered request stays in the table while duplicates are open, because later arrivals
    // reach them through it.
    if (IsAnswered() && myDuplicates.empty()) {
        theWaiter.RemoveOutstanding(this);
        return true;
    }
    return false;
}

void zOutstandingItemRequest::StampConnection()
{
    zItemLocker locker(GetItem());
    if (auto* item = locker.GetPtrAs<zItem>()) {
        item->SetSessionNumber(zItem::GetCurrentSession());
        item->SetStateFlags(zStorable::kChanged, true);
    }
}

void zOutstandingItemRequest::TellDuplicates(zReplicateWaiter& theWaiter, uint16_t thePart, zStatusResponseSM* theStatus)
{
    // Finished duplicates are erased from myDuplicates inside the loop, which would invalidate its
    // iterators, so the loop runs over a copy.
    const std::vector<zOutstandingItemRequest*> copy = myDuplicates;
    for (zOutstandingItemRequest* duplicate : copy) {
        // Each duplicate checks its own extent, so one may finish while this request or another
        // duplicate stays open.
        const bool done = theStatus ? duplicate->OnStatus(theWaiter, *theStatus) && duplicate->IsAnswered()
                                    : duplicate->OnItemArrived(theWaiter, thePart);
        if (done) {
            // Taken off the list before the waiter removes it, so that no pointer to a removed
            // record stays behind.
            myDuplicates.erase(std::find(myDuplicates.begin(), myDuplicates.end(), duplicate));
            theWaiter.RemoveOutstanding(duplicate);
        }
    }
}

// Every list request returns the same static object, made on the first call, so the result is not
// null.
zRequestContext* zOutstandingListRequest::GetContext() const
{
    // The list requests belong to no caller.
    static zRequestContext theEmpty(zOID(), cTimeStamp(0), 0);
    return &theEmpty;
}

zOutstandingListRequest::zOutstandingListRequest(std::unique_ptr<zListRequestSM> theRequest, int16_t theLevel)
    : zOutstandingRequest(std::move(theRequest), theLevel)
{
}

const zListRequestSM& zOutstandingListRequest::GetListRequest() const
{
    return static_cast<const zListRequestSM&>(GetRequest());
}

bool zOutstandingListRequest::OnResponse(zReplicateWaiter& theWaiter, zServiceMessage& theMessage)
{
    if (auto* status = dynamic_cast<zStatusResponseSM*>(&theMessage)) {
        if (!OnStatus(theWaiter, *status))
            return false;
        theWaiter.RemoveOutstanding(this);
        return true;
    }
    // Any message other than a status ends the request, even when it is no list response or cannot
    // be applied.
    SetAnswered(true);
    auto* response = dynamic_cast<zListResponse*>(&theMessage);
    // An answer that names another folder or list than the one asked for changes nothing.
    if (response && (response->GetFolder() != GetListRequest().GetFolder()
                     || response->GetAttribute() != GetListRequest().GetAttribute()))
        response = nullptr;
    if (response) {
        zItemLocker locker(response->GetFolder());
        if (auto* folder = locker.GetPtrAs<zFolder>()) {
            const bool applied = folder->ApplyListResponse(*response);
            if (applied && response->GetAttribute() == aidChildren) {
                zRegistrar::NotifyChildListArrived(response->GetFolder(), &theWaiter);
                // The level is passed on unchanged, whereas OnItemArrived adds one.
                const int16_t level = GetLevel();
                // The step may register further requests; this one is finished afterwards.
                folder->ContinueReplication(theWaiter, 1, level, 1);
            }
        }
    }
    theWaiter.RemoveOutstanding(this);
    return true;
}

bool zOutstandingListRequest::OnStatus(zReplicateWaiter& theWaiter, zStatusResponseSM& theStatus)
{
    const uint16_t code = theStatus.GetStatus();
    if (code == zStatusResponseSM::kSuccess)
        return false;
    SetAnswered(true);
    // The item is the one named by the status, not taken from the request. Like the
    // read-permission case, this sets no failure.
    if (code == zStatusResponseSM::kItemUnavailable) {
        zItemLocker locker(theStatus.GetzOID());
        if (auto* item = locker.GetPtrAs<zItem>())
            item->MarkDiscontinued();
    } else if (code == zStatusResponseSM::kReadPermissions) {
        if (theStatus.GetzOID() == theWaiter.GetItem())
            theWaiter.SetStatus(code);
    } else {
        theWaiter.SetStatus(code);
        SetFailure(code);
    }
    return true;
}

// The failed mark is kept: if the first of three requests fails, the context still completes with
// false after two good ones. Removing the last request completes the context at once, so related
// requests must be added before that.
void zOutstandingRequestsForContext::Remove(zOutstandingRequest* theRequest)
{
    if (theRequest->GetFailureStatus() != 0)
        myFailed = true;
    myRequests.erase(theRequest->GetMessageNumber());
    if (myRequests.empty())
        myContext->Complete(!myFailed);
}
