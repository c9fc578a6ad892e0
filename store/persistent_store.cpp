#include "store/persistent_store.h"

#include "platform/core/file_system.h"
#include "platform/frame/error_message.h"
#include "platform/frame/frame_log.h"
#include "platform/frame/kes_general.h"
#include "platform/index/index_file.h"
#include "items/db_constructors.h"
#include "items/storable.h"
#include "store/ctree_file.h"
#include "store/ctree_index.h"
#include "store/data_directory.h"
#include "store/decompressor.h"
#include "store/file_iterator.h"
#include "store/file_manager.h"
#include "store/global_data.h"
#include "store/data_recovery.h"
#include "store/linearizer.h"
#include "store/object_store_settings.h"
#include "store/oid_translator.h"
#include "store/storable_file.h"
#include "store/storable_reader.h"
#include "store/store_directory.h"
#include "store/store_errors.h"
#include "store/store_file_spec.h"
#include "store/translating_linearizer.h"

#include <algorithm>
#include <memory>
#include <string>

namespace {

constexpr uint16_t kNoticeRestoringBackup = 13166;
constexpr uint16_t kNoticeRecovering = 13168;
constexpr uint16_t kNoSoundStore = 13180;
constexpr uint16_t kNoticeRestoringCore = 13181;
constexpr uint16_t kNoticeNoRoomForBackup = 13182;
constexpr uint16_t kNoticeBackupFailed = 13538;
constexpr uint32_t kBackupMargin = 1048576;
constexpr uint32_t kFirstWriteSize = 1024;

void Report(uint16_t theCode)
{
    cErrorMessage notice(theCode);
}

void Log(const std::string& theLine)
{
    if (cFrameLog* log = GetFrameLog())
        log->LogLine(theLine);
}

std::string Describe(const zOID& theID, uint16_t thePart)
{
    return std::string(theID.FormatHex().View()) + " part " + std::to_string(thePart);
}

// The growth room that a slot of 16-bit length can still take.
uint16_t SlotFor(uint32_t theUsed, uint32_t theReserve)
{
    return uint16_t(std::min<uint64_t>(uint64_t(theUsed) + theReserve, 65535));
}

} // namespace

zPersistentStore::~zPersistentStore()
{
    try {
        Close();
        MakeBackupIfDue();
    } catch (const std::exception& error) {
        Log(std::string("closing the store failed: ") + error.what());
    }
}

zPersistentStore::IndexState zPersistentStore::CheckIndexes()
{
    bool found = false;
    bool hasUserIndex = false;
    bool hasSystemIndex = false;
    zFileIterator indexes(zFileSpec::IndexFile);
    while (indexes.Next()) {
        found = true;
        cIndexFile file;
        if (file.Open(indexes.GetPath().View()) == cIndexFile::Corrupt)
            return IndexState::Damaged;
        file.Close();
        const uint8_t number = indexes.GetFileNumber();
        hasUserIndex = hasUserIndex || number == 1;
        hasSystemIndex = hasSystemIndex || number == 2;
    }
    // Record files whose index file is missing have lost their keys: as damaged as a corrupt index.
    zFileIterator records(zFileSpec::RecordFile);
    while (records.Next()) {
        const uint8_t number = records.GetFileNumber();
        if (number == 0 || records.GetSize() <= zStorableFile::kHeaderSize)
            continue;
        if ((number & 1) ? !hasUserIndex : !hasSystemIndex)
            return IndexState::Damaged;
    }
    return found ? IndexState::Sound : IndexState::None;
}

bool zPersistentStore::Open()
{
    PrepareDataDirectory();
    StartIndexLibrary();
    myIsOpen = false;
    myMovedAside = false;
    const zObjectStoreSettings& settings = zObjectStoreSettings::Get();

    // Only a store that opened is backed up when it goes.
    myIsOpen = OpenDataFiles(settings);
    return true;
}

bool zPersistentStore::OpenDataFiles(const zObjectStoreSettings& theSettings)
{
    IndexState state = CheckIndexes();
    if (state == IndexState::Sound)
        return true;
    if (state == IndexState::Damaged && theSettings.myEnableDataRecovery != 0 && TakeRecoveryMarker()) {
        cErrorMessage notice(kNoticeRecovering);
        RebuildIndexes();
        DeleteRecoveryMarker();
        return true;
    }
    // An empty data directory with no copy to restore is a new store.
    const bool wasEmpty = state == IndexState::None;
    state = RestoreFrom(GetBackupDirectory(), kNoticeRestoringBackup);
    if (state == IndexState::Sound)
        return true;
    state = RestoreFrom(GetCoreDirectory(), kNoticeRestoringCore);
    if (state == IndexState::Sound || (state == IndexState::None && wasEmpty))
        return true;
    if (theSettings.myRequireObjectStore != 0)
        throw xKesGeneral(kNoSoundStore, xKesGeneral::RequestClose, "no sound object store could be opened");
    Report(kNoSoundStore);
    return false;
}

