#pragma once
// zFolder: an item that holds an ordered list of child items (their ids), counts its children and
// its unread children, and remembers when and in which session its child list was last fetched
// from the service. Every container of the store (system folders, packages, list folders) is one.
//
// Stored form after the item part:
//   contents update date (32), session (16), unread (16), unread children (16),
//   held child extents (16), child list (zOID list), application id (low 16), query manager
//   (zOID), child count (16)
// Transfer form: application id (low 16), query manager, child count. A folder read from the
// service carries the service's child count and no list; the list comes with a list answer.

#include "items/item.h"
#include "items/simple_oid_list.h"
#include "query/forward.h"

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

class zListRequestSM;
class zListResponse;
class zServiceMessage;
class zRequestContext;

class zFolder : public zItem {
    OV_CLASS(zFolder, zItem)

    static constexpr uint16_t kFolderType = 67;
    static constexpr uint16_t kFolderIcon = 11365;
    static constexpr uint16_t kLocalFolderIcon = 11374;
    // The item's flag bits the folder uses.
    static constexpr uint32_t kContainsUploadFolder = 0x00001000;
    static constexpr uint32_t kChildlistless = 0x00002000;
    static constexpr uint32_t kTopicFolder = 0x00004000;
    static constexpr uint32_t kListRequestFailed = 0x40000000;
    static constexpr uint32_t kContent100Held = 0x01000000;

    // CanAddChild's answers.
    enum AddCheck : uint16_t { kCanAdd = 0, kAlreadyChild = 1, kWouldCycle = 2, kTooDeep = 3, kListFull = 4 };

    // A new folder with a new local id (local only, or temporary for the service to replace). A
    // local-only folder's list counts as known from now on; any other starts unlisted.
    zFolder(uint16_t theCatalog, bool theLocalOnly, uint16_t theItemType = kFolderType);
    // A new folder for a known id; one with a service id starts unlisted.
    zFolder(const zOID& theID, uint16_t theItemType = kFolderType);
    explicit zFolder(zDecompressor& theSource);

    // Registers the factory of class id 67.
    static void RegisterClass();
    // Registers zFolder's rows of the attribute table.
    static void RegisterAttributes();
    // A new folder in the store (with its secondary record when asked), its creation finished;
    // answers its id.
    static zOID CreateNew(Secondary theSecondary, uint16_t theCatalog, bool theLocalOnly,
                          uint16_t theItemType = kFolderType);
    static zOID CreateWithzOID(Secondary theSecondary, const zOID& theID, uint16_t theItemType = kFolderType);

    uint32_t GetSize() const override { return sizeof(zFolder); }
    void Linearize(zLinearizer& theLinearizer) override;
    // Room to grow by a child list: 8 bytes a child, at most 800.
    uint32_t GetGrowthReserve(uint32_t theUsed) const override;
    // A copy starts empty and unlisted.
    void ReleaseAsNew() override;
    void CreateOwnSecondary() override;
    void CopyStateTo(zStorable& theOther) const override;

    uint16_t GetChildCount() override { return myChildCount; }
    // A new iterator over the child list, which the caller owns.
    zAttributeValue GetChildren() override;
    std::vector<zOID> GetChildIDs() override { return {myChildren.GetIDs().begin(), myChildren.GetIDs().end()}; }
    const zSimplezOIDList& GetChildList() const { return myChildren; }
    bool HasChild(const zOID& theChild) const { return myChildren.Contains(theChild); }
    uint16_t GetIconID() const override;
    bool IsDynamic() const override { return GetzOID().GetKind() != zOID::kLocalKind; }

