#include "store/compact_chore.h"

#include "platform/frame/frame_log.h"
#include "items/item_locker.h"
#include "items/storable.h"
#include "store/ctree_index.h"
#include "store/object_cache.h"
#include "store/object_store.h"
#include "store/storable_file.h"
#include "store/object_store_settings.h"
#include "store/to_be_deleted_list.h"

#include <algorithm>
#include <set>

namespace {

std::multiset<uint8_t> theCompacting;

void Log(const std::string& theLine)
{
    if (cFrameLog* log = GetFrameLog())
        log->LogLine(theLine);
}

} // namespace

zCompactChore::zCompactChore(uint8_t theFileNumber, Mode theMode)
    : myFileNumber(theFileNumber), myRead(theFileNumber, kFirstRecord), myWrite(theFileNumber, kFirstRecord)
{
    theCompacting.insert(theFileNumber);
    if (theMode == Resume) {
        zStorableFile& file = zStorableFile::Get(theFileNumber);
        const uint32_t read = file.GetCompactionRead();
        const uint32_t write = file.GetCompactionWrite();
        // Positions that do not describe a compaction under way start it afresh.
        if (write >= kFirstRecord && write <= read && read <= file.GetLength()) {
            myRead = zRecordAddress(theFileNumber, read);
            myWrite = zRecordAddress(theFileNumber, write);
            myIsResuming = read != write;
        }
    }
}

zCompactChore::~zCompactChore() { theCompacting.erase(theCompacting.find(myFileNumber)); }

bool zCompactChore::IsCompacting(uint8_t theFileNumber) { return theCompacting.count(theFileNumber) != 0; }

zCompactChore::Place zCompactChore::Examine(zStorableFile& theFile, uint32_t theOffset, const zRecordHeader& theHeader,
                                          CacheUpdate theCacheUpdate, Record& theRecord)
{
    if (!theHeader.IsLive())
        return Place::Dead;
    if (theHeader.myUsed < 10)
        return Place::Fixed;   // too short to name its part: no one can find it, so it is left alone
    // A record whose check fails stays where it is, for its load to report.
    if (!theFile.ReadRecord(theOffset, theRecord.myBytes))
        return Place::Fixed;
    theRecord.myzOID = zStorable::PeekzOID(theRecord.myBytes.data() + zRecordHeader::kSize, theHeader.myUsed);
    theRecord.myPart = theHeader.myPart;
    const zRecordAddress here(myFileNumber, theOffset);
    zCtreeIndex keys(FileNumberFor(theRecord.myzOID, theRecord.myPart, zFilePurpose::Index));
    const zRecordAddress keyed = keys.Find(theRecord.myzOID, theRecord.myPart);
    if (keyed == here)
        return Place::Keyed;
    // A rebuild gives a record without a key its key; otherwise a record that its key does not name
    // is a copy left behind by a move that was cut short.
    if (keyed.IsNull() && theCacheUpdate == CacheUpdate::Off) {
        keys.Replace(here, theRecord.myPart, theRecord.myzOID);
        return Place::Keyed;
    }
    return Place::Dead;
}

void zCompactChore::WriteFreeBlock(zStorableFile& theFile, uint32_t theFrom, uint32_t theTo)
{
    theFile.WriteChainHeader(theFrom, zRecordHeader::FreeBlock(theTo - theFrom - zRecordHeader::kSize));
}

void zCompactChore::Move(zStorableFile& theFile, uint32_t theFrom, uint32_t theSpan, Record& theRecord,
                         CacheUpdate theCacheUpdate)
{
    const uint32_t write = myWrite.GetOffset();
    const uint32_t gap = theFrom - write;
    const uint32_t needed = uint32_t(theRecord.myBytes.size());
    // A rest too small for a free block stays with the record as room.
    const uint32_t span = gap - needed < zRecordHeader::kSize ? gap : needed;
    const uint32_t after = write + span;
    // The order keeps every step safe to be cut short: the file stays a chain of valid blocks, the
    // record is whole in one place or both, and the key names a whole copy. A copy the key no
    // longer names counts as dead, and a resume steps over records that are where their key says.
    // The dead blocks before the record become one free block first, so that the bytes written
    // below lie where the chain does not reach.
    const zRecordHeader cover = theFile.ReadRecordHeader(write);
    if (!cover.IsFreeBlock() || cover.GetSpan() != gap)
        WriteFreeBlock(theFile, write, theFrom);
    if (after < theFrom)
        WriteFreeBlock(theFile, after, theFrom);
    // The body first, into room the chain does not reach yet, then the header that links it in.
    zRecordHeader header = zRecordHeader::Decode(theRecord.myBytes.data());
    header.mySlot = uint16_t(span - zRecordHeader::kSize);
    theFile.WriteAt(write + zRecordHeader::kSize, theRecord.myBytes.data() + zRecordHeader::kSize,
                    needed - zRecordHeader::kSize);
    theFile.WriteChainHeader(write, header);
    const zRecordAddress to(myFileNumber, write);
    zCtreeIndex(FileNumberFor(theRecord.myzOID, theRecord.myPart, zFilePurpose::Index))
        .Replace(to, theRecord.myPart, theRecord.myzOID);
    if (theCacheUpdate == CacheUpdate::On)
        if (zHashTable* cache = zHashTable::GetTable())
            cache->SetAddress(theRecord.myzOID, theRecord.myPart, to.GetValue());
    myRead = zRecordAddress(myFileNumber, theFrom + theSpan);
    myWrite = zRecordAddress(myFileNumber, after);
    SavePositions();
    WriteFreeBlock(theFile, after, theFrom + theSpan);
}

