/*
 * Keeps stored objects in memory as entries chained in hash buckets by id and part number, reading
 * them from the persistent store on demand and writing changes back on eviction, in write-through
 * steps or at a flush. An entry owns its object, or keeps just the key while it is a placeholder
 * or unloaded. Locks pin the object; references keep the entry but let eviction unload the object.
 * When a newer item brings new content, the old parts are hidden from lookups but stay on disk
 * until WriteVersion exchanges the whole set or AbandonReplacement drops the new copies.
 */
#include "store/object_cache.h"

#include "platform/core/global_memory.h"
#include "platform/frame/kes_general.h"
#include "items/folder.h"
#include "items/item.h"
#include "items/registrar.h"
#include "items/storable.h"
#include "store/decompressor.h"
#include "store/object_store_settings.h"
#include "store/oid_translator.h"
#include "store/persistent_store.h"
#include "store/pod.h"
#include "store/store_errors.h"

#include <algorithm>
#include <string>

namespace {

// The table constructed last; its destructor clears the pointer only if no later table has taken
// it over.
zHashTable* theTable = nullptr;

std::string Describe(const zOID& theID, uint16_t thePart)
{
    return "object " + std::string(theID.FormatHex().View()) + " part " + std::to_string(thePart);
}

} // namespace

// Makes a placeholder: a key without an object, for holders that refer to a part before it exists.
zCacheEntry::zCacheEntry(zHashTable& theTable, const zOID& theID, uint16_t thePart)
    : myTable(theTable), myState(New), myKey{theID, thePart} {}

// The object must not be null: its id and part are read before TakeObject takes it over.
zCacheEntry::zCacheEntry(zHashTable& theTable, std::unique_ptr<zStorable> theObject)
    : myTable(theTable), myState(Resident), myKey{theObject->GetzOID(), theObject->GetPartNumber()}
{
    TakeObject(std::move(theObject));
}

// Destroys the object without writing it, so a changed object must go through WriteBack first, as
// zHashTable::Remove does.
zCacheEntry::~zCacheEntry() { DropObject(); }

void zCacheEntry::TakeObject(std::unique_ptr<zStorable> theObject)
{
    myKey = {theObject->GetzOID(), theObject->GetPartNumber()};
    myObject = std::move(theObject);
    // Set before the bytes are counted: EvictPercent honours a lock only on a resident entry, so
    // the pin below needs this state.
    myState = Resident;
    // The object's bytes count against the memory budget; making room may evict, so the entry is
    // pinned meanwhile.
    const uint32_t bytes = myObject->GetSize();
    ++myLockCount;
    try {
        cGlobalMemory::Get().AddAccountedBytes(bytes);
        // Recorded only once the budget accepted the bytes, so DropObject gives back exactly what
        // was counted, even if the object has changed size since.
        myAccountedBytes = bytes;
    } catch (...) {
        // The budget is spent: the object is kept, only not counted.
    }
    --myLockCount;
}

// Hands the object to the caller, or destroys it when the result is ignored. The state is left
// alone, so the caller must set it or attach another object straight away.
std::unique_ptr<zStorable> zCacheEntry::DropObject()
{
    if (myAccountedBytes) {
        cGlobalMemory::Get().RemoveAccountedBytes(myAccountedBytes);
        myAccountedBytes = 0;
    }
    // The object may have been given another id while it was held; the key has to follow, or the
    // entry could no longer be found in its bucket.
    if (myObject)
        myKey = {myObject->GetzOID(), myObject->GetPartNumber()};
    return std::move(myObject);
}

// While an object is held, its own id counts and not myKey. Changing that id on a linked entry
// therefore changes the bucket it is looked for in; see RekeyEntry.
zOID zCacheEntry::GetzOID() const { return myObject ? myObject->GetzOID() : myKey.myzOID; }

uint16_t zCacheEntry::GetPart() const { return myObject ? myObject->GetPartNumber() : myKey.myPart; }

// Gives 1 when the object is in memory afterwards, 0 for a placeholder, without a store or record
// address, or when the store returns nothing.
int zCacheEntry::Load()
{
    switch (myState) {
    case New:
        return 0;
    case Resident:
        return 1;
    default:
        break;
    }
    zPersistentStore* store = myTable.GetPersistentStore();
    if (!store || myRecordAddress == 0)
        return 0;
    std::unique_ptr<zStorable> object = store->LoadAt(zRecordAddress(myRecordAddress));
    if (!object)
        return 0;
    // Locks counted while the entry had no object do not carry over to the one just loaded.
    myLockCount = 0;
    TakeObject(std::move(object));
    return 1;
}

// Counts the lock even when there is no object and null is returned, so each call needs its
// Unlock. The pointer is meant to be used only while the lock is held, since eviction may destroy
// an unlocked object.
zStorable* zCacheEntry::Lock()
{
    Load();
    // An object that already carries the current usage number keeps it, so locking it again does
    // not move the clock on.
    if (myObject && myObject->GetUsageStamp() != myTable.GetUsageNumber())
        myObject->SetUsageStamp(myTable.AdvanceUsageNumber());
    ++myLockCount;
    return myObject.get();
}

void zCacheEntry::Unlock()
{
    if (myLockCount > 0)
        --myLockCount;
}

// Does not load anything; the result only tells whether the object is in memory now.
int zCacheEntry::AddRef()
{
    ++myReferenceCount;
    return IsResident() ? 1 : 0;
}

