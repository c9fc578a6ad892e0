/*
 * Runs the life of the program's one local store, from opening its files to closing them. Open
 * publishes the object through theStore, reads the settings, registers the classes, opens the
 * files and builds a cache whose translator the other parts borrow; a damaged bookkeeping record
 * sends it round again with a new cache. After that the cache, the translator and the bookkeeping
 * objects do the work, the latter reached by locking their fixed ids. Teardown writes the cache
 * back while the files still stand, and destroys the cache before the persistent store it points
 * to.
 */
#include "store/object_store.h"

#include "platform/core/global_memory.h"
#include "platform/core/program_exit.h"
#include "platform/frame/kes_general.h"
#include "items/attribute_list.h"
#include "items/extended_attribute_list.h"
#include "items/folder.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "items/folder_secondary.h"
#include "items/item_secondary.h"
#include "items/item_surrogate.h"
#include "items/downloads_folder.h"
#include "items/inbox_folder.h"
#include "items/list_folder.h"
#include "items/mail_box_folder.h"
#include "items/mail_inbox_folder.h"
#include "items/mail_outbox_folder.h"
#include "items/archive_folder.h"
#include "items/custom_folder.h"
#include "items/package.h"
#include "items/null_item.h"
#include "items/db_constructors.h"
#include "protocol/new_zoid_request.h"
#include "protocol/service_classes.h"
#include "store/file_manager.h"
#include "store/global_data.h"
#include "store/object_cache.h"
#include "store/object_store_settings.h"
#include "store/oid_translator.h"
#include "store/persistent_store.h"
#include "store/pod.h"
#include "store/storable_file.h"
#include "store/to_be_deleted_list.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Set on the first line of Open, so code that runs during the opening already finds the store
// through Get; theOpenedStore, the owner, is filled only once Open has returned.
zObjectStore* theStore = nullptr;
std::unique_ptr<zObjectStore> theOpenedStore;
zObjectStore::ChoreStarter theChoreStarter;
bool theInAllocationFailure = false;

} // namespace

void zObjectStore::SetChoreStarter(ChoreStarter theStarter) { theChoreStarter = std::move(theStarter); }

zObjectStore* zObjectStore::Get() { return theStore; }

zObjectStore::zObjectStore() = default;

zObjectStore::~zObjectStore()
{
    // The hook holds this store's address, so it goes before any member does.
    cGlobalMemory::Get().SetOutOfMemoryHook(nullptr);
    zStorableFile::SetCompactionRequest(nullptr);
    try {
        // Null when Open raised an error before MakeCache or after DropCache. An exception let out
        // of a destructor would end the program, hence the catch.
        if (myCache)
            myCache->FlushAll();
    } catch (const std::exception&) {
        // The persistent store's close still runs; what could not be written is lost with the run.
    }
    // The translator lives in an entry of the cache, so the pointer handed out is cleared before
    // the cache dies.
    SetStoreTranslator(nullptr);
    myCache.reset();
    myTranslator = nullptr;
    myPersistentStore.reset();
    if (myOwnsAttributeTable)
        zAttributeList::DestroyGlobal();
    if (theStore == this)
        theStore = nullptr;
}

void zObjectStore::RegisterStoreClasses()
{
    // Open calls this before it loads a record, so the classes are known when the bookkeeping
    // objects are read or made.
    zOIDTranslator::Register();
    zToBeDeletedList::Register();
    zGlobalData::Register();
    zExtendedAttributeList::RegisterClass();
    zFolder::RegisterClass();
    zItemSecondary::RegisterClass();
    zFolderSecondary::RegisterClass();
    zListFolder::RegisterClass();
    zInboxFolder::RegisterClass();
    zMailBoxFolder::RegisterClass();
    zMailInboxFolder::RegisterClass();
    zMailOutboxFolder::RegisterClass();
    zDownloadsFolder::RegisterClass();
    zArchiveFolder::RegisterClass();
    zCustomFolder::RegisterClass();
    zPackage::RegisterClass();
    zItemSurrogate::RegisterClass();
    zNullItem::RegisterClass();
    zPod::RegisterClass();
    RegisterServiceClasses();
}

