/*
 * Drives one replication as a set of outstanding requests. Start asks for the item itself and then
 * lets the stored copy, if there is one, carry the walk on; RequestItem decides between a full
 * request, an update request and none, and RegisterRequest and RequestList send and record what
 * goes out. myByNumber owns the records, while myByItem and the context groups only point at them,
 * so a finished record leaves all of them together through RemoveOutstanding. Arriving items are
 * matched by id, responses by message number.
 */
#include "protocol/replicate_waiter.h"

#include "items/folder.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "items/transferable.h"
#include "protocol/circuit_keeper.h"
#include "protocol/circuit_manager.h"
#include "protocol/item_request.h"
#include "protocol/list_request.h"
#include "protocol/status_response.h"

namespace {
uint16_t theLiveCount = 0;
}

uint16_t zReplicateWaiter::GetLiveCount() { return theLiveCount; }

zReplicateWaiter::zReplicateWaiter(const zOID& theItem, const zReplicateParameters& theParameters, uint16_t thePriority,
                                   zRequestContext* theContext)
    : myItem(theItem), myParameters(theParameters), myContext(theContext)
{
    SetPriority(thePriority);
    AddToCatalog(theItem.GetType());
    ++theLiveCount;
}

zReplicateWaiter::~zReplicateWaiter()
{
    --theLiveCount;
    // The requests first: an unanswered one is withdrawn from the service.
    myByItem.clear();
    myByNumber.clear();
    myByContext.clear();
}

void zReplicateWaiter::Start()
{
    bool made = false;
    if (!myContext) {
        // With flag word 0 the context's completion only marks it done and calls no item.
        myContext = new zRequestContext(zOID(), cTimeStamp(0), 0);
        made = true;
    }
    RequestItem(myContext, -1, myItem, uint16_t(myParameters.GetFlags() & zItemRequestSM::kExtentBits),
                myParameters.GetSurcharge(), myParameters.GetDepth());
    // The map decides, not the result of RequestItem: a Send that throws leaves nothing registered
    // although RequestItem returns true. Only a context made here is then freed; one passed in
    // stays the caller's.
    if (!HasRequestContext(myContext)) {
        if (made)
            delete myContext;
        myContext = nullptr;
    }
    // The walk starts here: a list that names the item again does not walk it a second time.
    EnterFolder(myItem, 0);
    {
        zItemLocker locker(myItem);
        if (auto* item = locker.GetPtrAs<zItem>())
            item->ContinueReplication(*this, 0, 0, 1);
    }
    // Depth 3 makes RequestItem fetch even a stored item in full. With the first step over, 2 lets
    // later requests at the waiter's own depth use the update form for stored items.
    if (myParameters.GetDepth() == 3)
        myParameters.SetDepth(2);
}

zReplicateWaiter* zReplicateWaiter::StartFor(const zOID& theItem, const zReplicateParameters& theParameters,
                                             uint16_t thePriority, uint16_t& theStatus)
{
    auto waiter = std::make_unique<zReplicateWaiter>(theItem, theParameters, thePriority, nullptr);
    waiter->Start();
    theStatus = waiter->GetStatus();
    if (!waiter->HasPending())
        return nullptr;
    // On no circuit (there is no connection) no answer can ever reach it.
    if (!waiter->GetCircuit()) {
        // An earlier error stays: a failed send that left 1 is still reported as 1, and only 0
        // becomes kCircuitClosed.
        if (theStatus == 0)
            theStatus = zStatusResponseSM::kCircuitClosed;
        return nullptr;
    }
    // From here on the waiter lives on its circuit and deletes itself.
    return waiter.release();
}

zWaiter* zReplicateWaiter::ReplicateWithParameters(const zOID& theItem, const zReplicateParameters& theParameters,
                                                   uint16_t thePriority, uint16_t& theStatus)
{
    theStatus = 0;
    {
        // A stored item is asked before the connection is tested, so it decides for itself what to
        // do off line.
        zItemLocker locker(theItem);
        if (auto* item = locker.GetPtrAs<zItem>())
            return item->StartReplication(theParameters, theStatus, thePriority);
    }
    if (!IsConnected()) {
        theStatus = zStatusResponseSM::kCircuitClosed;
        return nullptr;
    }
    return StartFor(theItem, theParameters, thePriority, theStatus);
}