// Dropping the last reference to an unlocked placeholder deletes this entry, so the caller must
// not touch it afterwards. Entries with an object stay until eviction or a flush takes them.
void zCacheEntry::Release()
{
    if (myReferenceCount > 0)
        --myReferenceCount;
    if (myReferenceCount == 0 && IsNew() && myLockCount == 0)
        myTable.Remove(this);
}

// Replaces the object but keeps the lock count, reference count and record address, so holders of
// a placeholder see the object that arrived. An object held before is destroyed unwritten.
void zCacheEntry::Attach(std::unique_ptr<zStorable> theObject)
{
    DropObject();
    TakeObject(std::move(theObject));
}

// Gives 1 only when something was written. A persistent object without a record is written even if
// unchanged; one with a record only if changed.
int zCacheEntry::WriteBack()
{
    if (!IsResident() || !myObject->HasState(zStorable::kPersistent))
        return 0;
    if (myObject->HasState(zStorable::kHasRecord) && !myObject->HasState(zStorable::kChanged))
        return 0;
    zPersistentStore* store = myTable.GetPersistentStore();
    if (!store)
        return 0;
    // A part of a version still arriving goes only with the whole version, which its item writes.
    if (myTable.IsReplacing(myKey.myzOID)) {
        if (myKey.myPart != kPrimaryIndex || !myTable.IsVersionWhole(myKey.myzOID))
            return 0;
        return myTable.WriteVersion(myKey.myzOID) != 0 ? 1 : 0;
    }
    // This may give the entry a new id and record address, so both are read only after it.
    myTable.MoveToPermanentzOID(*this);
    zRecordAddress address(myRecordAddress);
    // The address goes in and is read back, because Store may leave another one there, as for an
    // object that had no record yet.
    store->Store(*myObject, address);
    myRecordAddress = address.GetValue();
    // Whoever shows the item learns of the change once it is on disk.
    zRegistrar::NotifyItemChanged(myKey.myzOID, myKey.myPart);
    return 1;
}

// Unlike WriteBack, leaves alone an object that defers its writing.
int zCacheEntry::WriteBackIfNeeded()
{
    if (!IsResident() || myObject->DefersWriteBack())
        return 0;
    return WriteBack();
}

int zCacheEntry::Unload()
{
    if (WriteBackIfNeeded() == 0 || myLockCount != 0)
        return 0;
    // DropObject does not touch the state, so it is set here. The key and record address stay,
    // which is what Load needs to bring the object back.
    myState = NotResident;
    DropObject();
    return 1;
}

// Gives 1 when there was nothing to revert or the stored copy is back, 0 when no stored copy could
// be read. It is read before the changed object is dropped, so a failure loses nothing.
int zCacheEntry::Revert()
{
    if (!IsResident() || !myObject->HasState(zStorable::kChanged))
        return 1;
    zPersistentStore* store = myTable.GetPersistentStore();
    std::unique_ptr<zStorable> fresh = store && myRecordAddress ? store->LoadAt(zRecordAddress(myRecordAddress)) : nullptr;
    if (!fresh)
        return 0;
    const zSOID key{fresh->GetzOID(), fresh->GetPartNumber()};
    DropObject();
    TakeObject(std::move(fresh));
    // The record may still hold ids that the translator wants rewritten; the reloaded object is
    // then marked as changed, without which WriteBack would skip it, and written at once.
    if (zOIDTranslator* translator = myTable.GetTranslator(); translator && translator->NeedsRewrite(key.myzOID, key.myPart)) {
        myObject->SetStateFlags(zStorable::kMarkChanged, true);
        WriteBack();
    }
    return 1;
}

// The bucket number comes from the id and part alone, without regard to the table's size, so a
// vector shorter than the minimum could be indexed past its end.
zHashTable::zHashTable(uint32_t theBucketCount)
    : myBuckets(std::max(theBucketCount, kMinimumBuckets), nullptr)
{
    theTable = this;
}

// Frees entries without writing them; FlushAll has to run first if changes are to be kept.
zHashTable::~zHashTable()
{
    for (zCacheEntry*& head : myBuckets) {
        while (head) {
            zCacheEntry* entry = head;
            // Taken off the chain before it is deleted, because destroying an object can release a
            // placeholder, which then walks the chains itself.
            head = entry->myNext;
            myLive.erase(entry);
            delete entry;
        }
    }
    myTranslatorEntry.reset();
    if (theTable == this)
        theTable = nullptr;
}

zHashTable* zHashTable::GetTable() { return theTable; }

zCacheEntry*& zHashTable::BucketOf(const zOID& theID, uint16_t thePart)
{
    return myBuckets[theID.GetHashBucket(thePart)];
}

// The translator gets an entry of its own outside the buckets. Snapshots and evictions never see
// it, so WriteThroughStep and FlushAll write it separately.
zOIDTranslator* zHashTable::OpenTranslator()
{
    zRecordAddress address;
    std::unique_ptr<zStorable> object;
    if (myStore)
        object = myStore->Load(kTranslatorzOID, kPrimaryIndex, &address);
    // This check is what makes the static_cast in GetTranslator valid.
    if (object && !dynamic_cast<zOIDTranslator*>(object.get()))
        RaiseStoreFileError("the translator's record holds another class");
    if (!object)
        object = std::make_unique<zOIDTranslator>();
    myTranslatorEntry = std::make_unique<zCacheEntry>(*this, std::move(object));
    myTranslatorEntry->SetRecordAddress(address.GetValue());
    return GetTranslator();
}