bool zObjectStore::Open()
{
    theStore = this;
    SeedLocalzOIDCounter();
    // On false this store neither registers the attributes nor destroys the table later.
    myOwnsAttributeTable = zAttributeList::CreateGlobal();
    if (myOwnsAttributeTable)
        zItem::RegisterAttributes();
    // Must come before MakeCache, which takes its bucket count from the settings.
    ReadObjectStoreSettings();
    RegisterStoreClasses();
    cGlobalMemory::Get().SetOutOfMemoryHook([this](uint32_t) { return OnAllocationFailure(); });

    myPersistentStore = std::make_unique<zPersistentStore>();
    myPersistentStore->Open();
    OpenBookkeepingObjects();
    // The word starts at 1, so until here Commit answers false and Pause returns without touching
    // the files.
    myPaused = 0;
    zStorableFile::SetCompactionRequest([](uint8_t theFileNumber) {
        // Looked up at each request, since the lambda keeps no pointer. A request made while the
        // store is paused is dropped.
        zObjectStore* store = zObjectStore::Get();
        if (!store || store->IsPaused())
            return;
        zItemLocker list(kRemoveListzOID, kPrimaryIndex);
        if (auto* deletions = list.GetPtrAs<zToBeDeletedList>())
            deletions->AddCompactFile(theFileNumber);
    });
    {
        zItemLocker attributes(kExtendedAttributeListzOID, kPrimaryIndex);
        zItemLocker list(kRemoveListzOID, kPrimaryIndex);
        if (auto* deletions = list.GetPtrAs<zToBeDeletedList>()) {
            deletions->EnsureRemoveChore();
            deletions->RestartCompactions();
        }
    }
    // By now the store is unpaused and both lockers of the block above have let go.
    if (theChoreStarter)
        theChoreStarter(*this);
    return myTranslator != nullptr;
}

// Makes at most three attempts. A failure of the first may restore a copy, a failure of the second
// only drops the damaged parts, and a failure of the third goes to the caller.
void zObjectStore::OpenBookkeepingObjects()
{
    // A damaged index is found before this point; a damaged record of the objects that every open
    // reads is found here, and is recovered from like a damaged store, never left to stop the open.
    for (int attempt = 0;; ++attempt) {
        try {
            MakeCache();
            LoadBookkeepingObjects();
            return;
        } catch (const xKesGeneral&) {
            // An empty list means the error came from something other than these records, so
            // recovery would not help. The search handles its own exceptions, so the bare throw
            // below still raises the one caught here.
            const std::vector<zSOID> damaged = FindDamagedBookkeepingParts();
            if (damaged.empty() || attempt == 2)
                throw;
            DropCache();
            myPersistentStore->RecoverFromDamagedParts(
                damaged, attempt == 0 ? zPersistentStore::Recovery::RestoreAllowed : zPersistentStore::Recovery::DropOnly);
        }
    }
}

void zObjectStore::MakeCache()
{
    myCache = std::make_unique<zHashTable>(uint32_t(zObjectStoreSettings::Get().myHashTableSize));
    // Comes before OpenTranslator, which reads the translator's record through this pointer.
    myCache->SetPersistentStore(myPersistentStore.get());
    myTranslator = myCache->OpenTranslator();
    myPersistentStore->SetTranslator(myTranslator);
    SetStoreTranslator(myTranslator);
}

void zObjectStore::DropCache()
{
    // Nothing of a failed attempt is written: the next one starts from the files.
    SetStoreTranslator(nullptr);
    // Both borrowed pointers go before the cache that owns the translator.
    myPersistentStore->SetTranslator(nullptr);
    myTranslator = nullptr;
    myCache.reset();
}

