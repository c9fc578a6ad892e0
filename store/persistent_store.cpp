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
#include "store/index_rebuild.h"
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
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kNoticeRestoringBackup = 13166;
constexpr uint16_t kNoticeRecovering = 13168;
constexpr uint16_t kNoSoundStore = 13180;
constexpr uint16_t kNoticeRestoringCore = 13181;
constexpr uint16_t kNoticeNoRoomForBackup = 13182;
constexpr uint16_t kNoticeBackupFailed = 13538;
constexpr uint32_t kBackupMargin = 1048576;
constexpr uint32_t kFirstWriteSize = 1024;
// Made before main, so they outlive a store closed at exit.
std::deque<std::vector<uint8_t>> theLoadBuffers;
std::function<void()> theRestoreStepHook;
size_t theLoadDepth = 0;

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

std::filesystem::path PathOf(const cDynString& theDirectory)
{
    std::string text(theDirectory.View());
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    return std::filesystem::path(text);
}

void RemoveTree(const std::filesystem::path& thePath)
{
    std::error_code error;
    std::filesystem::remove_all(thePath, error);
    if (error)
        RaiseStoreFileError("cannot remove " + thePath.string() + ": " + error.message());
}

// A restore copies into "data.restore", renames that to "data.new" once complete, and swaps it
// in for "data". A cut between the last two steps leaves "data.new" without "data": it goes in.
void PutRestoredCopyInPlace()
{
    const std::filesystem::path data = PathOf(GetDataDirectoryOfRoot());
    std::filesystem::path fresh = data;
    fresh += ".new";
    std::error_code error;
    if (!std::filesystem::exists(fresh, error) || std::filesystem::exists(data, error))
        return;
    std::filesystem::rename(fresh, data, error);
    if (error && !std::filesystem::exists(data))
        RaiseStoreFileError("cannot put the restored store in place: " + error.message());
    Log("a restore cut short was completed");
}

// Any other leftover of a restore is only part of a copy whose source is still there.
void RemoveRestoreLeftovers()
{
    const std::filesystem::path data = PathOf(GetDataDirectory());
    for (const char* suffix : {".new", ".restore"}) {
        std::filesystem::path leftover = data;
        leftover += suffix;
        RemoveTree(leftover);
    }
}

} // namespace

void zPersistentStore::SetRestoreStepHook(std::function<void()> theHook) { theRestoreStepHook = std::move(theHook); }

zPersistentStore::~zPersistentStore()
{
    try {
        Close();
        MakeBackupIfDue();
    } catch (const std::exception& error) {
        Log(std::string("closing the store failed: ") + error.what());
    }
    myLock.Release();
}

