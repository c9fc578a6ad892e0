// zFolder: the child list from the service (requests, answers, outcomes) and the operations that
// walk a folder's tree: pruning, protection, deletion and cloning.

#include "items/folder.h"

#include "items/folder_secondary.h"
#include "items/attribute_ids.h"
#include "items/item_locker.h"
#include "items/item_walk_p.h"
#include "protocol/list_request.h"
#include "protocol/list_response.h"
#include "protocol/replicate_parameters.h"
#include "protocol/replicate_waiter.h"
#include "protocol/request_context.h"
#include "store/object_cache.h"
#include "store/object_store_settings.h"
#include "store/oid_pair.h"

#include <set>

namespace {

constexpr uint16_t kExtentBits = 0x0FC0;
constexpr uint16_t kDocumentBodyType = 5;

// How many replication walks into stored children are on the stack.
uint16_t theWalkDepth = 0;
struct cWalkStep {
    cWalkStep() { ++theWalkDepth; }
    ~cWalkStep() { --theWalkDepth; }
    cWalkStep(const cWalkStep&) = delete;
    cWalkStep& operator=(const cWalkStep&) = delete;
};

// Whether a change list can be placed as it stands: each added id once, each position within the
// list it lands in (1-based, one past the end at most). theCount is the list after the removals.
bool IsPlaceable(const zListDeltaContentsSM& theDelta, uint32_t theCount)
{
    const auto added = theDelta.GetAddedIds().GetIDs();
    std::set<zOID> seen;
    for (const zOID& id : added)
        if (!seen.insert(id).second)
            return false;
    const ListOfUSHORT& positions = theDelta.GetPositions();
    for (uint16_t i = 0; i < positions.GetCount() && i < added.size(); ++i)
        if (positions.Get(i) > theCount + i + 1)
            return false;
    return true;
}

} // namespace

void zFolder::SetFolderSession(uint16_t theSession)
{
    if (myFolderSession == theSession)
        return;
    myFolderSession = theSession;
    SetStateFlags(kChanged, true);
}

uint16_t zFolder::GetUpdateState() const
{
    return myFolderSession == GetCurrentSession() && IsContentHeld() ? 2 : 0;
}

bool zFolder::IsContentHeld() const
{
    if (!HasState(kFromService))
        return true;
    return !myContentsUpdateDate.IsZero() && !HasFlag(kListRequestFailed);
}

void zFolder::SetListRequestFailed(bool theFailed)
{
    if (HasFlag(kListRequestFailed) == theFailed)
        return;
    ChangeFlags(kListRequestFailed, theFailed);
    SetStateFlags(kChanged, true);
}

std::unique_ptr<zListRequestSM> zFolder::BuildChildListRequest(uint16_t theDepth, uint16_t thePriority)
{
    if (GetzOID().GetKind() == zOID::kLocalKind)
        return nullptr;
    if (!HasState(kFromService) && theDepth < 3)
        return nullptr;
    // Listed in this connection already.
    if (theDepth < 2 && myFolderSession == GetCurrentSession())
        return nullptr;
    cTimeStamp stale = myContentsUpdateDate;
    stale.AddDays(zObjectStoreSettings::Get().myMaxDaysOldForListDelta);
    const bool whole = !IsListKnown() || cTimeStamp::Now().GetValue() > stale.GetValue() || theDepth == 3;
    std::unique_ptr<zListRequestSM> request;
    if (whole)
        request = std::make_unique<zListRequestSM>(GetzOID(), aidChildren);
    else
        request = std::make_unique<zListDeltaRequestSR>(GetzOID(), aidChildren, myContentsUpdateDate.GetValue());
    request->SetRequestCode(thePriority);
    return request;
}

uint16_t zFolder::RequestChildList(zWaiter* theWaiter, uint16_t theDepth, uint16_t thePriority, int16_t theLevel)
{
    std::unique_ptr<zListRequestSM> request = BuildChildListRequest(theDepth, thePriority);
    if (!request)
        return 0;
    return SendChildListRequest(std::move(request), theWaiter, theLevel);
}

uint16_t zFolder::SendChildListRequest(std::unique_ptr<zListRequestSM> theRequest, zWaiter* theWaiter, int16_t theLevel)
{
    const uint16_t classID = theRequest->GetClassID();
    if (auto* replicate = dynamic_cast<zReplicateWaiter*>(theWaiter)) {
        if (!replicate->RequestList(std::move(theRequest), theLevel))
            return 0;   // asked for already within this replication
    } else {
        theRequest->Send(theWaiter, 1);
    }
    return classID;
}