    // Child list edits. AddChild places theChild: first for the null position, last for
    // kEndPositionzOID, right after thePosition when it is a child, else second. The child (when
    // present) learns of its new parent and the watchers of "Branches" of the change.
    virtual bool AddChild(const zOID& theChild, const zOID& thePosition, uint16_t theValue = 0);
    virtual uint16_t CanAddChild(const zOID& theChild);
    // Takes theChild out; the child (when present) loses this parent, and one left in no folder
    // goes on the deletion list. False when it was not a child.
    virtual bool RemoveChild(const zOID& theChild);
    // The former name of AddChild, kept for the callers that do not look at the answer.
    void AdoptChild(const zOID& theChild, const zOID& thePosition) { AddChild(theChild, thePosition); }
    // Appends an entry (unless listed) and counts it, telling nobody: for the store's repairs, the new store's
    // system folders and a clone's children.
    void AppendChildEntry(const zOID& theChild);
    // Lets theChange edit the child list in place (a list answer from the service), then marks the
    // folder changed.
    void ChangeChildList(const std::function<void(zSimplezOIDList&)>& theChange);
    // theTemporary is now thePermanent. A list that holds both (the service placed the permanent id
    // while the pair was not known here yet) would hold one child twice once the ids are
    // translated: the temporary entries go and the service's placement stays. False when nothing
    // was joined.
    virtual bool JoinRenamedChild(const zOID& theTemporary, const zOID& thePermanent);
    void NotifyChildChanged(const zOID& theChild, const zOID& thePosition, uint16_t theCode);

    // The change on the service's side as a task; nothing for a local-only folder or child.
    virtual void QueueAddItemTask(const zOID& theChild, const zOID& thePosition);
    virtual void QueueRemoveItemTask(const zOID& theChild);

    // Folder attributes.
    virtual bool ContainsUploadFolder() const { return HasFlag(kContainsUploadFolder); }
    virtual void SetContainsUploadFolder(bool theOn);
    virtual bool IsTopicFolder() const { return HasFlag(kTopicFolder); }
    virtual void SetTopicFolder(bool theOn);
    virtual bool IsChildlistless() const { return HasFlag(kChildlistless); }
    virtual void SetChildlistless(bool theOn);
    // "DEFAULTQUERYMANAGER" when the field holds the null id.
    virtual const zOID& GetQueryManager() const;
    virtual void SetQueryManager(const zOID& theManager);
    virtual uint32_t GetApplicationID() const { return myApplicationID; }
    virtual void SetApplicationID(uint32_t theID);
    // A folder keeps no location.
    virtual uint32_t GetLocation() const { return 0; }
    virtual void SetLocation(uint32_t) {}
    virtual const cTimeStamp& GetContentsUpdateDate() const { return myContentsUpdateDate; }
    virtual void SetContentsUpdateDate(const cTimeStamp& theTime);
    virtual bool IsModifiableServiceFolder() const;

    // Unread counts: how many children are unread and how many have unread children. A child
    // whose answers changed reports the deltas; a change of the folder's own answers goes on to
    // its parents. The counts stop at 0 and at 65535.
    virtual void AdjustUnreadCounts(int16_t theUnreadDelta, int16_t theUnreadChildrenDelta, const zOID& theChild);
    uint16_t GetUnreadCount() const { return myUnreadCount; }
    uint16_t GetUnreadChildrenCount() const { return myUnreadChildrenCount; }
    // The repair of stored counts: sets them and marks the folder changed.
    void SetUnreadCounts(uint16_t theUnread, uint16_t theUnreadChildren);
    bool IsUnread() override;
    bool HasUnreadChildren() override { return myUnreadChildrenCount != 0; }
    // Marks every child read (children that are folders recurse) and clears both counts; the
    // folder's own read bit and its parents are left alone.
    bool MarkRead() override;

    uint16_t DoItemCommand(uint16_t theCode, uint16_t theMode, cObject* theState) override;
    void FilterCommands(cObjectList& theCommands) override;
    // Searching this folder through its query manager: a new results folder, and the Find dialog
    // over it with theDomains, theFirstDomain selected first.
    virtual void StartSearch(const zDomainList& theDomains, int32_t theFirstDomain);