zOIDTranslator* zHashTable::GetTranslator() const
{
    return myTranslatorEntry ? static_cast<zOIDTranslator*>(myTranslatorEntry->GetObject()) : nullptr;
}

// Looks only in memory. The entry found may be a placeholder or unloaded, so callers check its
// state before using the object.
zCacheEntry* zHashTable::FindCached(const zOID& theID, uint16_t thePart)
{
    if (myTranslatorEntry && theID == kTranslatorzOID && thePart == kPrimaryIndex)
        return myTranslatorEntry.get();
    for (zCacheEntry* entry = BucketOf(theID, thePart); entry; entry = entry->myNext)
        if (entry->GetPart() == thePart && entry->GetzOID() == theID)
            return entry;
    // An entry moves to its permanent id when it is written; holders that still know the temporary
    // id reach it through the translation.
    if (theID.GetKind() == zOID::kTemporaryKind) {
        zOID permanent = theID;
        if (permanent.Translate())
            return FindCached(permanent, thePart);
    }
    return nullptr;
}

// Gives null only when the part is neither cached nor readable from the store. A placeholder is
// returned as it is, so callers still test IsNew.
zCacheEntry* zHashTable::FindOrLoad(const zOID& theID, uint16_t thePart)
{
    if (zCacheEntry* entry = FindCached(theID, thePart)) {
        entry->Load();
        return entry;
    }
    // A hidden part counts as missing, or the old version's content would be read back beside the
    // new item.
    if (!myStore || theID.IsNull() || IsHidden(theID, thePart))
        return nullptr;
    zRecordAddress address;
    std::unique_ptr<zStorable> object = myStore->Load(theID, thePart, &address);
    if (!object)
        return nullptr;
    auto* entry = new zCacheEntry(*this, std::move(object));
    entry->SetRecordAddress(address.GetValue());
    Insert(entry);
    return entry;
}

// Without theCreate a placeholder counts as not found; with it, a part that exists nowhere gets a
// placeholder, so the result is never null.
zCacheEntry* zHashTable::FindEntry(const zOID& theID, uint16_t thePart, bool theCreate)
{
    if (zCacheEntry* entry = FindOrLoad(theID, thePart))
        return (entry->IsNew() && !theCreate) ? nullptr : entry;
    if (!theCreate)
        return nullptr;
    auto* entry = new zCacheEntry(*this, theID, thePart);
    Insert(entry);
    return entry;
}

// The entry comes back locked once, and the caller owes the Unlock. A hidden part does not count
// as existing, so a new version may add it again.
zCacheEntry* zHashTable::AddNewObject(std::unique_ptr<zStorable> theObject)
{
    const zOID id = theObject->GetzOID();
    const uint16_t part = theObject->GetPartNumber();
    zCacheEntry* existing = FindCached(id, part);
    // A placeholder that holders made takes the object; a part that exists is the caller's error.
    if ((existing && !existing->IsNew()) ||
        (!existing && myStore && !IsHidden(id, part) && !myStore->FindRecordAddress(id, part).IsNull()))
        throw xKesGeneral(zDecompressor::kMalformed, xKesGeneral::KeepRunning, Describe(id, part) + " exists already");
    if (existing) {
        existing->Attach(std::move(theObject));
        existing->Lock();
        return existing;
    }
    auto* entry = new zCacheEntry(*this, std::move(theObject));
    Insert(entry);
    entry->Lock();
    return entry;
}

namespace {

// A stored item keeps its place when its children hold the local outgoing-mail folder (the local
// mail tree, which no copy from the service may replace), and when the copy that arrived is not
// newer than it, unless the stored one was changed locally since it came.
bool IsReplacedBy(const zItem& theStored, const zItem& theReceived)
{
    if (auto* folder = dynamic_cast<const zFolder*>(&theStored); folder && folder->HasChild(kMailOutgoingFolderzOID))
        return false;
    // Equal times keep the stored item: stored 100 and received 100 replaces only after a local
    // change, received 101 always passes this test.
    return theReceived.GetLastModified() > theStored.GetLastModified() || theStored.HasState(zStorable::kChangedLocally);
}

} // namespace