zPersistentStore::IndexState zPersistentStore::RestoreFrom(const cDynString& theSource, uint16_t theNotice)
{
    if (!HasFiles(theSource))
        return CheckIndexes();
    cErrorMessage notice(theNotice);
    zFileManager::GetIndexFiles().CloseAll();
    zFileManager::GetRecordFiles().CloseAll();
    const cDynString& data = GetDataDirectory();
    // The data directory's own files are kept aside, once, before anything is copied over them;
    // what a failed restore left there is only a copy of a source that still exists.
    if (!myMovedAside && HasFiles(data)) {
        const cDynString aside = MoveDirectoryAside(data);
        Log("the data directory was moved to " + std::string(aside.View()) + " before a restore");
        myMovedAside = true;
    }
    if (!CopyDirectory(theSource, data))
        return IndexState::Damaged;
    return CheckIndexes();
}

void zPersistentStore::RebuildIndexes() { zDataRecoveryTool::Rebuild(); }

void zPersistentStore::Close()
{
    StopIndexLibrary();
    zFileManager::GetRecordFiles().CloseAll();
}

void zPersistentStore::Resume() { StartIndexLibrary(); }

zRecordAddress zPersistentStore::FindRecordAddress(const zOID& theID, uint16_t thePart)
{
    if (thePart == 2)
        return {};
    return zCtreeIndex(FileNumberFor(theID, thePart, zFilePurpose::Index)).Find(theID, thePart);
}

zRecordAddress zPersistentStore::AppendNew(const uint8_t* theBytes, uint32_t theLength, zStorable& theObject)
{
    const zOID id = theObject.GetzOID();
    const uint16_t part = theObject.GetPartNumber();
    const zRecordHeader header(uint16_t(theLength), SlotFor(theLength, theObject.GetGrowthReserve(theLength)), part);
    uint8_t number = FileNumberFor(id, part, zFilePurpose::Record);
    uint32_t offset = zStorableFile::Get(number).Append(theBytes, header);
    while (offset == zStorableFile::kFull) {
        number = NextFileNumber(number);
        if (number == 0)
            RaiseStoreFileError("the store is full: no record file can take " + Describe(id, part));
        offset = zStorableFile::Get(number).Append(theBytes, header);
    }
    return zRecordAddress(number, offset);
}

bool zPersistentStore::Store(zStorable& theObject, zRecordAddress& theAddress)
{
    const bool translating = theObject.MayHoldTemporaryzOIDs() && myTranslator && myTranslator->HasIdsOnRecord();
    std::unique_ptr<zLinearizer> linearizer = translating
                                                  ? std::make_unique<zTranslatingLinearizer>(kFirstWriteSize, zLinearizer::StoreForm)
                                                  : std::make_unique<zLinearizer>(kFirstWriteSize, zLinearizer::StoreForm);
    theObject.Linearize(*linearizer);
    const uint8_t* bytes = linearizer->GetBuffer();
    const uint32_t length = linearizer->GetLength();
    if (length < 10 || length > 65535)
        RaiseStoreFileError("a record of " + std::to_string(length) + " bytes cannot be stored for " +
                            Describe(theObject.GetzOID(), theObject.GetPartNumber()));
    const zOID id = theObject.GetzOID();
    const uint16_t part = theObject.GetPartNumber();

    if (!theAddress.IsNull() &&
        zStorableFile::Get(theAddress.GetFileNumber()).RewriteInPlace(theAddress.GetOffset(), length, bytes)) {
        theObject.SetStateFlags(zStorable::kChanged, false);
    } else {
        // The new record and its key first: until the key points at it the old record stands, and
        // once it does the old one is only waste.
        const zRecordAddress old = theAddress;
        const zRecordAddress fresh = AppendNew(bytes, length, theObject);
        zCtreeIndex index(FileNumberFor(id, part, zFilePurpose::Index));
        if (old.IsNull())
            index.Write(fresh, part, id);
        else
            index.Replace(fresh, part, id);
        theAddress = fresh;
        theObject.SetStateFlags(zStorable::kHasRecord, true);
        theObject.SetStateFlags(zStorable::kChanged, false);
        if (!old.IsNull())
            zStorableFile::Get(old.GetFileNumber()).FreeRecord(old.GetOffset());
    }
    if (translating) {
        if (static_cast<zTranslatingLinearizer&>(*linearizer).HasUntranslated())
            myTranslator->NoteNeedsRewrite(id, part);
        else
            myTranslator->ForgetRewrite(id, part);
    }
    return !theAddress.IsNull();
}