void zCompactChore::CheckResume(zStorableFile& theFile)
{
    const uint32_t length = theFile.GetLength();
    const uint32_t read = myRead.GetOffset();
    Record record;
    bool stepping = true;
    for (uint32_t at = myWrite.GetOffset(); at < read;) {
        const zRecordHeader header = theFile.ReadRecordHeader(at);
        const uint64_t span = header.GetSpan();
        const bool whole = at + span <= std::min(read, length) && (header.IsFreeBlock() || header.myUsed <= header.mySlot);
        const Place place = whole ? Examine(theFile, at, header, CacheUpdate::On, record) : Place::Fixed;
        if (!whole || (place != Place::Dead && !(stepping && place == Place::Keyed))) {
            // Not what a cut-short move leaves: compact from the start, which is always safe.
            myRead = myWrite = zRecordAddress(myFileNumber, kFirstRecord);
            return;
        }
        // A move cut short after its key changed: the record is in its new place already.
        if (stepping && place == Place::Keyed) {
            myWrite = zRecordAddress(myFileNumber, at + uint32_t(span));
        } else {
            stepping = false;
            // The old copy of a move cut short before it was freed.
            if (header.IsLive())
                WriteFreeBlock(theFile, at, at + uint32_t(span));
        }
        at += uint32_t(span);
    }
}

zCompactChore::Pass zCompactChore::CompactPass(CacheUpdate theCacheUpdate)
{
    zStorableFile& file = zStorableFile::Get(myFileNumber);
    const uint32_t length = file.GetLength();
    const uint32_t budget = uint32_t(std::max<int32_t>(zObjectStoreSettings::Get().myReadBufferSize, 512));
    if (myIsResuming) {
        myIsResuming = false;
        CheckResume(file);
    }
    Record record;
    for (uint32_t scanned = 0; scanned < budget;) {
        const uint32_t read = myRead.GetOffset();
        if (uint64_t(read) + zRecordHeader::kSize > length) {
            // The end: what lies past the write position is room no record uses.
            if (myWrite.GetOffset() < length)
                file.Truncate(myWrite.GetOffset());
            myAtEnd = true;
            SavePositions();
            return Pass::End;
        }
        const zRecordHeader header = file.ReadRecordHeader(read);
        const uint64_t span = header.GetSpan();
        if (read + span > length || (!header.IsFreeBlock() && header.myUsed > header.mySlot)) {
            myDamage = "compaction of record file " + std::to_string(myFileNumber) + " stopped at offset " +
                       std::to_string(read) + ": a block length passes the end of the file (file length " +
                       std::to_string(length) + ")";
            Log(myDamage);
            SavePositions();
            return Pass::Damaged;
        }
        scanned += uint32_t(span);
        const Place place = Examine(file, read, header, theCacheUpdate, record);
        if (place == Place::Dead) {
            myRead = zRecordAddress(myFileNumber, read + uint32_t(span));
            continue;
        }
        // A record that would overlap its own bytes stays where it is: the dead blocks before it
        // stay a chain of their own.
        const uint32_t gap = read - myWrite.GetOffset();
        // (A rest of room must still fit the 16-bit slot.)
        if (place == Place::Fixed || gap == 0 || gap < record.myBytes.size() ||
            (gap - record.myBytes.size() < zRecordHeader::kSize && gap - zRecordHeader::kSize > 0xFFFF)) {
            myRead = myWrite = zRecordAddress(myFileNumber, read + uint32_t(span));
            continue;
        }
        Move(file, read, uint32_t(span), record, theCacheUpdate);
    }
    SavePositions();
    return Pass::More;
}

void zCompactChore::SavePositions()
{
    zStorableFile& file = zStorableFile::Get(myFileNumber);
    file.SetCompactionPositions(myAtEnd ? kFirstRecord : myRead.GetOffset(), myAtEnd ? kFirstRecord : myWrite.GetOffset());
    file.WriteHeader();
}

void zCompactChore::DoStep(StepAnswer& theAnswer)
{
    theAnswer.myAnswer = Again;
    zObjectStore* store = zObjectStore::Get();
    if (!store || store->IsPaused())
        return;
    switch (CompactPass(CacheUpdate::On)) {
    case Pass::More:
        return;
    case Pass::End: {
        zItemLocker locker(kRemoveListzOID, kPrimaryIndex);
        if (auto* list = locker.GetPtrAs<zToBeDeletedList>())
            list->RemoveCompactFile(myFileNumber);
        theAnswer.myAnswer = Finished;
        return;
    }
    case Pass::Damaged:
        theAnswer.myAnswer = Finished;
        return;
    }
}

void zCompactChore::Stop()
{
    if (myAtEnd) {
        myRead = zRecordAddress(myFileNumber, kFirstRecord);
        myWrite = zRecordAddress(myFileNumber, kFirstRecord);
    }
    myDone = 1;
}