// Gives 0 when the object entered the cache and 1 when it was turned away, in which case it is
// destroyed on return.
int zHashTable::AddReceivedObject(std::unique_ptr<zStorable> theObject)
{
    const zOID id = theObject->GetzOID();
    const uint16_t part = theObject->GetPartNumber();
    // The service never names local objects: nothing that arrives replaces one of them.
    if (id.GetKind() == zOID::kTemporaryKind || id.GetKind() == zOID::kLocalKind)
        return 1;
    // Ownership moves into an entry below; this keeps hold of the object for HandleReceived.
    zStorable* entered = nullptr;
    zCacheEntry* entry = FindOrLoad(id, part);
    if (!entry) {
        entered = theObject.get();
        Insert(new zCacheEntry(*this, std::move(theObject)));
    } else if (entry->IsNew()) {
        entered = theObject.get();
        entry->Attach(std::move(theObject));
    } else {
        // Only the primary part of an existing object can be replaced here. New content for a
        // replaced version still gets in, because FindOrLoad does not find hidden parts and the
        // first branch inserts them.
        if (part != kPrimaryIndex || !entry->IsResident())
            return 1;
        zStorable* stored = entry->GetObject();
        auto* storedItem = dynamic_cast<zItem*>(stored);
        auto* receivedItem = dynamic_cast<zItem*>(theObject.get());
        if (storedItem && receivedItem && !IsReplacedBy(*storedItem, *receivedItem))
            return 1;
        // Whoever holds a lock may still use the object's pointer, and Attach would destroy the
        // object under it.
        if (entry->GetLockCount() != 0 || stored->DefersWriteBack())
            return 1;
        // A fresh copy that brings its content anew: the stored content parts are replaced, but
        // stay whole on disk until the new version has come whole, as much as the old one held.
        const bool bringsContent = receivedItem && (receivedItem->GetFlags() & 1) && storedItem;
        if (bringsContent) {
            std::vector<uint16_t> parts;
            // The counter is wider than a part number, so a last part of 65535 cannot wrap it and
            // loop forever.
            for (uint32_t content = kSecondaryIndex; content <= storedItem->GetLastPart(); ++content)
                if (content != 2 && IsInStore(id, uint16_t(content)))
                    parts.push_back(uint16_t(content));
            // Refused while any cached content part is locked or referenced. This comes before the
            // stored item is altered, so turning the copy away leaves it as it was.
            if (!BeginReplacement(id, parts, Arrival::WaitsForParts))
                return 1;
            // What the stored copy held goes with its parts; the new copy says what it holds.
            for (uint16_t content : {uint16_t(0x80), uint16_t(0x200), uint16_t(0x400), uint16_t(0x100), uint16_t(0x800)})
                storedItem->ClearContentHeld(content);
        }
        // Must come before Attach, which destroys the stored object. The entry keeps its record
        // address, so the new copy is written with the old record's address.
        stored->CopyStateTo(*theObject);
        entered = theObject.get();
        entry->Attach(std::move(theObject));
    }
    entered->HandleReceived();
    return 0;
}

// During a replacement one part number can stand for two things: the old record on disk and a new
// copy in memory. The first block deletes the old one, the rest deals with the cached one.
void zHashTable::DeletePart(const zOID& theID, uint16_t thePart)
{
    // A hidden part is deleted at once; a copy of the new version may still be cached.
    if (IsHidden(theID, thePart)) {
        std::vector<uint16_t>& hidden = myReplacements[theID].myHidden;
        // IsHidden has just found the part, so the search cannot miss.
        hidden.erase(std::find(hidden.begin(), hidden.end(), thePart));
        if (thePart >= kFirstPodIndex)
            ReleaseStoredPodFile(theID, thePart);
        // The part is no longer hidden, so the record has to be gone before the lookup below,
        // which would otherwise load the old pod again.
        if (myStore)
            myStore->Remove(theID, thePart);
    }
    // A pod is loaded even if it is not cached, since its file can be released only through the
    // object. For other parts a look in memory is enough.
    zCacheEntry* entry = thePart >= kFirstPodIndex ? FindOrLoad(theID, thePart) : FindCached(theID, thePart);
    if (thePart >= kFirstPodIndex && (!entry || entry->IsNew()))
        return;
    // A pod lets go of its own file before its record goes.
    if (thePart >= kFirstPodIndex && entry->IsResident())
        if (auto* pod = dynamic_cast<zPod*>(entry->GetObject()))
            pod->ReleaseFile();
    // Without an entry the part may still be on disk, so removal is tried anyway. An unloaded
    // entry counts as stored, because Unload only follows a write.
    bool hasRecord = entry == nullptr;
    if (entry) {
        hasRecord = entry->GetRecordAddress() != 0 ||
                    (entry->IsResident() && entry->GetObject()->HasState(zStorable::kHasRecord)) ||
                    entry->GetState() == zCacheEntry::NotResident;
        // Without this flag WriteBack ignores the object, so it cannot be stored again on its way
        // out.
        if (entry->IsResident())
            entry->GetObject()->SetStateFlags(zStorable::kPersistent, false);
        Unlink(entry);
        delete entry;
    }
    if (hasRecord && myStore)
        myStore->Remove(theID, thePart);
}

// Moves an entry to the bucket of another id. The search is done by hand because FindCached would
// follow a temporary id to its permanent one and might return a different entry.
zCacheEntry* zHashTable::RekeyEntry(const zOID& theOld, uint16_t thePart, const zOID& theNew)
{
    zCacheEntry* entry = nullptr;
    for (zCacheEntry* e = BucketOf(theOld, thePart); e; e = e->myNext)
        if (e->GetPart() == thePart && e->GetzOID() == theOld)
            entry = e;
    if (!entry)
        return nullptr;
    // Comes before the id changes, because Unlink looks in the bucket of the id the entry has at
    // that moment.
    Unlink(entry);
    if (entry->IsResident()) {
        entry->GetObject()->SetzOID(theNew);
        entry->GetObject()->SetStateFlags(zStorable::kMarkChanged, true);
    }
    entry->myKey.myzOID = theNew;
    // Linked directly and not through Insert, which could start an eviction in the middle of the
    // write-back that led here.
    zCacheEntry*& head = BucketOf(theNew, thePart);
    entry->myNext = head;
    head = entry;
    ++myObjectCount;
    myLive.insert(entry);
    return entry;
}