bool zReplicateWaiter::EnterFolder(const zOID& theFolder, int16_t theLevel)
{
    auto [at, isNew] = myEnteredFolders.emplace(Key(theFolder), theLevel);
    if (isNew)
        return true;
    // The level recorded for a folder only falls, which bounds the re-entries. A folder entered at
    // 3 is refused at 3 or 5 but entered again at 1, and then 1 is the level to beat.
    if (theLevel >= at->second)
        return false;
    at->second = theLevel;
    return true;
}

bool zReplicateWaiter::RequestItem(zRequestContext* theContext, int16_t theLevel, const zOID& theID, uint16_t theExtent,
                                   uint16_t theSurcharge, uint16_t theDepth)
{
    if (theID.GetKind() != zOID::kServiceKind)
        return false;
    zItemLocker locker(theID);
    auto* item = locker.GetPtrAs<zItem>();
    if (item && !item->HasState(zStorable::kFromService) && theDepth != 3)
        return false;   // made on this client: the service has nothing to give
    const uint16_t depthBits = zReplicateParameters::DepthToFlags(theDepth);
    const uint16_t priority = GetPriority();
    std::unique_ptr<zItemRequestSM> request;
    if (!item || theDepth == 3) {
        // Only depth 3 brings a stored item here. Its own replicate flags are added to the extent,
        // so an extent of 1 and flags of 4 ask for 5.
        if (item) {
            item->SetLastModified(cTimeStamp(0));
            theExtent = uint16_t(theExtent | item->GetReplicateFlags());
        }
        const uint16_t flags = uint16_t(depthBits | theExtent);
        if (theSurcharge > 0)
            request = std::make_unique<zSurchargedItemRequestSM>(theID, flags, theSurcharge, priority);
        else
            request = std::make_unique<zItemRequestSM>(theID, flags, priority);
    } else {
        const bool upToDate = item->GetSessionNumber() == zItem::GetCurrentSession() && theDepth <= 1;
        // At depth 2 a stored item that keeps a child list is asked about even with no content
        // missing, unless its update state is 2; at depth 0 only missing content causes a request.
        const bool noRefresh = upToDate || theDepth == 0 || !item->KeepsChildList() || item->GetUpdateState() == 2;
        if (item->GetMissingContent(theExtent) == 0 && noRefresh)
            return false;
        const uint16_t flags = uint16_t(depthBits | theExtent);
        if (theSurcharge > 0)
            request = std::make_unique<zSurchargedItemUpdateRequestSM>(theID, flags, theSurcharge, priority);
        else
            request = std::make_unique<zItemUpdateRequestSM>(theID, flags, priority);
    }
    RegisterRequest(std::move(request), theLevel, theContext);
    return true;
}

void zReplicateWaiter::RegisterRequest(std::unique_ptr<zItemRequestSM> theRequest, int16_t theLevel,
                                       zRequestContext* theContext)
{
    auto found = myByItem.find(Key(theRequest->GetItem()));
    zOutstandingItemRequest* existing = found == myByItem.end() ? nullptr : found->second;
    bool ownAnswer = true;
    if (existing) {
        // Bits the first request lacks need an answer of their own. If it asked for 3, a request
        // for 1 gives 1 & ~3 = 0 and rides on it, while 6 gives 4 and is sent too. Duplicates
        // already waiting are not compared.
        ownAnswer = (theRequest->GetExtentBits() & ~existing->GetItemRequest().GetExtentBits()) != 0;
        if (!ownAnswer && theContext && theContext->GetObject().GetKind() == zOID::kLocalKind && existing->GetContext()
            && theContext->GetObject() == existing->GetContext()->GetObject())
            return;
    }
    if (ownAnswer) {
        try {
            theRequest->Send(nullptr, 1);
        } catch (...) {
            // Nothing is recorded for a request that did not go out, so the waiter does not wait
            // for its answer.
            SetStatus(1);
            return;
        }
    }
    if (auto* circuit = dynamic_cast<zCircuitKeeper*>(theRequest->GetCircuit(false)))
        circuit->AddWaiter(this);
    auto record = std::make_unique<zOutstandingItemRequest>(std::move(theRequest), theLevel, theContext, existing != nullptr);
    if (existing)
        existing->AddDuplicate(record.get());
    else
        myByItem[Key(record->GetItem())] = record.get();
    Register(std::move(record), theContext);
}

