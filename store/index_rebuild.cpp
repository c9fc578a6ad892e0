/*
 * Builds both index files anew in stages that must keep their order: set the marker, walk every
 * numbered record file, write temporary index files, rename them, free the older copies, delete
 * the marker. The walks share three collections: the best sound copy of each key, the sound copies
 * that lost to it, and the damaged records that could be given a key. No record is freed before
 * the renames, and an error raised on the way leaves the marker standing.
 */
#include "store/index_rebuild.h"

#include "items/storable.h"
#include "platform/core/file.h"
#include "platform/core/file_system.h"
#include "platform/frame/frame_log.h"
#include "platform/index/index_file.h"
#include "store/ctree_file.h"
#include "store/ctree_index.h"
#include "store/data_directory.h"
#include "store/file_iterator.h"
#include "store/file_manager.h"
#include "store/record_address.h"
#include "store/storable_file.h"
#include "store/store_errors.h"
#include "store/store_file_spec.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Where one copy of a part lies and the write sequence number by which it competes with the
// others.
struct tCopy {
    zRecordAddress myAddress;
    uint64_t mySequence = 0;
};

void Log(const std::string& theLine)
{
    if (cFrameLog* log = GetFrameLog())
        log->LogLine("rebuild: " + theLine);
}

std::filesystem::path TemporaryPath(uint8_t theIndexFile)
{
    // The suffix is added to the final path, so both names lie in one directory and the rename
    // need not cross file systems.
    std::filesystem::path path = zFileSpec(theIndexFile, zFileSpec::IndexFile).ToPath();
    path += ".new";
    return path;
}

// Walks the file's chain and offers every sound live record. Counts a walk that stops early.
void WalkFile(uint8_t theFileNumber, std::map<cIndexFile::Key, tCopy>& theBest, std::vector<zRecordAddress>& theLosers,
              std::map<cIndexFile::Key, zRecordAddress>& theDamaged, zIndexRebuildCounts& theCounts)
{
    zStorableFile& file = zStorableFile::Get(theFileNumber);
    const uint32_t length = file.GetLength();
    std::vector<uint8_t> bytes;
    for (uint32_t offset = zStorableFile::kHeaderSize; offset < length;) {
        // A tail too short for a record header counts as damage and ends the walk. The sum is
        // 64-bit so that an offset near 4 GB cannot wrap and pass the test.
        if (uint64_t(offset) + zRecordHeader::kSize > length) {
            ++theCounts.myDamaged;
            return;
        }
        const zRecordHeader header = file.ReadRecordHeader(offset);
        // The next record is found only through this one's span, so one bad header hides
        // everything behind it in the file.
        const uint64_t after = uint64_t(offset) + header.GetSpan();
        // A length that passes the end of the file: nothing behind it can be found.
        if (after > length || (!header.IsFreeBlock() && header.myUsed > header.mySlot)) {
            Log("record file " + std::to_string(theFileNumber) + " is damaged at offset " + std::to_string(offset));
            ++theCounts.myDamaged;
            return;
        }
        const zRecordAddress here(theFileNumber, offset);
        uint64_t sequence = 0;
        // Records that are not live or use fewer than 10 bytes are stepped over without being
        // counted as damaged.
        if (header.IsLive() && header.myUsed >= 10) {
            if (!file.ReadRecord(offset, bytes, &sequence)) {
                // Keyed only where its part has no sound copy, so that a load reports the damage
                // rather than the part being taken for missing.
                ++theCounts.myDamaged;
                const zOID id = zStorable::PeekzOID(bytes.data() + zRecordHeader::kSize, header.myUsed);
                // Among several damaged copies of a part the last one found stays, as their
                // sequence numbers are not compared.
                if (!id.IsNull())
                    theDamaged[zIndexTab(id, header.myPart).GetKey()] = here;
            } else {
                const zOID id = zStorable::PeekzOID(bytes.data() + zRecordHeader::kSize, header.myUsed);
                // A sound record with a null id gets no key, but it is not put among the losers
                // either, so it stays in the file.
                if (!id.IsNull()) {
                    const zIndexTab key(id, header.myPart);
                    // try_emplace leaves an existing entry alone and hands it back for the
                    // comparison. If the copy held has sequence 7 and this one 9, the older goes
                    // to the losers and this one takes the key. On a tie the copy found first
                    // stays.
                    auto [at, fresh] = theBest.try_emplace(key.GetKey(), tCopy{here, sequence});
                    if (!fresh) {
                        if (sequence > at->second.mySequence) {
                            theLosers.push_back(at->second.myAddress);
                            at->second = tCopy{here, sequence};
                        } else {
                            theLosers.push_back(here);
                        }
                    }
                }
            }
        }
        offset = uint32_t(after);
    }
}