bool zFolder::ApplyListResponse(zListResponse& theResponse)
{
    if (auto* delta = dynamic_cast<zListDeltaContentsSM*>(&theResponse)) {
        zSimplezOIDList rest(myChildren);
        zSimplezOIDListIterator it(rest);
        it.RemoveAll(delta->GetRemovedIds());
        it.RemoveAll(delta->GetAddedIds());
        if (!IsPlaceable(*delta, rest.GetCount())) {
            // A change list that does not fit this list: nothing is changed, and the folder
            // counts as unlisted so that the next request asks for the whole list.
            SetContentsUpdateDate(cTimeStamp());
            SetListRequestFailed(true);
            return false;
        }
    }
    if (theResponse.GetAttribute() == aidChildren)
        NotifyListChanges(theResponse);
    theResponse.ApplyToFolder();
    SetStateFlags(kChanged, true);
    return true;
}

void zFolder::NotifyListChanges(zListResponse& theResponse)
{
    const zSimplezOIDList& added = theResponse.GetAddedIds();
    // A child that stays in the folder keeps its parent: told to leave first, it would be left in
    // no folder for a moment, and so queued for deletion.
    std::vector<zOID> leaving;
    if (dynamic_cast<zListContentsSM*>(&theResponse)) {
        for (const zOID& id : myChildren.GetIDs())
            if (!added.Contains(id))
                leaving.push_back(id);
    } else {
        for (const zOID& id : theResponse.GetRemovedIds().GetIDs())
            if (myChildren.Contains(id) && !added.Contains(id))
                leaving.push_back(id);
    }
    for (const zOID& id : leaving) {
        zItemLocker child(id);
        if (auto* item = child.GetPtrAs<zItem>())
            item->RemoveParent(GetzOID());
    }
    for (const zOID& id : std::vector<zOID>(added.GetIDs().begin(), added.GetIDs().end())) {
        zItemLocker child(id);
        if (auto* item = child.GetPtrAs<zItem>())
            item->AddParent(GetzOID());
    }
}

uint16_t zFolder::ComputeRequestFlags(const zReplicateParameters& theParameters, int16_t theDepth)
{
    zReplicateParameters copy = theParameters;
    int32_t levels = copy.GetLevelCount();
    const bool limited = levels != zReplicateParameters::kNoLevelLimit;
    if (limited && theParameters.GetExtent() >= 2)
        ++levels;
    if (limited && theDepth + 1 > levels)
        return 0;
    if (theDepth + 1 == levels)
        copy.SetExtent(1);
    if (copy.GetDepth() == 3)
        copy.SetDepth(2);
    uint16_t flags = copy.GetFlags();
    const uint16_t protection = GetProtectionLevel(2);
    if (protection != 0)
        flags |= zReplicateParameters::ExtentToFlags(protection == 2 ? 2 : 1);
    else
        flags |= myHeldChildExtents;
    return flags;
}

uint16_t zFolder::OnPartArrived(zReplicateWaiter& theWaiter, uint16_t theArrived, int16_t theLevel, uint16_t)
{
    if (theWaiter.GetArrivedzOID() == GetzOID()) {
        if (theWaiter.GetArrivalFlag())
            return 0;
        const zOID manager = GetQueryManager();
        if (manager.GetKind() == zOID::kServiceKind && !manager.IsInStore()) {
            {
                zItemLocker managers(kQueryManagersFolderzOID);
                if (auto* folder = managers.GetPtrAs<zFolder>())
                    folder->AddChild(manager, kNullzOID, 1);
            }
            auto context = std::make_unique<zRequestContext>(kQueryManagersFolderzOID);
            theWaiter.RequestItemWithOwnDepth(context.get(), theLevel, manager, kExtentBits, 0);
            if (theWaiter.HasRequestContext(context.get()))
                context.release();   // its group owns it now
        }
        if (IsListKnown())
            FetchDefinitions(theWaiter);
        // A fresh copy that replaced the stored folder keeps the list it had.
        if (HasFlag(kFreshCopy))
            return 0;
    }
    if (ComputeRequestFlags(theWaiter.GetParameters(), theLevel) == 0)
        return 0;
    if (theArrived == 0) {
        const uint16_t sent = RequestChildList(&theWaiter, theWaiter.GetParameters().GetDepth(), theWaiter.GetPriority(), theLevel);
        if (!IsListKnown())
            FetchDefinitions(theWaiter);
        if (sent != 0)
            return 0;   // the children follow the list
    }
    zListResponse* response = theArrived != 0 ? dynamic_cast<zListResponse*>(theWaiter.GetAnswer()) : nullptr;
    ReplicateChildren(response, theWaiter, theLevel);
    // The children present continue the walk one level deeper, each once in a replication (a list
    // can name the folder itself or an ancestor), and never deeper than the bound on the stack (a
    // chain of stored folders can be as long as a service made it). Children left out were still
    // asked for above.
    if (theWalkDepth >= zFolder::kMaxWalkDepth)
        return 0;
    const cWalkStep step;
    const auto childLevel = int16_t(theLevel + 1);
    for (const zOID& id : GetChildIDs()) {
        if (!theWaiter.EnterFolder(id, childLevel))
            continue;
        zItemLocker child(id);
        if (auto* item = child.GetPtrAs<zItem>())
            item->OnPartArrived(theWaiter, 0, childLevel, 0);
    }
    return 0;
}

