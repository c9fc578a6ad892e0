#pragma once
// zPersistentStore: the on-disk side of the object store. It opens the data directory and proves
// its index files sound, rebuilding them from the record files or restoring a copy (backup, then
// core) when they are not; it stores, loads, moves and removes object parts as records under index
// keys; and when it goes it mirrors the data directory into the backup directory.
//
// Nothing committed is lost on a failure: a grown record is appended and its key pointed at it in
// one change before the old record is freed; a restore first moves the data directory aside, and
// a backup is copied next to the old one and swapped in only when complete.

#include "platform/core/object.h"
#include "items/oid.h"
#include "store/record_address.h"

#include <cstdint>
#include <memory>

class cDynString;
class zObjectStoreSettings;
class zOIDTranslator;
class zStorable;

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

    // Writes the part's record: in place when it fits its slot, else appended anew. theAddress is
    // the part's address (null for a part not stored yet) and becomes the new one. Answers whether
    // the part has a record.
    bool Store(zStorable& theObject, zRecordAddress& theAddress);
    // Null for part 2 and for parts without a key.
    zRecordAddress FindRecordAddress(const zOID& theID, uint16_t thePart);
    // The object of the part's record, or null when the part has none; theAddress (may be null)
    // gets the record's address. Raises 13164 when the record is damaged or holds another part.
    std::unique_ptr<zStorable> Load(const zOID& theID, uint16_t thePart, zRecordAddress* theAddress = nullptr);
    std::unique_ptr<zStorable> LoadAt(zRecordAddress theAddress);
    // Removes the key and frees the record.
    void Remove(const zOID& theID, uint16_t thePart);
    // Moves the part's record to theNew: the id in the record, then the new key, then the old key
    // goes. False when the part has no record.
    bool ChangezOID(const zOID& theOld, const zOID& theNew, uint16_t thePart);

    // The backup at close: when [ObjectStore] BackupFrequency divides the counter at open and the
    // disk has room. Answers whether a backup was made.
    bool MakeBackupIfDue();

    static IndexState CheckIndexes();

private:
    zRecordAddress AppendNew(const uint8_t* theBytes, uint32_t theLength, zStorable& theObject);
    // Puts theSource's copy in place of the data directory; answers the index state afterwards.
    IndexState RestoreFrom(const cDynString& theSource, uint16_t theNotice);
    void RebuildIndexes();
    bool OpenDataFiles(const zObjectStoreSettings& theSettings);

    zOIDTranslator* myTranslator = nullptr;
    bool myIsOpen = false;
    bool myMovedAside = false;
};