void zReplicateWaiter::Register(std::unique_ptr<zOutstandingRequest> theRecord, zRequestContext* theContext)
{
    if (theContext) {
        auto& group = myByContext[theContext];
        if (!group)
            group = std::make_unique<zOutstandingRequestsForContext>(theContext);
        group->Add(theRecord.get());
    }
    // The number must be free: assigning over a record would destroy it while myByItem or a
    // context group still points at it.
    const uint16_t number = theRecord->GetMessageNumber();
    myByNumber[number] = std::move(theRecord);
}

bool zReplicateWaiter::RequestList(std::unique_ptr<zListRequestSM> theRequest, int16_t theLevel)
{
    for (auto& [number, record] : myByNumber) {
        auto* list = dynamic_cast<zOutstandingListRequest*>(record.get());
        if (list && list->GetListRequest().GetFolder() == theRequest->GetFolder()
            && list->GetListRequest().GetAttribute() == theRequest->GetAttribute())
            return false;
    }
    theRequest->Send(nullptr, 1);
    if (auto* circuit = dynamic_cast<zCircuitKeeper*>(theRequest->GetCircuit(false)))
        circuit->AddWaiter(this);
    Register(std::make_unique<zOutstandingListRequest>(std::move(theRequest), theLevel), nullptr);
    return true;
}

void zReplicateWaiter::RemoveOutstanding(zOutstandingRequest* theRequest)
{
    auto at = myByNumber.find(theRequest->GetMessageNumber());
    if (at == myByNumber.end() || at->second.get() != theRequest)
        return;
    // Held in a local until the end, because theRequest is still read below after its map entry is
    // gone.
    std::unique_ptr<zOutstandingRequest> record = std::move(at->second);
    myByNumber.erase(at);
    if (auto* item = dynamic_cast<zOutstandingItemRequest*>(theRequest); item && !item->IsDuplicate()) {
        auto found = myByItem.find(Key(item->GetItem()));
        if (found != myByItem.end() && found->second == item)
            myByItem.erase(found);
    }
    auto group = myByContext.find(theRequest->GetContext());
    if (group != myByContext.end()) {
        group->second->Remove(theRequest);
        if (group->second->IsEmpty()) {
            // The context goes with its group, so the member must not keep pointing at it.
            if (myContext == group->first)
                myContext = nullptr;
            myByContext.erase(group);
        }
    }
}

bool zReplicateWaiter::UsesCircuit(uint32_t theCircuitID) const
{
    zCircuitManager* manager = zCircuitManager::Get();
    for (auto& [number, record] : myByNumber) {
        const uint16_t catalog = record->GetRequest().GetCatalogID();
        // Without a manager the catalog number itself is compared with the circuit id.
        if ((manager ? manager->LookupCatalog(catalog) : catalog) == theCircuitID)
            return true;
    }
    return false;
}

bool zReplicateWaiter::TestArrival(const zOID& theID, uint16_t thePart, bool& theCompleted)
{
    auto found = myByItem.find(Key(theID));
    if (found == myByItem.end())
        return false;
    zItemLocker locker(theID);
    // Only the first request for an item is in the map; duplicates hang on its record. The method
    // returns true for an awaited item even when theCompleted is false.
    theCompleted = found->second->OnItemArrived(*this, thePart);
    return true;
}

bool zReplicateWaiter::HandleResponse(zServiceMessage& theMessage)
{
    auto found = myByNumber.find(theMessage.GetMessageNumber());
    // NextMessageNumber skips kLocalStatusNumber, so a message with that number is no numbered
    // answer and takes the general path.
    if (found == myByNumber.end() || theMessage.GetMessageNumber() == zServiceMessage::kLocalStatusNumber)
        return HandleLocalStatus(theMessage);
    zOutstandingRequest* record = found->second.get();
    record->OnResponse(*this, theMessage);
    return true;
}