void zFolder::ReplicateChildren(zListResponse* theResponse, zReplicateWaiter& theWaiter, int16_t theLevel)
{
    const uint16_t flags = ComputeRequestFlags(theWaiter.GetParameters(), theLevel);
    const uint16_t missing = uint16_t(flags & kExtentBits & ~myHeldChildExtents);
    if (!theResponse && (flags & 0x3000) < 0x2000 && myFolderSession == GetCurrentSession() && missing == 0)
        return;   // the children are up to date
    const cTimeStamp time = theResponse ? theResponse->GetTime() : myContentsUpdateDate;
    auto context = std::make_unique<zRequestContext>(GetzOID(), time, flags);
    if (theResponse && dynamic_cast<zListDeltaContentsSM*>(theResponse))
        RequestDeltaChildren(*theResponse, theWaiter, flags, context.get(), missing, theLevel);
    else
        RequestListedChildren(theWaiter, flags, context.get(), theLevel);
    if (theWaiter.HasRequestContext(context.get())) {
        context.release();   // its group owns it now
        return;
    }
    context->Complete(true);
}

void zFolder::RequestListedChildren(zReplicateWaiter& theWaiter, uint16_t theFlags, zRequestContext* theContext,
                                    int16_t theLevel)
{
    for (const zOID& child : GetChildIDs())
        theWaiter.RequestItemWithOwnDepth(theContext, theLevel, child, uint16_t(theFlags & kExtentBits), 0);
}

void zFolder::RequestDeltaChildren(const zListResponse& theDelta, zReplicateWaiter& theWaiter, uint16_t theFlags,
                                   zRequestContext* theContext, uint16_t theMissing, int16_t theLevel)
{
    const uint16_t extents = uint16_t(theFlags & kExtentBits);
    const zSimplezOIDList& added = theDelta.GetAddedIds();
    for (const zOID& id : std::vector<zOID>(added.GetIDs().begin(), added.GetIDs().end()))
        theWaiter.RequestItem(theContext, theLevel, id, extents, 0, 2);
    if (theMissing == 0 && theWaiter.GetParameters().GetFetchCount() == 0)
        return;
    for (const zOID& child : GetChildIDs())
        if (!added.Contains(child))
            theWaiter.RequestItem(theContext, theLevel, child, extents, 0, 0);
}

void zFolder::OnRequestComplete(const zRequestContext& theContext)
{
    if (theContext.IsSuccess()) {
        SetContentsUpdateDate(theContext.GetTime());
        StampSession();
        myHeldChildExtents = uint16_t(theContext.GetFlags() & kExtentBits);
        SetStateFlags(kChanged, true);
    }
    SetListRequestFailed(!theContext.IsSuccess());
    uint16_t present = 0;
    for (const zOID& id : myChildren.GetIDs())
        if (id.IsAvailable(kPrimaryIndex))
            ++present;
    if (present != myChildCount) {
        myChildCount = present;
        SetStateFlags(kChanged, true);
    }
}

