#pragma once
// zItem: the unit of content of the local store. Every folder, document, message, entry and book
// design is an item: a title, an item type, a book-design number, a product, a last-modified
// time, a 32-bit flag word, the folders that hold it and the session in which it was last
// refreshed. Its secondary record (part 1) and content pods (parts 3 and up) are stored under the
// same zOID. Attributes are read and written by id through the attribute table.
//
// Stored form, after the storable part:
//   flag word (32, busy bit cleared), session (16), last part (16), title (string),
//   design number (16), product (zOID), last modified (32), parents (16-bit count, zOIDs)
// Transfer form: flag word (low 16 bits), last part, title, design, product, time; read back, the
// 16 bits go into the low half, the item takes the store's current session and is marked changed.

#include "platform/core/dyn_string.h"
#include "platform/frame/time_stamp.h"
#include "items/attribute_value.h"
#include "items/forward.h"
#include "items/simple_list.h"
#include "items/storable.h"

#include <cstdint>
#include <memory>
#include <vector>

class cObjectList;
class zItemRequestSM;
class zNavigator;
class zOIDPairCollection;
class zReplicateParameters;
class zReplicateWaiter;
class zRequestContext;

class zItem : public zStorable {
    OV_CLASS(zItem, zStorable)

    // The flag word.
    enum FlagBits : uint32_t {
        kFilePodsNotForced = 0x00000004,
        kModifiable = 0x00000008,
        kInProduction = 0x00000010,
        kContentKinds = 0x000003C0,      // extents 0x100-0x800 exist on the service (shifted right by 2)
        kFilePodKind = 0x00000200,
        kStationery = 0x00000400,
        kInheritedProtection = 0x00010000,
        kFreshCopy = 0x00020000,
        kDiscontinued = 0x00040000,
        kSubscribed = 0x00080000,        // also Explicit Protection
        // Out of date: the service has newer content than the store holds. A bit that no stored
        // form and no class's flag uses (0x00200000 is the read bit); in the high half, so it is
        // kept in the record and never sent.
        kOutOfDate = 0x00100000,
        kRead = 0x00200000,
        kBusy = 0x00400000,              // never stored
        kSecondaryHeld = 0x00800000,     // extent 0x80 held
        kContent200Held = 0x02000000,
        kContent800Held = 0x08000000,
        kHeldExtents = 0x0F800000,       // extents 0x80-0x800 held (shifted left by 16)
        kExplicitLevelB = 0x10000000,
        kInheritedLevelB = 0x20000000,
        kNewItemFlags = 0x02A00008,      // Modifiable, read, extents 0x80 and 0x200 held
    };
    static constexpr uint16_t kItemIcon = 11379;
    static constexpr uint16_t kNewLastPart = 2;
    // Icon offsets by availability and subscription.
    static constexpr uint16_t kIconNotAvailable = 48;
    static constexpr uint16_t kIconSubscribed = 97;
    static constexpr uint16_t kIconSubscribedNotAvailable = 145;

    enum class Secondary : uint8_t { Without, With };
    // The store's current session number (its connection counter), which items read in transfer
    // form take.
    static uint16_t GetCurrentSession();

    // A new item with a new local id (local only, or temporary for the service to replace). The
    // flag word is the new item's, busy set; hand it to the store with AddNew.
    zItem(uint16_t theCatalog, bool theLocalOnly, uint16_t theItemType);
    // A new item for a known id (state 0x22).
    zItem(const zOID& theID, uint16_t theItemType);
    // Reads the item (see above); the item type is the class id the constructor table read.
    explicit zItem(zDecompressor& theSource);
    ~zItem() override;

    // Hands a new item to the store (its entry stays locked until PostCreate), enters a temporary
    // id with the translator and makes the secondary record when asked. Answers the item, now the
    // store's. Raises the program's error when the part is cached already (the item is gone).
    static zItem* AddNew(std::unique_ptr<zItem> theItem, Secondary theSecondary);
    // A new plain item in the store, creation finished (PostCreate); answers its id.
    static zOID Create(Secondary theSecondary, uint16_t theCatalog, bool theLocalOnly, uint16_t theItemType);
    static zOID Create(const zOID& theID, uint16_t theItemType);
    // Makes the secondary record of theID in the store and releases its creation lock; answers
    // its id.
    static zOID CreateSecondary(const zOID& theID);
    // Makes this new item's secondary record in the store; folders make theirs of their own class.
    virtual void CreateOwnSecondary() { CreateSecondary(GetzOID()); }