// Does nothing unless the id is temporary and the translator knows another id for it.
void zHashTable::MoveToPermanentzOID(zCacheEntry& theEntry)
{
    const zOID temporary = theEntry.GetzOID();
    const uint16_t part = theEntry.GetPart();
    zOID permanent = temporary;
    if (temporary.GetKind() != zOID::kTemporaryKind || !permanent.Translate() || permanent == temporary)
        return;
    // The permanent id has this part already: the entry stays, and its record keeps its own id.
    for (zCacheEntry* e = BucketOf(permanent, part); e; e = e->myNext)
        if (e->GetPart() == part && e->GetzOID() == permanent)
            return;
    if (myStore && !myStore->FindRecordAddress(permanent, part).IsNull())
        return;
    RekeyEntry(temporary, part, permanent);
    // The record on disk is renamed too, and its address looked up again under the new id, as the
    // old address may no longer hold.
    if (theEntry.GetRecordAddress() != 0 && myStore && myStore->ChangezOID(temporary, permanent, part))
        theEntry.SetRecordAddress(myStore->FindRecordAddress(permanent, part).GetValue());
}

// Also true for an object that exists only in memory and has not been written yet; a placeholder
// does not count.
bool zHashTable::IsInStore(const zOID& theID, uint16_t thePart)
{
    if (theID.IsNull())
        return false;
    zCacheEntry* entry = FindCached(theID, thePart);
    if (entry && !entry->IsNew())
        return true;
    return myStore && !IsHidden(theID, thePart) && !myStore->FindRecordAddress(theID, thePart).IsNull();
}

bool zHashTable::IsChanged(const zOID& theID, uint16_t thePart)
{
    zCacheEntry* entry = FindCached(theID, thePart);
    return entry && entry->IsResident() && entry->GetObject()->HasState(zStorable::kChanged);
}

// Tells whether the object's primary part is in memory and defers its writing; false when it is
// unloaded or not cached.
bool zHashTable::IsFlaggedItem(const zOID& theID)
{
    zCacheEntry* entry = FindCached(theID, kPrimaryIndex);
    return entry && entry->IsResident() && entry->GetObject()->DefersWriteBack();
}

uint32_t zHashTable::GetLockCount(const zOID& theID, uint16_t thePart)
{
    zCacheEntry* entry = FindCached(theID, thePart);
    return entry && entry->IsResident() ? entry->GetLockCount() : 0;
}

// The number returned is the count of references, not the entry's state; 0 also when nothing is
// cached.
uint32_t zHashTable::GetState(const zOID& theID, uint16_t thePart)
{
    zCacheEntry* entry = FindCached(theID, thePart);
    return entry ? entry->GetReferenceCount() : 0;
}

void zHashTable::SetAddress(const zOID& theID, uint16_t thePart, uint32_t theAddress)
{
    if (zCacheEntry* entry = FindCached(theID, thePart))
        entry->SetRecordAddress(theAddress);
}

// Loads the part if need be, unlike SetAddress, which only touches what is cached.
void zHashTable::SetLockCount(const zOID& theID, uint16_t thePart, uint32_t theCount)
{
    if (zCacheEntry* entry = FindOrLoad(theID, thePart))
        entry->SetLockCount(theCount);
}

void zHashTable::ClearLockCounts()
{
    for (zCacheEntry* entry : Snapshot())
        if (entry->IsResident())
            entry->SetLockCount(0);
}

// Gives 0 only when the object defers its writing. A 1 does not prove that anything was written:
// it also covers uncached and unchanged parts.
int zHashTable::WriteBack(const zOID& theID, uint16_t thePart)
{
    zCacheEntry* entry = FindCached(theID, thePart);
    if (!entry || !entry->IsResident())
        return 1;
    if (entry->GetObject()->DefersWriteBack())
        return 0;
    entry->WriteBack();
    return 1;
}

int zHashTable::RevertPart(const zOID& theID, uint16_t thePart)
{
    zCacheEntry* entry = FindCached(theID, thePart);
    return entry && entry->IsResident() ? entry->Revert() : 1;
}

std::vector<zSOID> zHashTable::GetLockedParts() const
{
    std::vector<zSOID> locked;
    for (zCacheEntry* entry : Snapshot())
        if (entry->GetLockCount() != 0)
            locked.push_back({entry->GetzOID(), entry->GetPart()});
    return locked;
}

// Covers the buckets only, so a changed translator is not reported.
bool zHashTable::HasChangedObjects() const
{
    for (zCacheEntry* entry : Snapshot())
        if (entry->IsResident() && entry->GetObject()->HasState(zStorable::kChanged))
            return true;
    return false;
}

bool zHashTable::WriteBackChanged()
{
    bool all = true;
    // An item names its parts: they go first, so that it never claims one not written yet.
    for (const bool items : {false, true}) {
        // A fresh snapshot for each pass, and a liveness check for each entry, because writing one
        // object may remove others.
        for (zCacheEntry* entry : Snapshot()) {
            // The parts of a version still arriving go with their item.
            if (!IsLive(entry) || !entry->IsResident() || (entry->GetPart() == kPrimaryIndex) != items ||
                (!items && IsReplacing(entry->GetzOID())))
                continue;
            const zStorable& object = *entry->GetObject();
            if (!object.HasState(zStorable::kPersistent) ||
                (object.HasState(zStorable::kHasRecord) && !object.HasState(zStorable::kChanged)))
                continue;
            // An item whose new version is still incomplete also ends up here with 0. The loop
            // goes on, so one object that cannot be written does not hold up the rest.
            if (object.DefersWriteBack() || entry->WriteBack() == 0)
                all = false;
        }
    }
    return all;
}