void zObjectStore::LoadBookkeepingObjects()
{
    EnsureBookkeepingObjects();
    EnsureSystemFolders();
    if (!kExtendedAttributeListzOID.IsAvailable(kPrimaryIndex))
        zExtendedAttributeList::Create();
    // Locking these two loads them now, so a damaged record raises its error inside the try of
    // OpenBookkeepingObjects, where it can be recovered from.
    zItemLocker attributes(kExtendedAttributeListzOID, kPrimaryIndex);
    zItemLocker list(kRemoveListzOID, kPrimaryIndex);
}

std::vector<zSOID> zObjectStore::FindDamagedBookkeepingParts()
{
    std::vector<zSOID> damaged;
    for (const zOID* id : {&kTranslatorzOID, &kRemoveListzOID, &kGlobalDatazOID, &kExtendedAttributeListzOID, &kDesktopzOID}) {
        try {
            // Goes straight to the persistent store, past the cache. The object read is not kept;
            // only whether the read raises an error counts.
            myPersistentStore->Load(*id, kPrimaryIndex);
        } catch (const xKesGeneral&) {
            damaged.push_back({*id, kPrimaryIndex});
        }
    }
    return damaged;
}

void zObjectStore::EnsureBookkeepingObjects()
{
    // Each object is made only when it is absent, so a second attempt makes anew just what the
    // recovery dropped.
    if (!kRemoveListzOID.IsInStore(kPrimaryIndex))
        zToBeDeletedList::Create();
    if (!kGlobalDatazOID.IsInStore(kPrimaryIndex))
        zGlobalData::Create();
    zItemLocker global(kGlobalDatazOID, kPrimaryIndex);
    if (auto* data = global.GetPtrAs<zGlobalData>())
        data->OnStoreOpened();
}

bool zObjectStore::Pause()
{
    if (myPaused)
        return true;
    // Set before the flush, so that a compaction request raised by its writes is turned away. The
    // flush itself needs the files open and so precedes Close.
    myPaused = 1;
    myCache->FlushAll();
    myPersistentStore->Close();
    return true;
}

bool zObjectStore::Commit()
{
    // Pause has already flushed the cache and closed the files.
    if (myPaused)
        return false;
    // The answer speaks for these objects only; the translator's own write does not change it.
    const bool isAll = myCache->WriteBackChanged();
    // Last: the objects just written may have put parts on its list of temporary ids.
    if (zCacheEntry* translator = myCache->FindCached(kTranslatorzOID, kPrimaryIndex))
        translator->WriteBack();
    return isAll;
}

void zObjectStore::Resume()
{
    // The files come first: if this raises an error, the store still counts as paused.
    myPersistentStore->Resume();
    myPaused = 0;
}

void zObjectStore::BeginSession()
{
    if (myTranslator)
        myTranslator->ResendPending();
    zItemLocker global(kGlobalDatazOID, kPrimaryIndex);
    if (auto* data = global.GetPtrAs<zGlobalData>())
        data->NewConnection();
}

bool zObjectStore::EndSession()
{
    zNewzOIDRequestSR::ClearPending();
    if (myTranslator)
        myTranslator->EndConnection();
    zItemLocker list(kRemoveListzOID, kPrimaryIndex);
    if (auto* deletions = list.GetPtrAs<zToBeDeletedList>())
        deletions->EnsureRemoveChore();
    zItemLocker global(kGlobalDatazOID, kPrimaryIndex);
    if (auto* data = global.GetPtrAs<zGlobalData>())
        data->OnConnectionEnded();
    return true;
}

bool zObjectStore::CanTranslatezOIDs() const { return myTranslator && myTranslator->CanTranslate(); }

uint16_t zObjectStore::TrimPercent(uint16_t theAmount, uint16_t theLimited)
{
    if (theLimited == 0)
        return 100;
    // Both divisions drop their fractions. With a CacheThresholdFactor of 15 the factor is 1, and
    // an amount of 32768 gives 3276800 / 65535 = 50, so 50 percent; with 40 the product is 200 and
    // is cut to 100. A setting below 10 gives 0 for any amount.
    const int64_t factor = zObjectStoreSettings::Get().myCacheThresholdFactor / 10;
    return uint16_t(std::min<int64_t>(factor * (int64_t(theAmount) * 100 / 65535), 100));
}