    // Registers zItem's attributes in the attribute table.
    static void RegisterAttributes();
    // The accessors registered where a class has none: a message box naming the id, then 0.
    static zAttributeValue ErrorGetAccessor(zStorable& theObject, uint16_t theID);
    static void ErrorSetAccessor(zStorable& theObject, uint16_t theID, zAttributeValue theValue);

    // zTransferable and zStorable.
    uint32_t GetSize() const override { return sizeof(zItem); }
    uint16_t GetClassID() const override { return myItemType; }
    void Linearize(zLinearizer& theLinearizer) override;
    uint16_t GetPartNumber() const override { return kPrimaryIndex; }
    // A busy item stays resident and unwritten.
    bool DefersWriteBack() const override { return HasFlag(kBusy); }
    // 16, plus 30 for a modifiable item, whatever the record's length.
    uint32_t GetGrowthReserve(uint32_t theUsed) const override;
    // Releases the creation lock, then clears busy.
    virtual void PostCreate();
    // Prepares a copy made by CloneAs: new and local, no parents, changed, modifiable, neither
    // stationery, protected, subscribed nor busy.
    void ReleaseAsNew() override;

    // Attributes by id. Unregistered ids and ids above 260 read 0 and write nothing.
    virtual zAttributeValue GetAttribute(uint16_t theID);
    virtual void SetAttribute(zAttributeValue theValue, uint16_t theID);
    // Straight from the secondary record's properties; 0 / nothing / null when the item has no
    // secondary record, does not hold it, or it is not available.
    zAttributeValue GetSecondaryProperty(uint16_t theID);
    void SetSecondaryProperty(zAttributeValue theValue, uint16_t theID);
    zProperty* FindSecondaryProperty(uint16_t theID);

    virtual const cDynString& GetTitle() const { return myTitle; }
    virtual void SetTitle(std::string_view theTitle);
    virtual void SetLastModified(const cTimeStamp& theTime);
    virtual void Touch();
    virtual const cTimeStamp& GetLastModified() const { return myLastModified; }
    virtual void SetDesignID(int32_t theDesign);
    // The design number; its low 16 bits are what is stored.
    virtual int32_t GetDesignID() const { return myDesignID; }
    virtual void SetProduct(const zOID& theProduct);
    virtual const zOID& GetProduct() const { return myProduct; }
    // When theOther is present and this item has no product, takes the other's; answers 2.
    virtual uint16_t AdoptProduct(const zOID& theOther);

    // From the secondary record: the creator, the keywords (null when none), setting them.
    virtual uint32_t GetCreator();
    virtual const cDynString* GetKeywords();
    virtual void SetKeywords(std::string_view theKeywords);

    // The "Children" property of the secondary record: a new iterator the caller owns, or null.
    virtual zAttributeValue GetChildren();
    virtual uint16_t GetChildCount() { return 0; }
    virtual zAttributeValue GetBranches() { return GetChildren(); }
    virtual uint16_t GetBranchCount() { return GetChildCount(); }
    virtual const cDynString& GetChildNameSingular() const;
    virtual const cDynString& GetChildNamePlural() const;
    virtual uint16_t GetItemType() const { return myItemType; }
    virtual const cDynString& GetKindName() const;
    virtual uint16_t GetIconID() const { return kItemIcon; }
    // The base icon plus the offset for availability and subscription.
    uint16_t GetIconWithAvailability();

    // Read state: 2 unread children, 1 unread, 0 read.
    virtual uint16_t GetReadState();
    virtual bool IsUnread();
    virtual bool HasUnreadChildren() { return false; }

    // The out-of-date mark: set until a copy from the service replaces the item. Setting it to
    // another value marks the item changed.
    bool IsOutOfDate() const { return HasFlag(kOutOfDate); }
    void SetOutOfDate(bool theOn);

