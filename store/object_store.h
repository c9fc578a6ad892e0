#pragma once
// zObjectStore: the client's local object store, one per program behind a process-wide pointer. It
// owns the object cache, the persistent store on disk and (in the cache) the id translator, holds
// the constructor table, makes sure the bookkeeping objects and the system folders exist, and is
// opened at start-up, paused at shutdown and resumed after a pause.

#include "platform/core/object.h"
#include "items/db_constructors.h"
#include "items/oid.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class zHashTable;
class zOIDTranslator;
class zPersistentStore;

class zObjectStore : public cObject {
    OV_CLASS(zObjectStore, cObject)

    // The store's idle chores (write-through, memory tuner, removal, compaction) are started by
    // their own module, which installs this; Open calls it last.
    using ChoreStarter = std::function<void(zObjectStore&)>;
    static void SetChoreStarter(ChoreStarter theStarter);

    // The store, or null while there is none.
    static zObjectStore* Get();

    zObjectStore();
    // The cache (written back first), then the persistent store (with its backup), then the
    // attribute registry and the constructor table.
    ~zObjectStore() override;
    zObjectStore(const zObjectStore&) = delete;
    zObjectStore& operator=(const zObjectStore&) = delete;

    // Settings, cache, data files, translator, bookkeeping objects and system folders; answers
    // whether the store holds a translator. Raises what the persistent store raises.
    bool Open();
    // Writes every cached object back, releases them and closes the files; a second call does
    // nothing.
    bool Pause();
    void Resume();
    bool IsPaused() const { return myPaused != 0; }
    // Writes every changed object back now, and then the translator, instead of leaving them to
    // the idle write-through: what the service or the user was told is done survives a kill.
    // Answers false when something could not be written yet (a version still arriving).
    bool Commit();
    uint16_t GetPausedWord() const { return myPaused; }

    void BeginSession();
    bool EndSession();
    bool CanTranslatezOIDs() const;
    // Evicts a share of the cache: all of it when theLimited is 0, else
    // ("CacheThresholdFactor" / 10) x theAmount x 100 / 65535 percent, at most 100.
    bool TrimCache(uint16_t theAmount, uint16_t theLimited);
    static uint16_t TrimPercent(uint16_t theAmount, uint16_t theLimited);
    // The out-of-memory hook: evicts "ThresholdAtNewFailure" percent; answers whether it freed any.
    bool OnAllocationFailure();

    uint32_t GetState(const zOID& theID, uint16_t thePart) const;
    uint32_t GetLockCount(const zOID& theID, uint16_t thePart) const;
    void SetLockCount(const zOID& theID, uint16_t thePart, uint32_t theCount);
    void ClearAllLocks();

    zHashTable& GetCache() const { return *myCache; }
    zPersistentStore& GetPersistentStore() const { return *myPersistentStore; }
    zOIDTranslator* GetTranslator() const { return myTranslator; }

private:
    friend void ReplaceObjectStore(const cDynString& theRoot);
    void RegisterStoreClasses();
    // The translator, the deletion list, the global data record, the system folders and the
    // extended attribute list, each read or made; a record of them that cannot be read is
    // recovered from (its parts dropped and made anew, or a copy restored).
    void OpenBookkeepingObjects();
    void MakeCache();
    void DropCache();
    void LoadBookkeepingObjects();
    std::vector<zSOID> FindDamagedBookkeepingParts();
    void EnsureBookkeepingObjects();

    std::unique_ptr<zHashTable> myCache;
    std::unique_ptr<zPersistentStore> myPersistentStore;
    zOIDTranslator* myTranslator = nullptr;
    zDBConstructors myConstructors;
    uint16_t myLocksFlag = 0;
    uint16_t myPaused = 1;
    bool myOwnsAttributeTable = false;
};

// Makes and opens the store when there is none; answers whether one exists.
bool OpenObjectStore();
void DeleteObjectStore();
// Closes the program's store (everything written back) and opens the store under theRoot in its
// place, with the classes and attributes registered so far; nobody may lock an object of the old
// store any more. When the new store cannot be opened, the old one is opened again and the
// error goes on.
void ReplaceObjectStore(const cDynString& theRoot);

// Makes the system folders that are missing: The Desktop, then Home Base, Book Design Folder,
// Graphics Folder and Query Manager Folder as its children, in that order.
void EnsureSystemFolders();