std::unique_ptr<zStorable> zPersistentStore::Load(const zOID& theID, uint16_t thePart, zRecordAddress* theAddress)
{
    const zRecordAddress address = FindRecordAddress(theID, thePart);
    if (theAddress)
        *theAddress = address;
    if (address.IsNull())
        return nullptr;
    std::unique_ptr<zStorable> object = LoadAt(address);
    if (!object)
        RaiseStoreFileError("the record of " + Describe(theID, thePart) + " is cut short");
    if (object->GetzOID() != theID || object->GetPartNumber() != thePart)
        RaiseStoreFileError("the record of " + Describe(theID, thePart) + " holds " +
                            Describe(object->GetzOID(), object->GetPartNumber()));
    return object;
}

std::unique_ptr<zStorable> zPersistentStore::LoadAt(zRecordAddress theAddress)
{
    if (theAddress.IsNull())
        return nullptr;
    zStorableFile& file = zStorableFile::Get(theAddress.GetFileNumber());
    file.Touch();
    std::unique_ptr<zTransferable> made;
    // The record straight from the file's mapping when it lies there whole; through a reader
    // otherwise.
    const uint8_t* mapped = file.GetMapped(theAddress.GetOffset(), zRecordHeader::kSize);
    const zRecordHeader header = mapped ? zRecordHeader::Decode(mapped) : zRecordHeader();
    const uint8_t* data = mapped ? file.GetMapped(theAddress.GetOffset() + zRecordHeader::kSize, header.GetDataLength()) : nullptr;
    if (data && theAddress.GetOffset() >= zStorableFile::kHeaderSize) {
        if (!header.IsLive())
            return nullptr;
        zDecompressor source(data, header.myUsed, zLinearizer::StoreForm);
        made = CreateStorable(source);
    } else {
        zStorableReader reader(theAddress);
        if (!reader.HasRecord() || !reader.GetHeader().IsLive())
            return nullptr;
        zDecompressor source(reader.GetData(), reader.GetHeader().myUsed, zLinearizer::StoreForm);
        made = CreateStorable(source);
    }
    if (!dynamic_cast<zStorable*>(made.get()))
        RaiseStoreFileError("the record at " + std::to_string(theAddress.GetValue()) + " is no stored object");
    return std::unique_ptr<zStorable>(static_cast<zStorable*>(made.release()));
}

void zPersistentStore::Remove(const zOID& theID, uint16_t thePart)
{
    const zRecordAddress address = zCtreeIndex(FileNumberFor(theID, thePart, zFilePurpose::Index)).Remove(theID, thePart);
    if (!address.IsNull())
        zStorableFile::Get(address.GetFileNumber()).FreeRecord(address.GetOffset());
}

bool zPersistentStore::ChangezOID(const zOID& theOld, const zOID& theNew, uint16_t thePart)
{
    const zRecordAddress address = FindRecordAddress(theOld, thePart);
    if (address.IsNull())
        return false;
    // The record first, then the new key, then the old key: a cut in between leaves a key that
    // still reaches the record.
    zStorableFile::Get(address.GetFileNumber()).WritezOID(address.GetOffset(), theNew);
    zCtreeIndex(FileNumberFor(theNew, thePart, zFilePurpose::Index)).Write(address, thePart, theNew);
    zCtreeIndex(FileNumberFor(theOld, thePart, zFilePurpose::Index)).Remove(theOld, thePart);
    return true;
}

bool zPersistentStore::MakeBackupIfDue()
{
    if (!myIsOpen)
        return false;
    myIsOpen = false;
    const int32_t frequency = zObjectStoreSettings::Get().myBackupFrequency;
    if (frequency == 0 || int32_t(zGlobalData::GetCounterAtOpen()) % frequency != 0)
        return false;
    const cDynString& data = GetDataDirectory();
    // The new copy is made beside the old one, so the room needed is the whole data directory.
    const uint64_t needed = DirectorySize(data);
    const uint32_t free = cFileSystem::GetFreeSpace(cFileSpec(data.View()));
    if (needed + kBackupMargin >= free) {
        Report(kNoticeNoRoomForBackup);
        return false;
    }
    if (!ReplaceDirectoryWithCopy(data, GetBackupDirectory())) {
        Report(kNoticeBackupFailed);
        return false;
    }
    return true;
}