    // Flag pairs; each setter does nothing when the value does not change.
    virtual bool IsSubscribed() const { return HasFlag(kSubscribed); }
    virtual void SetSubscribed(bool theOn);
    virtual bool IsExplicitLevelB() const { return HasFlag(kExplicitLevelB); }
    virtual void SetExplicitLevelB(bool theOn);
    virtual bool IsInheritedLevelB() const { return HasFlag(kInheritedLevelB); }
    virtual void SetInheritedLevelB(bool theOn);
    virtual bool IsExplicitProtection() const { return HasFlag(kSubscribed); }
    virtual void SetExplicitProtectionFlag(bool theOn);
    virtual bool IsInheritedProtection() const { return HasFlag(kInheritedProtection); }
    // Clearing also clears Inherited Protection LevelB.
    virtual void SetInheritedProtectionFlag(bool theOn);
    virtual bool IsForceFilePods() const { return !HasFlag(kFilePodsNotForced); }
    // Marks the item changed (0x0C) even when the value does not change.
    virtual void SetForceFilePods(bool theOn);
    virtual bool IsModifiable() const { return HasFlag(kModifiable); }
    virtual void SetModifiable(bool theOn);
    virtual bool IsInProduction() const { return HasFlag(kInProduction); }
    virtual void SetInProduction(bool theOn);
    virtual bool IsStationery() const { return HasFlag(kStationery); }
    virtual void SetStationery(bool theOn);
    virtual bool IsFreeDownload() const { return false; }
    virtual void SetFreeDownload(bool) {}
    virtual bool IsDynamic() const { return false; }
    virtual void SetDynamic(bool) {}
    bool TestFlag200() const { return HasFlag(kFilePodKind); }

    virtual bool IsSurrogate() const { return false; }
    virtual bool HasSecondary() const { return true; }
    // Sets busy unless set; answers whether it set it. Neither marks the item changed.
    virtual bool SetBusy();
    virtual void ClearBusy();
    bool IsBusy() const { return HasFlag(kBusy); }

    // Content extents. Held: bits 22-27 of the flag word shifted right by 16, & 0xFC0, + 0x40.
    uint16_t GetReplicateFlags() const;
    // Adds 0x800 to a request for 0x80 when the item forces file pods.
    uint16_t AdjustForFilePods(uint16_t theFlags) const;
    // The requested extents that exist on the service and are not held.
    uint16_t GetMissingContent(uint16_t theRequested) const;
    // Nothing missing for extent level 2 (0x2C0).
    virtual bool IsContentHeld() const;
    // 0 in zItem: no extent carries a surcharge.
    virtual int32_t GetSurchargeFlags() const { return 0; }
    // The surcharge of a content kind; -1 when no figure is available.
    virtual int16_t GetSurcharge(uint16_t) const { return 0; }
    // 0 none, 1 surcharged and not held, 2 surcharged and held or kept updated, 3 no figure.
    virtual uint16_t GetSurchargeState();
    // Protection level by kind: 0 explicit (0-2), 1 inherited (0-3), 2 effective (the explicit
    // level, else what the parents pass down); other kinds 0.
    uint16_t GetProtectionLevel(uint16_t theKind);

    // Modifiable and local (kind 5) or from the service.
    virtual bool CanEdit() const;
    virtual bool CanEditAll() const { return CanEdit(); }
    virtual bool CanReplicate() const;
    virtual uint16_t GetParentCount() const { return myParents.GetCount(); }
    virtual bool HasParents() const { return myParents.GetCount() != 0; }
    // Whether the item was ever stored (one from the service is, before its record is written).
    // One being made for a service folder that does not hold it
    // yet never was, whatever the store wrote of it in idle time: its window must not commit it
    // into that folder.
    bool IsStored() const;
    virtual zOID GetFirstParent() const;
    const ListOfzOID& GetParents() const { return myParents; }
    // Parent-list edits for the store's repairs: no protection, no unread counts, no deletion, and
    // neither marks the item changed.
    void AppendParentEntry(const zOID& theFolder) { myParents.Append(theFolder); }
    bool RemoveParentEntry(const zOID& theFolder)
    {
        const int32_t at = myParents.IndexOf(theFolder);
        if (at >= 0)
            myParents.RemoveAt(uint16_t(at));
        return at >= 0;
    }

    // Parents (items/item_parents.cpp). AddParent: false when theFolder is a parent already;
    // otherwise the item inherits the folder's protection, joins it and the folder's unread counts
    // learn of it.
    virtual bool AddParent(const zOID& theFolder);
    // Leaves theFolder's counts and list; an item that lost its last parent this way goes on the
    // store's deletion list, unless it is a well-known object or still being created.
    virtual bool RemoveParent(const zOID& theFolder);
    // Whether the item lies in theTarget (a folder) directly or through parents; with theRestrict,
    // only through parents that are subscribed or local. A parent met twice is not walked again.
    bool IsDescendantOf(const zOID& theTarget, bool theRestrict);
    // 0 for a service or temporary id; else 1 + the deepest parent (1 without parents).
    uint16_t GetLocalDepth();
    // 0 for a service or temporary id, an item being created or without children; else 1 + the
    // highest child.
    uint16_t GetLocalHeight();
    // The item's children as ids (none in zItem; folders answer their list).
    virtual std::vector<zOID> GetChildIDs() { return {}; }
    // Local state for a fresh copy that replaces this item: parents, the flag word's high half,
    // the fresh-copy mark (unless a surrogate), never discontinued.
    void CopyStateTo(zStorable& theOther) const override;