bool zHashTable::IsHidden(const zOID& theID, uint16_t thePart) const
{
    if (myReplacements.empty())
        return false;
    const auto found = myReplacements.find(theID);
    if (found == myReplacements.end())
        return false;
    const std::vector<uint16_t>& hidden = found->second.myHidden;
    return std::find(hidden.begin(), hidden.end(), thePart) != hidden.end();
}

// Hides the given parts and every cached content part of the object. The first loop only checks,
// so a refusal changes nothing.
bool zHashTable::BeginReplacement(const zOID& theID, const std::vector<uint16_t>& theParts, Arrival theArrival)
{
    std::vector<zCacheEntry*> cached;
    for (zCacheEntry* entry : Snapshot()) {
        if (entry->GetPart() == kPrimaryIndex || entry->GetzOID() != theID)
            continue;
        if (entry->GetLockCount() != 0 || entry->GetReferenceCount() != 0)
            return false;
        cached.push_back(entry);
    }
    tReplacement& replacement = myReplacements[theID];
    // Once one caller asked to wait for the parts, a later call cannot take that back.
    replacement.myWaitsForParts = replacement.myWaitsForParts || theArrival == Arrival::WaitsForParts;
    // Each part is listed once, because DeletePart erases a single occurrence.
    auto hide = [&](uint16_t thePart) {
        if (std::find(replacement.myHidden.begin(), replacement.myHidden.end(), thePart) == replacement.myHidden.end())
            replacement.myHidden.push_back(thePart);
    };
    for (uint16_t part : theParts)
        hide(part);
    // Cached copies go unwritten: a stored one stays on disk, hidden; one of a version that never
    // came whole is dropped with its pod file.
    for (zCacheEntry* entry : cached) {
        const bool stored = !entry->IsResident() || entry->GetRecordAddress() != 0 ||
                            entry->GetObject()->HasState(zStorable::kHasRecord);
        if (stored)
            hide(entry->GetPart());
        else if (auto* pod = dynamic_cast<zPod*>(entry->GetObject()))
            pod->ReleaseFile();
        Unlink(entry);
        delete entry;
    }
    return true;
}

// True as well when no replacement is under way. Otherwise an incomplete pod in memory rules it
// out, even if the replacement does not wait for parts.
bool zHashTable::IsVersionWhole(const zOID& theID)
{
    const auto found = myReplacements.find(theID);
    if (found == myReplacements.end())
        return true;
    const zItem* item = nullptr;
    std::vector<uint16_t> arrived;
    for (zCacheEntry* entry : Snapshot()) {
        if (!entry->IsResident() || entry->GetzOID() != theID)
            continue;
        if (auto* pod = dynamic_cast<zPod*>(entry->GetObject()); pod && (pod->GetFlags() & zPod::kIncomplete))
            return false;
        if (entry->GetPart() == kPrimaryIndex)
            item = dynamic_cast<const zItem*>(entry->GetObject());
        else
            arrived.push_back(entry->GetPart());
    }
    if (!found->second.myWaitsForParts)
        return true;
    // Only the item says which parts the new version has, so without it in memory nothing can be
    // decided.
    if (!item)
        return false;
    for (uint16_t part : found->second.myHidden) {
        // A hidden part is awaited only if the new item still has it. Suppose parts 5, 6 and 7 are
        // hidden, none of them the secondary, and the new last part is 6: then 5 and 6 must be in
        // memory, while 7 is simply gone.
        const bool stillHas = part == kSecondaryIndex ? item->HasSecondary() : part <= item->GetLastPart();
        if (stillHas && std::find(arrived.begin(), arrived.end(), part) == arrived.end())
            return false;
    }
    return true;
}

// Reads a private copy of the record that never enters the cache, so the part stays hidden from
// lookups.
void zHashTable::ReleaseStoredPodFile(const zOID& theID, uint16_t thePart)
{
    if (!myStore)
        return;
    try {
        std::unique_ptr<zStorable> stored = myStore->Load(theID, thePart);
        if (auto* pod = dynamic_cast<zPod*>(stored.get()))
            pod->ReleaseFile();
    } catch (const std::exception&) {
        // A record that cannot be read names no file to release.
    }
}

// Stores the changed parts of one object and removes its leftover old ones in a single call to the
// store, and gives the number of objects written. The three vectors run in step: index i is the
// same part in each.
uint32_t zHashTable::WriteVersion(const zOID& theID)
{
    std::vector<zCacheEntry*> entries;
    std::vector<zStorable*> objects;
    std::vector<zRecordAddress> addresses;
    for (zCacheEntry* entry : Snapshot()) {
        if (!entry->IsResident() || entry->GetzOID() != theID)
            continue;
        zStorable& object = *entry->GetObject();
        if (!object.HasState(zStorable::kPersistent) ||
            (object.HasState(zStorable::kHasRecord) && !object.HasState(zStorable::kChanged)))
            continue;
        entries.push_back(entry);
        objects.push_back(&object);
        addresses.push_back(zRecordAddress(entry->GetRecordAddress()));
    }
    std::vector<uint16_t> hidden;
    if (const auto found = myReplacements.find(theID); found != myReplacements.end())
        hidden = found->second.myHidden;
    std::vector<zSOID> removals;
    // Old parts without a successor in this batch are removed. With 5, 6 and 7 hidden and new 5
    // and 6 to write, only 7 is listed.
    for (uint16_t part : hidden)
        if (std::none_of(objects.begin(), objects.end(), [&](const zStorable* theObject) { return theObject->GetPartNumber() == part; }))
            removals.push_back({theID, part});
    // The old pods' files are named in their records, which the change frees: read first.
    std::vector<std::unique_ptr<zStorable>> oldPods;
    if (myStore) {
        for (uint16_t part : hidden) {
            if (part < kFirstPodIndex)
                continue;
            try {
                oldPods.push_back(myStore->Load(theID, part));
            } catch (const std::exception&) {
                // A record that cannot be read names no file to release.
            }
        }
        myStore->StoreTogether(objects, addresses, removals);
    }
    // Reached only if StoreTogether did not throw. After a failure the replacement stays open and
    // the old pods' files are untouched.
    myReplacements.erase(theID);
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i]->SetRecordAddress(addresses[i].GetValue());
        zRegistrar::NotifyItemChanged(theID, entries[i]->GetPart());
    }
    for (const std::unique_ptr<zStorable>& old : oldPods)
        if (auto* pod = dynamic_cast<zPod*>(old.get()))
            pod->ReleaseFile();
    return uint32_t(entries.size());
}