zPersistentStore::IndexState zPersistentStore::CheckIndexes()
{
    bool found = false;
    bool hasUserIndex = false;
    bool hasSystemIndex = false;
    zFileIterator indexes(zFileSpec::IndexFile);
    while (indexes.Next()) {
        found = true;
        if (cIndexFile::Check(indexes.GetPath().View()) == cIndexFile::Corrupt)
            return IndexState::Damaged;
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
    myIsOpen = false;
    myMovedAside = false;
    if (!myLock.IsHeld()) {
        // The lock before anything else is touched: what a restore left may belong to a process
        // that still runs one.
        myLock.Take(PrepareLockDirectory());
        PutRestoredCopyInPlace();
        PrepareDataDirectory();
        RemoveRestoreLeftovers();
    }
    PrepareDataDirectory();
    StartIndexLibrary();
    const zObjectStoreSettings& settings = zObjectStoreSettings::Get();

    // Only a store that opened is backed up when it goes.
    myIsOpen = OpenDataFiles(settings);
    SweepRecordFiles();
    return true;
}

void zPersistentStore::SweepRecordFiles()
{
    // Every record file is opened now: one that was not closed has its torn tail cut, and the
    // write sequence numbers go on from the highest any file holds.
    std::vector<uint8_t> numbers;
    zFileIterator files(zFileSpec::RecordFile);
    while (files.Next())
        if (uint8_t number = files.GetFileNumber(); number != 0)
            numbers.push_back(number);
    for (uint8_t number : numbers) {
        zStorableFile& file = zStorableFile::Get(number);
        if (zStorableFile::NeedsSweep(number))
            SweepRecordFile(file);
    }
}

void zPersistentStore::SweepRecordFile(zStorableFile& theFile)
{
    // A live record that its key does not name is what a store call cut short leaves: a new copy
    // whose key was not written yet, or an old one not yet freed. Neither was acknowledged as the
    // part's state, so it goes before a rebuild could take it for the newest copy.
    const uint8_t number = theFile.GetFileNumber();
    const uint32_t length = theFile.GetLength();
    std::vector<uint8_t> bytes;
    uint32_t freed = 0;
    for (uint32_t offset = zStorableFile::kHeaderSize; uint64_t(offset) + zRecordHeader::kSize <= length;) {
        const zRecordHeader header = theFile.ReadRecordHeader(offset);
        if (uint64_t(offset) + header.GetSpan() > length || (!header.IsFreeBlock() && header.myUsed > header.mySlot))
            break;
        if (header.IsLive() && header.myUsed >= 10) {
            theFile.ReadRecord(offset, bytes);
            const zOID id = zStorable::PeekzOID(bytes.data() + zRecordHeader::kSize, header.myUsed);
            const zRecordAddress here(number, offset);
            if (id.IsNull() || FindRecordAddress(id, header.myPart) != here) {
                theFile.FreeRecord(offset, zStorableFile::Request::None);
                ++freed;
            }
        }
        offset += header.GetSpan();
    }
    if (freed)
        Log("record file " + std::to_string(number) + " was not closed: " + std::to_string(freed) +
            " records that no key names were freed");
    zStorableFile::SetSwept(number);
}

bool zPersistentStore::OpenDataFiles(const zObjectStoreSettings& theSettings)
{
    // A rebuild cut short: its index files never went in, so it simply runs again.
    if (IsRebuildUnfinished()) {
        cErrorMessage notice(kNoticeRecovering);
        RebuildIndexes();
        DeleteRecoveryMarker();
        return true;
    }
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
    state = RestoreFrom(FindBackupCopy(GetBackupDirectory()), kNoticeRestoringBackup);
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
    const std::filesystem::path dataPath = PathOf(data);
    std::filesystem::path staging = dataPath;
    staging += ".restore";
    std::filesystem::path fresh = dataPath;
    fresh += ".new";
    RemoveTree(staging);
    RemoveTree(fresh);
    // The copy goes to a sibling; only a complete copy is renamed to "data.new" and swapped in.
    const cDynString stagingText = cDynString(staging.string()) + "/";
    if (!CopyDirectory(theSource, stagingText)) {
        RemoveTree(staging);
        return IndexState::Damaged;
    }
    std::error_code error;
    std::filesystem::rename(staging, fresh, error);
    if (error)
        RaiseStoreFileError("cannot name the restored copy: " + error.message());
    if (theRestoreStepHook)
        theRestoreStepHook();
    // The data directory's own files are kept aside, once; what a failed restore left there is
    // only a copy of a source that still exists.
    if (!myMovedAside && HasFiles(data)) {
        const cDynString aside = MoveDirectoryAside(data);
        Log("the data directory was moved to " + std::string(aside.View()) + " before a restore");
        myMovedAside = true;
    } else {
        RemoveTree(dataPath);
    }
    std::filesystem::rename(fresh, dataPath, error);
    if (error)
        RaiseStoreFileError("cannot put the restored store in place: " + error.message());
    return CheckIndexes();
}

void zPersistentStore::RebuildIndexes() { zDataRecoveryTool::Rebuild(); }

void zPersistentStore::RecoverFromDamagedParts(const std::vector<zSOID>& theParts, Recovery theRecovery)
{
    const zObjectStoreSettings& settings = zObjectStoreSettings::Get();
    if (settings.myEnableDataRecovery == 0 && theRecovery == Recovery::RestoreAllowed) {
        if (RestoreFrom(FindBackupCopy(GetBackupDirectory()), kNoticeRestoringBackup) == IndexState::Sound ||
            RestoreFrom(GetCoreDirectory(), kNoticeRestoringCore) == IndexState::Sound)
            return;
        if (settings.myRequireObjectStore != 0)
            throw xKesGeneral(kNoSoundStore, xKesGeneral::RequestClose, "no sound object store could be opened");
        Report(kNoSoundStore);
    }
    cErrorMessage notice(kNoticeRecovering);
    for (const zSOID& part : theParts) {
        Log("the record of " + Describe(part.myzOID, part.myPart) + " cannot be read: it is made anew");
        const zRecordAddress address =
            zCtreeIndex(FileNumberFor(part.myzOID, part.myPart, zFilePurpose::Index)).Remove(part.myzOID, part.myPart);
        try {
            if (!address.IsNull())
                zStorableFile::Get(address.GetFileNumber()).FreeRecord(address.GetOffset());
        } catch (const xKesGeneral&) {
            // A record too damaged to free is only waste: no key names it any more.
        }
    }
    zDataRecoveryTool::SetChecksPending(true);
}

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

zRecordAddress zPersistentStore::AppendNew(const uint8_t* theBytes, uint32_t theLength, const zOID& id, uint16_t part,
                                           uint16_t theSlot)
{
    const zRecordHeader header(uint16_t(theLength), theSlot, part);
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

zRecordAddress zPersistentStore::AppendObject(zStorable& theObject, Translation& theTranslation)
{
    const bool translating = theObject.MayHoldTemporaryzOIDs() && myTranslator && myTranslator->HasIdsOnRecord();
    std::unique_ptr<zLinearizer> linearizer;
    if (translating)
        linearizer = std::make_unique<zTranslatingLinearizer>(kFirstWriteSize, zLinearizer::StoreForm, theObject.GetzOID());
    else
        linearizer = std::make_unique<zLinearizer>(kFirstWriteSize, zLinearizer::StoreForm);
    theObject.Linearize(*linearizer);
    const uint8_t* bytes = linearizer->GetBuffer();
    const uint32_t length = linearizer->GetLength();
    if (length < 10 || length > zStorableFile::kLargestData)
        RaiseStoreFileError("a record of " + std::to_string(length) + " bytes cannot be stored for " +
                            Describe(theObject.GetzOID(), theObject.GetPartNumber()));
    theTranslation = !translating ? Translation::None
                     : static_cast<zTranslatingLinearizer&>(*linearizer).HasUntranslated() ? Translation::Untranslated
                                                                                            : Translation::Translated;
    const uint16_t slot = zStorableFile::SlotFor(length, theObject.GetGrowthReserve(length));
    return AppendNew(bytes, length, theObject.GetzOID(), theObject.GetPartNumber(), slot);
}

void zPersistentStore::Written(zStorable& theObject, Translation theTranslation)
{
    theObject.SetStateFlags(zStorable::kHasRecord, true);
    theObject.SetStateFlags(zStorable::kChanged, false);
    if (theTranslation == Translation::Untranslated)
        myTranslator->NoteNeedsRewrite(theObject.GetzOID(), theObject.GetPartNumber());
    else if (theTranslation == Translation::Translated)
        myTranslator->ForgetRewrite(theObject.GetzOID(), theObject.GetPartNumber());
}

void zPersistentStore::FreeOld(zRecordAddress theAddress)
{
    if (!theAddress.IsNull())
        zStorableFile::Get(theAddress.GetFileNumber()).FreeRecord(theAddress.GetOffset());
}

bool zPersistentStore::Store(zStorable& theObject, zRecordAddress& theAddress)
{
    const zOID id = theObject.GetzOID();
    const uint16_t part = theObject.GetPartNumber();
    // Never over the only copy: the new record and its key first. Until the key points at it the
    // old record stands, and once it does the old one is only waste.
    Translation translation = Translation::None;
    const zRecordAddress old = theAddress;
    const zRecordAddress fresh = AppendObject(theObject, translation);
    zCtreeIndex index(FileNumberFor(id, part, zFilePurpose::Index));
    if (old.IsNull())
        index.Write(fresh, part, id);
    else
        index.Replace(fresh, part, id);
    theAddress = fresh;
    Written(theObject, translation);
    FreeOld(old);
    return !theAddress.IsNull();
}

void zPersistentStore::StoreTogether(std::span<zStorable* const> theObjects, std::span<zRecordAddress> theAddresses,
                                     std::span<const zSOID> theRemovals)
{
    if (theObjects.size() != theAddresses.size() || (theObjects.empty() && theRemovals.empty()))
        return;
    const zOID first = theObjects.empty() ? theRemovals.front().myzOID : theObjects.front()->GetzOID();
    const uint8_t file = FileNumberFor(first, kPrimaryIndex, zFilePurpose::Index);
    std::vector<zCtreeIndex::Change> changes;
    std::vector<Translation> translations(theObjects.size(), Translation::None);
    for (size_t i = 0; i < theObjects.size(); ++i)
        changes.push_back({{theObjects[i]->GetzOID(), theObjects[i]->GetPartNumber()}, AppendObject(*theObjects[i], translations[i])});
    for (const zSOID& removal : theRemovals)
        changes.push_back({removal, zRecordAddress()});
    for (const zCtreeIndex::Change& change : changes)
        if (FileNumberFor(change.myPart.myzOID, change.myPart.myPart, zFilePurpose::Index) != file)
            RaiseStoreFileError("parts stored together must share their index file: " +
                                Describe(change.myPart.myzOID, change.myPart.myPart));
    // The records are written but named by no key: a cut here leaves every part as it was, and
    // the next open frees them. The one change of the keys is the moment the parts go over.
    const std::vector<zRecordAddress> old = zCtreeIndex(file).ReplaceAll(changes);
    for (size_t i = 0; i < theObjects.size(); ++i) {
        theAddresses[i] = changes[i].myAddress;
        Written(*theObjects[i], translations[i]);
    }
    for (const zRecordAddress address : old)
        FreeOld(address);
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
    // A reading constructor may load other records: each depth of loading has its own buffer.
    if (theLoadBuffers.size() <= theLoadDepth)
        theLoadBuffers.emplace_back();
    std::vector<uint8_t>& bytes = theLoadBuffers[theLoadDepth];
    ++theLoadDepth;
    struct tDepth {
        ~tDepth() { --theLoadDepth; }
    } depth;
    if (!file.ReadRecord(theAddress.GetOffset(), bytes)) {
        if (!zRecordHeader::Decode(bytes.data()).IsLive())
            return nullptr;
        RaiseStoreFileError("the record at " + std::to_string(theAddress.GetValue()) + " is damaged: its check fails");
    }
    const zRecordHeader header = zRecordHeader::Decode(bytes.data());
    zDecompressor source(bytes.data() + zRecordHeader::kSize, header.myUsed, zLinearizer::StoreForm);
    std::unique_ptr<zTransferable> made = CreateStorable(source);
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
    // A copy under the new id, its key, then the old key and record go: a cut in between leaves
    // a key that reaches a whole record.
    zStorableFile& file = zStorableFile::Get(address.GetFileNumber());
    std::vector<uint8_t> bytes;
    if (!file.ReadRecord(address.GetOffset(), bytes))
        RaiseStoreFileError("the record of " + Describe(theOld, thePart) + " is damaged: its check fails");
    const zRecordHeader header = zRecordHeader::Decode(bytes.data());
    uint8_t* data = bytes.data() + zRecordHeader::kSize;
    std::copy_n(theNew.GetBytes(), 8, data + 2);
    const zRecordAddress fresh = AppendNew(data, header.myUsed, theNew, thePart, header.mySlot);
    zCtreeIndex(FileNumberFor(theNew, thePart, zFilePurpose::Index)).Replace(fresh, thePart, theNew);
    zCtreeIndex(FileNumberFor(theOld, thePart, zFilePurpose::Index)).Remove(theOld, thePart);
    zStorableFile::Get(address.GetFileNumber()).FreeRecord(address.GetOffset());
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