    // Read state.
    virtual void SetRead(bool theRead);
    // Sets the read bit without telling the parents; false when it was set already.
    virtual bool MarkRead();
    void MarkDiscontinued();
    bool IsDiscontinued() const { return HasFlag(kDiscontinued); }
    // Tells each parent folder how the item's unread and unread-children answers changed since
    // theOldUnread and theOldUnreadChildren.
    void PropagateStateToBranches(bool theOldUnread, bool theOldUnreadChildren);

    // Protection (items/item_protection.cpp). Kinds: 0 explicit, 1 inherited, 2 effective.
    struct ProtectionLevel {
        uint16_t myLevel = 0;
        uint16_t myKind = 0;
    };
    virtual void Protect(bool theLevelB) { SetExplicitProtection(true, theLevelB); }
    virtual void Unprotect() { SetExplicitProtection(false, false); }
    // Keeps the item in "The List" while it is explicitly protected.
    virtual void SetExplicitProtection(bool theOn, bool theLevelB);
    virtual ProtectionLevel SetProtectionLevel(const ProtectionLevel& theLevel);
    virtual uint16_t ComputeInheritedProtection();
    virtual uint16_t GetProtectionForChild(uint16_t theSteps);
    virtual uint16_t GetProtectionStep() { return 0; }
    uint16_t GetProtectionSurplus();
    // Drops the parts that the item's protection does not keep, unless one of them is in use.
    virtual void PruneContent();

    // Content.
    uint16_t GetContentToUpload() const;
    void SetContentFlag200(bool theOn);
    void SetContentFlag800(bool theOn);
    void SetContentKind(uint16_t theKind);
    // A file pod for the item filled from the file theSpec names (its attributes, date
    // and time read from the file system); answers whether the file was read.
    bool AttachFileSpec(zAttachmentFileSpec& theSpec);
    // Writes the file pod theSpec names into its directory, under its file name alone.
    bool ExportFileSpec(const zAttachmentFileSpec& theSpec);
    // The first file pod among parts 3 to the last part; 0 when none.
    uint16_t FindFilePod();