// Brings the old version back: its parts are no longer hidden, and the new copies, the item's own
// entry included, leave memory unwritten so that the next lookup reads the store. Locked or
// referenced entries stay.
void zHashTable::AbandonReplacement(const zOID& theID)
{
    myReplacements.erase(theID);
    for (zCacheEntry* entry : Snapshot()) {
        if (entry->GetzOID() != theID || entry->GetLockCount() != 0 || entry->GetReferenceCount() != 0)
            continue;
        // A pod without a record belongs to the abandoned version, and nothing else would release
        // its file.
        if (auto* pod = dynamic_cast<zPod*>(entry->GetObject()); pod && !pod->HasState(zStorable::kHasRecord))
            pod->ReleaseFile();
        Unlink(entry);
        delete entry;
    }
}

uint32_t zHashTable::GetResidentCount() const
{
    uint32_t count = 0;
    for (zCacheEntry* entry : Snapshot())
        count += entry->IsResident() ? 1 : 0;
    return count;
}

// A copy of the pointers lets callers unlink and delete entries while they loop. Pointers later in
// the list can die meanwhile, so loops that write or destroy check IsLive first.
std::vector<zCacheEntry*> zHashTable::Snapshot() const
{
    std::vector<zCacheEntry*> entries;
    entries.reserve(myObjectCount);
    for (zCacheEntry* head : myBuckets)
        for (zCacheEntry* entry = head; entry; entry = entry->myNext)
            entries.push_back(entry);
    return entries;
}

// Moves the eviction mark the given percentage of the way to the usage number. With usage 100,
// mark 20 and 25 percent it goes to 40. Across the wrap, usage 10 and mark 65526 are 20 apart, so
// 50 percent gives 65536, stored as 0.
void zHashTable::AdvanceMark(uint16_t thePercent)
{
    const uint32_t span = uint16_t(myUsageNumber - myEvictionMark);
    myEvictionMark = uint16_t(myEvictionMark + span * std::min<uint32_t>(thePercent, 100) / 100);
}

// Ages are 16-bit distances back from the usage number, so the clock may wrap.
bool zHashTable::IsYoung(const zCacheEntry& theEntry) const
{
    if (!theEntry.IsResident())
        return false;
    const uint16_t stamp = theEntry.GetObject()->GetUsageStamp();
    // Young means stamped after the mark; a stamp of 0 is never young. With usage 100 and mark 40,
    // stamp 41 has age 59, below 60, and is young, while stamp 40 has age 60 and is not.
    return stamp != 0 && uint16_t(myUsageNumber - stamp) < uint16_t(myUsageNumber - myEvictionMark);
}

// The harder of the two passes: it also unloads objects whose entries are referenced, and removes
// unreferenced ones whatever their age.
void zHashTable::EvictPercent(uint16_t theAgePercent)
{
    if (theAgePercent == 0 || myEvicting)
        return;
    // Loading and counting objects can ask for room again; the flag makes such nested calls return
    // at once.
    myEvicting = true;
    try {
        AdvanceMark(theAgePercent);
        for (zCacheEntry* entry : Snapshot()) {
            // Destroying one object can release another's placeholder: only live entries are looked at.
            if (!IsLive(entry) || (entry->IsResident() && entry->GetLockCount() != 0) || IsReplacing(entry->GetzOID()))
                continue;
            // Holders keep a pointer to a referenced entry, so the entry stays and only its object
            // may go.
            if (entry->GetReferenceCount() != 0) {
                if (!IsYoung(*entry))
                    entry->Unload();
            } else if (entry->GetLockCount() == 0) {
                Remove(entry);
            }
        }
    } catch (...) {
        // Left set, the flag would stop every later eviction.
        myEvicting = false;
        throw;
    }
    myEvicting = false;
}

// The gentler pass: removes old entries that are neither locked nor referenced. A low-memory
// threshold of 0 switches it off, along with the fallback at its end.
void zHashTable::EvictUnreferenced(uint16_t theAgePercent)
{
    if (zObjectStoreSettings::Get().myThresholdAtLowMemory == 0 || myEvicting)
        return;
    myEvicting = true;
    bool anyFree = false;
    try {
        AdvanceMark(theAgePercent);
        for (zCacheEntry* entry : Snapshot()) {
            if (!IsLive(entry) || entry->GetLockCount() != 0 || entry->GetReferenceCount() != 0 ||
                IsReplacing(entry->GetzOID()))
                continue;
            // A young entry counts too, so the harder pass follows only when every entry is in use
            // or being replaced, not merely when none was old enough.
            anyFree = true;
            if (!IsYoung(*entry))
                Remove(entry);
        }
    } catch (...) {
        myEvicting = false;
        throw;
    }
    myEvicting = false;
    // The flag has to be down by now, or EvictPercent would return at once. That call moves the
    // mark a second time: from 20 with usage 100 and 25 percent, first to 40, then to 55.
    if (!anyFree)
        EvictPercent(theAgePercent);
}