bool zObjectStore::TrimCache(uint16_t theAmount, uint16_t theLimited)
{
    myCache->EvictPercent(TrimPercent(theAmount, theLimited));
    return true;
}

bool zObjectStore::OnAllocationFailure()
{
    // Eviction writes objects back, and writing allocates: a failure inside it must not evict again.
    if (theInAllocationFailure || !myCache)
        return false;
    theInAllocationFailure = true;
    // Compared with the count after the eviction: 200 before and 180 after answers true, while 200
    // and 200, as when every object is locked, answers false.
    const uint32_t before = myCache->GetResidentCount();
    try {
        myCache->EvictPercent(uint16_t(zObjectStoreSettings::Get().myThresholdAtNewFailure));
    } catch (...) {
        // Without this reset every later failure would be turned away at the top.
        theInAllocationFailure = false;
        return false;
    }
    theInAllocationFailure = false;
    return myCache->GetResidentCount() < before;
}

uint32_t zObjectStore::GetState(const zOID& theID, uint16_t thePart) const { return myCache->GetState(theID, thePart); }

uint32_t zObjectStore::GetLockCount(const zOID& theID, uint16_t thePart) const
{
    return myCache->GetLockCount(theID, thePart);
}

void zObjectStore::SetLockCount(const zOID& theID, uint16_t thePart, uint32_t theCount)
{
    myCache->SetLockCount(theID, thePart, theCount);
}

void zObjectStore::ClearAllLocks()
{
    myCache->ClearLockCounts();
    myLocksFlag = 0;
}

bool OpenObjectStore()
{
    // Also true for a call made while Open is still running, which keeps a second store from being
    // started inside the first.
    if (theStore)
        return true;
    auto store = std::make_unique<zObjectStore>();
    store->Open();
    // Reached only when Open raised nothing; otherwise the local pointer destroys the store, whose
    // destructor clears theStore.
    theOpenedStore = std::move(store);
    // Every way out of the program closes the store while the statics it writes through still
    // stand: the mains run the program's exit steps before their statics go. A program that calls
    // std::exit gets them at exit, after the statics made later than this registration are gone;
    // the file tables may not be in use yet, so they are made first to be among those that stand.
    zFileManager::GetRecordFiles();
    zFileManager::GetIndexFiles();
    cProgramExit::AddStep(DeleteObjectStore);
    return true;
}

// Does nothing when the store is already gone, so the exit step may run after an earlier call.
void DeleteObjectStore() { theOpenedStore.reset(); }

void ReplaceObjectStore(const cDynString& theRoot)
{
    // A user of the constructor table holds its registrations while no store does, and the
    // attribute table passes from the old store to the new one.
    zDBConstructors keepClasses;
    const bool ownsAttributes = theOpenedStore && theOpenedStore->myOwnsAttributeTable;
    if (theOpenedStore) {
        // Otherwise the old store's destructor would destroy the attribute table that the new
        // store is to take over.
        theOpenedStore->myOwnsAttributeTable = false;
        theOpenedStore->Pause();
    }
    // A copy, because the next Open overwrites the setting.
    const cDynString oldRoot = zObjectStoreSettings::Get().myRootDirectory;
    theOpenedStore.reset();
    auto open = [&](const cDynString& theAt) {
        SetRootForNextOpen(theAt);
        auto store = std::make_unique<zObjectStore>();
        store->Open();
        // Takes over the old store's claim, so that the table is still destroyed with the last
        // store that holds it.
        store->myOwnsAttributeTable = store->myOwnsAttributeTable || ownsAttributes;
        theOpenedStore = std::move(store);
    };
    try {
        open(theRoot);
    } catch (...) {
        theStore = nullptr;
        // If this fails too, its error replaces the first one and no store is open.
        open(oldRoot);
        throw;
    }
}