    // Replication and opening (items/item_replication.cpp). Answers the waiter that carries on,
    // or null with theStatus: 1004 not connected, 34 a discontinued local item, 0 nothing to ask.
    zWaiter* Replicate(uint16_t theFlags, uint16_t theSecond, uint16_t thePriority, uint16_t* theStatus = nullptr);
    virtual zWaiter* StartReplication(const zReplicateParameters& theParameters, uint16_t& theStatus, uint16_t theValue);
    virtual bool PrepareReplication() { return true; }
    // Whether a stored copy is refreshed for its child list (a plain item keeps none).
    virtual bool KeepsChildList() const { return false; }
    // 2 when the stored copy's list needs no refresh in this connection; 0 otherwise.
    virtual uint16_t GetUpdateState() const { return 0; }
    // The request that refreshes the stored item, or null when there is nothing to ask.
    std::unique_ptr<zItemRequestSM> BuildRefreshRequest(uint16_t theFlags, uint16_t thePriority);
    // Asks through theWaiter, once per waiter, for the item's book design and its product's
    // section design, each kept in "BOOKDESIGNS".
    void FetchDefinitions(zReplicateWaiter& theWaiter);
    // The item's step of a replication walk: theArrived 0 when its record or a part arrived, 1 when
    // its child list did; theLevel is the folder level of the walk.
    virtual void ContinueReplication(zReplicateWaiter& theWaiter, uint16_t theArrived, int16_t theLevel, uint16_t theWord)
    {
        OnPartArrived(theWaiter, theArrived, theLevel, theWord);
    }
    // The reaction to an arrival during a replication: with theWord set, the definitions are fetched
    // once the item holds its level-2 content. Folders walk on to their children.
    virtual uint16_t OnPartArrived(zReplicateWaiter& theWaiter, uint16_t theArrived, int16_t theLevel, uint16_t theWord);
    // A request context with a flag word completed for this item.
    virtual void OnRequestCompleted(const zRequestContext& theContext) { (void)theContext; }
    // The record of the item arrived for the child list of theFolder, which lists it.
    virtual void NoteContainingFolder(const zOID& theFolder) { AddParent(theFolder); }
    virtual bool IsInAnyFolder() const { return HasParents(); }
    // Opens the item's viewer, a Stationery item after refreshing it. Not for mail waiting to be
    // sent (with theFlags 0x2 or 0x4).
    virtual void Open(int16_t theX, int16_t theY, int32_t theDesign, uint16_t theFlags);
    virtual void OpenDefault(uint16_t theFlags) { Open(-1, -1, 0, theFlags); }
    // The open of an item chosen in a browser: as OpenDefault, and a viewer window that opens at
    // once steps through theNavigator's rows (previous and next item). One that opens only after
    // a wait does not, since the browser and its rows may be gone by then.
    void OpenFromViewer(zNavigator* theNavigator);
    // Opens the item in a viewer window of its own on the desktop (the viewer framework's open).
    virtual void Inspect(int16_t theX, int16_t theY, int32_t theDesign, uint16_t theFlags);
    bool IsInOutgoingMail() const;
    bool IsSystemOrNew() const;
    // Item commands: theMode 1 asks whether it may be done, others do it.
    virtual uint16_t DoItemCommand(uint16_t theCode, uint16_t theMode, cObject* theState);
    // The permission test of an operation (theIsQuery: asked before it is done): copying (118) is
    // refused to an item that is neither local nor a copy from the service; others are allowed.
    static constexpr uint16_t kCopyOperation = 118;
    virtual uint16_t CheckOperation(uint16_t theOperation, bool theIsQuery) const;
    // Removes from theCommands (zCmdId entries, owned by the list) what does not apply.
    virtual void FilterCommands(cObjectList& theCommands);
    // Sends the add-to-folder request now, with the upload of what changed locally when there is
    // any; answers the waiter or null.
    zWaiter* SendAddToFolderNow(const zOID& theFolder, const zOID& thePosition);
    // Puts add and remove (or upload) tasks for the item into the task list theTaskList.
    virtual void QueueAddRemove(const zOID& theAddTo, const zOID& thePosition, const zOID& theRemoveFrom,
                                const zOID& theTaskList);
    virtual void QueueUpload(const zOID& theFolder, const zOID& thePosition, const zOID& theTaskList);

    // Commit, revert and duplication (items/item_commit.cpp).
    virtual uint16_t Commit(const zOID& theTaskList);
    virtual uint16_t Revert(bool theRemoveFromContainer);
    virtual void Duplicate(zOID& theCopy, const zOID& theContainer, const zOID& thePosition, bool theLocalOnly,
                           uint16_t theDepth);
    virtual void MapNewIDs(zOIDPairCollection& thePairs, bool theLocalOnly);
    virtual void CloneInto(zOID& theCopy, zOIDPairCollection& thePairs, uint16_t theDepth, const zOID& theContainer);

    // The item no longer holds content of theExtent (0x80 the secondary record, 0x100-0x800 a pod
    // kind): its held bit is cleared, and the item marked changed when it was set.
    void ClearContentHeld(uint16_t theExtent);
    // Runs just before the store deletes the item.
    virtual void BeforeDelete() {}

    uint32_t GetFlags() const { return myFlags; }
    bool HasFlag(uint32_t theBits) const { return (myFlags & theBits) != 0; }
    // Sets or clears bits without marking anything (the flag pairs mark for themselves).
    void ChangeFlags(uint32_t theBits, bool theOn);
    uint16_t GetSessionNumber() const { return mySession; }
    void SetSessionNumber(uint16_t theSession) { mySession = theSession; }
    uint16_t GetLastPart() const { return myLastPart; }
    void SetLastPart(uint16_t thePart) { myLastPart = thePart; }

protected:
    // The flag pairs: set or clear theBits when the getter's answer differs, marking theMark.
    void SetFlagPair(bool theCurrent, bool theOn, uint32_t theBits, uint16_t theMark);
    ListOfzOID& GetParentList() { return myParents; }

private:
    void InitNew();
    void SetContentHeld(uint32_t theBit, bool theOn);

    uint32_t myFlags = 0;
    uint16_t myItemType = 0;
    uint16_t myReservedWord = 0;
    uint16_t myLastPart = kNewLastPart;
    cDynString myTitle;
    int32_t myDesignID = 0;
    zOID myProduct;
    cTimeStamp myLastModified;
    ListOfzOID myParents{1};
    uint16_t mySession = 0;
};