// One small step of background writing: it stops after one write or after the set number of
// entries, and leaves in theBucket where the next call goes on. The rest of a bucket in which it
// stopped waits for the next round.
uint32_t zHashTable::WriteThroughStep(uint32_t& theBucket)
{
    const uint32_t most = uint32_t(zObjectStoreSettings::Get().myNumToWriteThroughAtOneTime);
    uint32_t visited = 0;
    uint32_t written = 0;
    uint32_t bucket = std::min<uint32_t>(theBucket, GetBucketCount());
    while (bucket < GetBucketCount() && written == 0 && visited < most) {
        for (zCacheEntry* entry = myBuckets[bucket]; entry && written == 0 && visited < most; entry = entry->myNext) {
            ++visited;
            // Writing can move the entry to another bucket's chain, where myNext would lead
            // astray; the loop ends after a write, so that link is not followed.
            written += uint32_t(entry->WriteBackIfNeeded());
        }
        ++bucket;
    }
    // A full round is done: start over, and write the translator, which is in no bucket.
    if (bucket >= GetBucketCount()) {
        bucket = 0;
        if (myTranslatorEntry)
            myTranslatorEntry->WriteBack();
    }
    theBucket = bucket;
    return written;
}

// Writes what is pending and empties the cache except for locked entries. Pointers to unlocked
// entries are dead afterwards, even where references were counted.
void zHashTable::FlushAll()
{
    // A new version goes in whole, or not at all.
    std::vector<zOID> replacing;
    // The ids are copied first, because both calls below erase from the map being walked.
    for (const auto& [id, replacement] : myReplacements)
        replacing.push_back(id);
    for (const zOID& id : replacing) {
        if (IsVersionWhole(id))
            WriteVersion(id);
        else
            AbandonReplacement(id);
    }
    for (zCacheEntry* entry : Snapshot()) {
        if (!IsLive(entry))
            continue;
        if (entry->GetLockCount() != 0)
            entry->WriteBack();
        else
            Remove(entry);
    }
    if (myTranslatorEntry)
        myTranslatorEntry->WriteBack();
}

// Takes ownership of the entry and does not look for a duplicate; callers search first. The limit
// is soft: with a maximum of 100, eviction starts when 101 entries are already linked, and it may
// free none.
void zHashTable::Insert(zCacheEntry* theEntry)
{
    // The entry is not linked yet, so nobody else would free it: a write-back that fails while
    // room is made takes the entry (and its object) with it.
    if (int32_t(myObjectCount) > zObjectStoreSettings::Get().myMaximumObjectsHashed) {
        try {
            EvictUnreferenced(uint16_t(zObjectStoreSettings::Get().myThresholdAtMaxInMemory));
        } catch (...) {
            delete theEntry;
            throw;
        }
    }
    zCacheEntry*& head = BucketOf(theEntry->GetzOID(), theEntry->GetPart());
    theEntry->myNext = head;
    head = theEntry;
    ++myObjectCount;
    myLive.insert(theEntry);
}

// Takes the entry off its chain without freeing it. Walking the links and not the entries lets the
// head and the middle of a chain be handled alike.
void zHashTable::Unlink(zCacheEntry* theEntry)
{
    for (zCacheEntry** link = &BucketOf(theEntry->GetzOID(), theEntry->GetPart()); *link; link = &(*link)->myNext) {
        if (*link == theEntry) {
            *link = theEntry->myNext;
            theEntry->myNext = nullptr;
            --myObjectCount;
            myLive.erase(theEntry);
            return;
        }
    }
}

// Deletes the entry even when WriteBack wrote nothing, which is why the evictions pass over
// objects being replaced. Objects that defer their writing are written here too.
void zHashTable::Remove(zCacheEntry* theEntry)
{
    // Written first: a failure leaves the entry (and its changes) in the cache.
    theEntry->WriteBack();
    // Unlink looks under the entry's current id, so it still finds an entry that the write-back
    // has just moved to its permanent id.
    Unlink(theEntry);
    delete theEntry;
}

// Walks the buckets in order and gives null at the end. The following entry is picked before the
// current one is returned; the translator is not visited.
zCacheEntry* zHashTableIter::Next()
{
    if (!myStarted) {
        myStarted = true;
        myCandidate = myTable.myBuckets[0];
    }
    while (!myCandidate && myBucket + 1 < myTable.myBuckets.size())
        myCandidate = myTable.myBuckets[++myBucket];
    myCurrent = myCandidate;
    if (myCurrent)
        myCandidate = myCurrent->myNext;
    return myCurrent;
}

void zHashTableIter::RemoveCurrent()
{
    if (!myCurrent)
        return;
    myTable.Remove(myCurrent);
    myCurrent = nullptr;
    // The entry picked in advance may have been destroyed along with the removed one, so the walk
    // restarts at the bucket's head. In a chain A, B, C, removing B brings A up again before C.
    myCandidate = myTable.myBuckets[myBucket];
}