    // Child lists from the service (items/folder_lists.cpp).
    // The session in which the child list was last requested or refreshed.
    uint16_t GetFolderSession() const { return myFolderSession; }
    void SetFolderSession(uint16_t theSession);
    void StampSession() { SetFolderSession(GetCurrentSession()); }
    uint16_t GetHeldChildExtents() const { return myHeldChildExtents; }
    // The list counts as known once fetched, and always for a folder that is not the service's.
    bool IsListKnown() const { return !myContentsUpdateDate.IsZero() || !HasState(kFromService); }
    bool KeepsChildList() const override { return GetzOID().GetKind() != zOID::kLocalKind; }
    // Listed whole in this connection: 2, so that a replication asks for no update of it.
    uint16_t GetUpdateState() const override;
    bool IsContentHeld() const override;
    void SetListRequestFailed(bool theFailed);
    // The request for the child list that a replication at theDepth (1-3) with thePriority needs
    // now, or null: the whole list, or the changes since the contents date.
    std::unique_ptr<zListRequestSM> BuildChildListRequest(uint16_t theDepth, uint16_t thePriority);
    // Sends that request for theWaiter (a replicate waiter keeps it, for the walk at theLevel);
    // answers its class id, 0 when none was needed.
    virtual uint16_t RequestChildList(zWaiter* theWaiter, uint16_t theDepth, uint16_t thePriority, int16_t theLevel = 0);
    // Applies a list answer: the children present learn what it removes and adds, then the list
    // changes. A change list that names a place beyond the list or an id twice is refused: the
    // folder then counts as unlisted, so that the next request asks for the whole list.
    virtual bool ApplyListResponse(zListResponse& theResponse);
    virtual void NotifyListChanges(zListResponse& theResponse);
    // The flag word for the children of a replication with theParameters at theDepth; 0 beyond it.
    virtual uint16_t ComputeRequestFlags(const zReplicateParameters& theParameters, int16_t theDepth);
    // Records the outcome of a request for the children: on success the date, session and held
    // extents; the failed flag; the children present recounted.
    virtual void OnRequestComplete(const zRequestContext& theContext);
    void OnRequestCompleted(const zRequestContext& theContext) override { OnRequestComplete(theContext); }
    // How deep the walk of a replication goes through stored children in one go: far below any
    // real tree of the service; the children of a folder at this depth are asked for, not walked.
    static constexpr uint16_t kMaxWalkDepth = 64;
    // The walk of a replication: the folder's list, then its children as the parameters ask.
    uint16_t OnPartArrived(zReplicateWaiter& theWaiter, uint16_t theArrived, int16_t theLevel, uint16_t theWord) override;
    virtual void ReplicateChildren(zListResponse* theResponse, zReplicateWaiter& theWaiter, int16_t theLevel);
    void RequestListedChildren(zReplicateWaiter& theWaiter, uint16_t theFlags, zRequestContext* theContext, int16_t theLevel);
    void RequestDeltaChildren(const zListResponse& theDelta, zReplicateWaiter& theWaiter, uint16_t theFlags,
                              zRequestContext* theContext, uint16_t theMissing, int16_t theLevel);

    // Tree operations.
    void PruneContent() override;
    virtual void PruneTree();
    uint16_t GetProtectionStep() override { return 1; }
    ProtectionLevel SetProtectionLevel(const ProtectionLevel& theLevel) override;
    void BeforeDelete() override;
    uint16_t AdoptProduct(const zOID& theOther) override;
    void MapNewIDs(zOIDPairCollection& thePairs, bool theLocalOnly) override;
    void CloneInto(zOID& theCopy, zOIDPairCollection& thePairs, uint16_t theDepth, const zOID& theContainer) override;
    // Depth is a 16-bit signed count: kNoDepthLimit clones the whole tree.
    static constexpr uint16_t kNoDepthLimit = uint16_t(-100);

protected:
    // Item command 119's rules for a search from this folder, by the record's kind; kind 1 adds
    // theFirstKindRules.
    static void AddDomainRules(cObject* theState, uint16_t theFirstKindRules);
    uint16_t SendChildListRequest(std::unique_ptr<zListRequestSM> theRequest, zWaiter* theWaiter, int16_t theLevel);
    // The children present in the store, each locked while theVisit runs.
    void ForEachPresentChild(const std::function<void(zItem&)>& theVisit);
    zSimplezOIDList& GetChildListForChange() { return myChildren; }
    void SetChildCount(uint16_t theCount) { myChildCount = theCount; }

private:
    void InitFolder(bool theListKnown);
    void SetFolderFlag(bool theCurrent, bool theOn, uint32_t theBit);

    zOID myQueryManager;
    uint16_t myChildCount = 0;
    uint32_t myApplicationID = 0;
    cTimeStamp myContentsUpdateDate;
    uint16_t myFolderSession = 0;
    uint16_t myHeldChildExtents = 0;
    uint16_t myUnreadCount = 0;
    uint16_t myUnreadChildrenCount = 0;
    zSimplezOIDList myChildren;
};
