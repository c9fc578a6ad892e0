#pragma once
// zPersistentStore: the on-disk side of the object store. It opens the data directory and proves
// its index files sound, rebuilding them from the record files or restoring a copy (backup, then
// core) when they are not; it stores, loads, moves and removes object parts as records under index
// keys; and when it goes it mirrors the data directory into the backup directory.
//
// Nothing acknowledged is lost to a crash: a changed record is appended and its key pointed at it
// in one change before the old record is freed; at open every record file that was not closed is
// cut at its torn tail and loses the records no key names; a restore copies into a sibling and
// swaps it in when complete, moving the data directory aside; a backup is copied next to the old
// one and swapped in only when complete. The store holds its root's lock file from before its
// open touches anything until it closes, restores included, so a second process is refused
// (13169).

#include "platform/core/object.h"
#include "items/oid.h"
#include "store/record_address.h"
#include "store/store_lock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

class cDynString;
class zObjectStoreSettings;
class zOIDTranslator;
class zStorable;
class zStorableFile;

class zPersistentStore : public cObject {
    OV_CLASS(zPersistentStore, cObject)

    // The state of the data directory's index files.
    enum class IndexState { Sound, None, Damaged };

    zPersistentStore() = default;
    // Close, then the backup when it is due.
    ~zPersistentStore() override;
    zPersistentStore(const zPersistentStore&) = delete;
    zPersistentStore& operator=(const zPersistentStore&) = delete;

    // Data directory, index check, then rebuild or restore as needed. Raises 13180 when no sound
    // store could be made and [ObjectStore] RequireObjectStore is set.
    bool Open();
    // Closes the index and record files (each record file writes its header).
    void Close();
    void Resume();

    // The translator whose lists the writes consult (the cache's); may be null.
    void SetTranslator(zOIDTranslator* theTranslator) { myTranslator = theTranslator; }

    // Writes the part's record anew and frees the old one. theAddress is
    // the part's address (null for a part not stored yet) and becomes the new one. Answers whether
    // the part has a record.
    bool Store(zStorable& theObject, zRecordAddress& theAddress);
    // Writes parts of one zOID together: each object's record anew, then every key in one change
    // (theRemovals' keys leave in it), then the old records are freed. A cut before the keys
    // change leaves every part as it was; after it, every part as it is now. theAddresses (one
    // per object) get the new addresses.
    void StoreTogether(std::span<zStorable* const> theObjects, std::span<zRecordAddress> theAddresses,
                       std::span<const zSOID> theRemovals);
    // Null for part 2 and for parts without a key.
    zRecordAddress FindRecordAddress(const zOID& theID, uint16_t thePart);
    // The object of the part's record, or null when the part has none; theAddress (may be null)
    // gets the record's address. Raises 13164 when the record is damaged or holds another part.
    std::unique_ptr<zStorable> Load(const zOID& theID, uint16_t thePart, zRecordAddress* theAddress = nullptr);
    std::unique_ptr<zStorable> LoadAt(zRecordAddress theAddress);
    // Removes the key and frees the record.
    void Remove(const zOID& theID, uint16_t thePart);
    // Moves the part's record to theNew: a copy under the new id and its key, then the old key and
    // the old record go. False when the part has no record.
    bool ChangezOID(const zOID& theOld, const zOID& theNew, uint16_t thePart);

    // What RecoverFromDamagedParts may do: restore a copy first, or only drop the parts.
    enum class Recovery { RestoreAllowed, DropOnly };
    // Mends a store whose bookkeeping parts (theParts) cannot be read. With [ObjectStore]
    // EnableDataRecovery, or when no copy restores (or DropOnly), the parts go, to be made anew
    // by the open, and the recovery tool's checks are left pending: they link the system folders
    // again and re-enter pending ids. Otherwise the backup, then the core copy, is restored.
    // Raises 13180 when recovery is off, nothing restores and RequireObjectStore is set.
    void RecoverFromDamagedParts(const std::vector<zSOID>& theParts, Recovery theRecovery);

    // The backup at close: when [ObjectStore] BackupFrequency divides the counter at open and the
    // disk has room. Answers whether a backup was made.
    bool MakeBackupIfDue();

    static IndexState CheckIndexes();

    // Runs inside a restore once its copy is complete, before the data directory is swapped: tests
    // act at that moment. Null for none.
    static void SetRestoreStepHook(std::function<void()> theHook);

private:
    // Whether a record was written through the translating linearizer, and with ids it could not
    // translate yet.
    enum class Translation { None, Translated, Untranslated };
    zRecordAddress AppendObject(zStorable& theObject, Translation& theTranslation);
    void Written(zStorable& theObject, Translation theTranslation);
    static void FreeOld(zRecordAddress theAddress);
    zRecordAddress AppendNew(const uint8_t* theBytes, uint32_t theLength, const zOID& theID, uint16_t thePart,
                             uint16_t theSlot);
    void SweepRecordFiles();
    void SweepRecordFile(zStorableFile& theFile);
    // Puts theSource's copy in place of the data directory; answers the index state afterwards.
    IndexState RestoreFrom(const cDynString& theSource, uint16_t theNotice);
    void RebuildIndexes();
    bool OpenDataFiles(const zObjectStoreSettings& theSettings);

    zOIDTranslator* myTranslator = nullptr;
    bool myIsOpen = false;
    bool myMovedAside = false;
    zStoreLock myLock;
};