// Goes through the whole map for one index file and takes the keys that belong to it, in the map's
// ascending key order.
void WriteIndexFile(uint8_t theIndexFile, const std::map<cIndexFile::Key, tCopy>& theBest)
{
    cIndexFile index;
    const std::filesystem::path path = TemporaryPath(theIndexFile);
    if (index.Create(path) != cIndexFile::Success)
        RaiseIndexFileError("cannot make " + path.string());
    for (const auto& [key, copy] : theBest) {
        const zIndexTab tab(key);
        if (FileNumberFor(tab.GetzOID(), tab.GetPart(), zFilePurpose::Index) != theIndexFile)
            continue;
        if (index.Add(key, copy.myAddress.GetValue()) != cIndexFile::Success)
            RaiseIndexFileError("cannot write a key into " + path.string());
    }
    // Closing can fail too, and it has to succeed before the temporary file may replace the old
    // index.
    if (index.Close() != cIndexFile::Success)
        RaiseIndexFileError("cannot close " + path.string());
}

void MakeMarker(const cDynString& thePath)
{
    // A marker left by a rebuild that was cut short serves again. Only its existence counts;
    // nothing is written into it.
    if (cFileSpec(thePath.View()).Exists())
        return;
    try {
        cFile file{cFileSpec(thePath.View())};
        file.Open(cFile::CreateReadWrite);
        file.Close();
    } catch (const std::exception& error) {
        RaiseStoreFileError(std::string("cannot make the rebuild marker: ") + error.what());
    }
}

} // namespace

bool IsRebuildUnfinished() { return cFileSpec(GetRebuildMarkerPath().View()).Exists(); }

zIndexRebuildCounts RebuildIndexFiles()
{
    const cDynString marker = GetRebuildMarkerPath();
    // The marker has to stand before anything is changed, or a rebuild cut short would go
    // unnoticed.
    MakeMarker(marker);
    // An index file left open would still refer to the file that the rename replaces.
    zFileManager::GetIndexFiles().CloseAll();

    // The set drops repeated numbers and gives the walks a fixed ascending order, so ties between
    // files fall the same way on each run.
    std::set<uint8_t> numbers;
    zFileIterator files(zFileSpec::RecordFile);
    while (files.Next())
        if (uint8_t number = files.GetFileNumber(); number != 0)
            numbers.insert(number);
    zIndexRebuildCounts counts;
    std::map<cIndexFile::Key, tCopy> best;
    std::vector<zRecordAddress> losers;
    std::map<cIndexFile::Key, zRecordAddress> damaged;
    // Copies of one part are compared across files, so the winners are known only after the last
    // walk.
    for (uint8_t number : numbers)
        WalkFile(number, best, losers, damaged, counts);
    // Adds a damaged record only where its key has no sound copy. The sequence 0 is not read
    // again, since the index files take just the address.
    for (const auto& [key, address] : damaged)
        best.try_emplace(key, tCopy{address, 0});

    // Both index files exist afterwards, also when a series has no records.
    for (uint8_t index : {uint8_t(1), uint8_t(2)})
        WriteIndexFile(index, best);
    // Both temporary files are complete by now. If the second rename fails, one index is new and
    // one old, and the marker still calls for another rebuild.
    for (uint8_t index : {uint8_t(1), uint8_t(2)}) {
        std::error_code error;
        std::filesystem::rename(TemporaryPath(index), zFileSpec(index, zFileSpec::IndexFile).ToPath(), error);
        if (error)
            RaiseIndexFileError("cannot put the rebuilt index file " + std::to_string(index) + " in place: " + error.message());
    }
    // The older copies go only once their keys are in place: a rebuild cut before this point
    // finds them again and makes the same choice.
    for (zRecordAddress loser : losers)
        zStorableFile::Get(loser.GetFileNumber()).FreeRecord(loser.GetOffset(), zStorableFile::Request::None);
    // Deleted last, so that a cut while the older copies are being freed also leads to a new
    // rebuild.
    if (cFileSystem::DeleteFile(cFileSpec(marker.View())) != cFileSystem::Success)
        RaiseStoreFileError("cannot delete the rebuild marker");
    // This includes the damaged records that were given a key above.
    counts.myRecords = uint32_t(best.size());
    counts.myDuplicates = uint32_t(losers.size());
    for (uint8_t number : numbers)
        zStorableFile::SetSwept(number);
    if (!losers.empty())
        Log(std::to_string(losers.size()) + " older copies freed");
    return counts;
}