void zFolder::PruneContent()
{
    if (IsExplicitProtection())
        return;
    // A child in use (open in a window, held by a waiter) keeps the list as it is.
    for (const zOID& id : myChildren.GetIDs())
        if (id.GetLockCount(kPrimaryIndex) + id.GetReferenceCount(kPrimaryIndex) != 0)
            return;
    SetStateFlags(kChanged, true);
    myContentsUpdateDate = cTimeStamp();
    myHeldChildExtents = 0;
    ForEachPresentChild([this](zItem& theChild) { theChild.RemoveParent(GetzOID()); });
    myChildren.Clear();
}

void zFolder::PruneTree()
{
    static zItemWalk::Path thePath;
    const zItemWalk visit(thePath, GetzOID());
    if (!visit)
        return;
    // A local folder's list is the user's own and cannot be fetched again: only what it holds
    // is pruned.
    if (GetProtectionLevel(2) == 0 && GetItemType() != kDocumentBodyType && GetzOID().GetKind() != zOID::kLocalKind) {
        PruneContent();
        return;
    }
    ForEachPresentChild([](zItem& theChild) {
        if (auto* folder = dynamic_cast<zFolder*>(&theChild))
            folder->PruneTree();
        else
            theChild.PruneContent();
    });
}

zItem::ProtectionLevel zFolder::SetProtectionLevel(const ProtectionLevel& theLevel)
{
    zItem::SetProtectionLevel(theLevel);
    if (theLevel.myLevel == 3)
        return theLevel;
    static zItemWalk::Path thePath;
    const zItemWalk visit(thePath, GetzOID());
    if (!visit)
        return theLevel;
    // Each folder level lowers the level by its step; what drops to 0 from a protected folder is
    // the half step 3.
    const uint16_t effective = GetProtectionLevel(2);
    const uint16_t step = GetProtectionStep();
    uint16_t level = 0;
    if (effective != 0)
        level = effective > step ? uint16_t(effective - step) : 3;
    const ProtectionLevel forChildren{level, 1};
    ForEachPresentChild([&](zItem& theChild) { theChild.SetProtectionLevel(forChildren); });
    return theLevel;
}

void zFolder::BeforeDelete()
{
    zItem::BeforeDelete();
    ForEachPresentChild([this](zItem& theChild) { theChild.RemoveParent(GetzOID()); });
}

uint16_t zFolder::AdoptProduct(const zOID& theOther)
{
    zItem::AdoptProduct(theOther);
    zItemLocker other(theOther);
    if (auto* folder = other.GetPtrAs<zFolder>())
        SetTopicFolder(folder->IsTopicFolder());
    return 2;
}

void zFolder::MapNewIDs(zOIDPairCollection& thePairs, bool theLocalOnly)
{
    // One new id an item, however often the tree holds it.
    if (!zOIDPair::FindInList(thePairs, GetzOID()).GetSecond().IsNull())
        return;
    zItem::MapNewIDs(thePairs, theLocalOnly);
    ForEachPresentChild([&](zItem& theChild) { theChild.MapNewIDs(thePairs, theLocalOnly); });
}

void zFolder::CloneInto(zOID& theCopy, zOIDPairCollection& thePairs, uint16_t theDepth, const zOID& theContainer)
{
    static zItemWalk::Path thePath;
    const zItemWalk visit(thePath, GetzOID());
    if (!visit) {
        theCopy = zOID();
        return;
    }
    // The copy needs a secondary record to be made from; one made for it goes again afterwards.
    const bool madeSecondary = !HasSecondary() || !HasFlag(kSecondaryHeld);
    if (madeSecondary) {
        zFolderSecondary::Create(GetzOID());
        ChangeFlags(kSecondaryHeld, true);
        SetStateFlags(kChanged, true);
    }
    zItem::CloneInto(theCopy, thePairs, 0, theContainer);
    if (madeSecondary) {
        if (zHashTable* table = zHashTable::GetTable())
            table->DeletePart(GetzOID(), kSecondaryIndex);
        ChangeFlags(kSecondaryHeld, false);
        SetStateFlags(kChanged, true);
    }
    if (theDepth == 0 || theCopy.IsNull())
        return;
    const uint16_t childDepth = theDepth == kNoDepthLimit ? theDepth : uint16_t(theDepth - 1);
    const zOID copy = theCopy;
    ForEachPresentChild([&](zItem& theChild) {
        zOID childCopy;
        theChild.CloneInto(childCopy, thePairs, childDepth, copy);
    });
    // The clone's list is complete as it stands.
    zRequestContext(copy, cTimeStamp::Now(), kExtentBits).Complete(true);
}
