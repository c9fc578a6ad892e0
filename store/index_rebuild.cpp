#include "store/index_rebuild.h"

#include "platform/frame/frame_log.h"
#include "store/ctree_index.h"
#include "store/file_iterator.h"
#include "store/record_address.h"
#include "store/storable_file.h"
#include "store/storable_reader.h"
#include "store/store_directory.h"
#include "store/store_file_spec.h"

#include <set>
#include <string>

namespace {

// The zOID of a record's data: bytes 2-9, after the class id.
zOID RecordzOID(const uint8_t* theData)
{
    auto half = [&](int at) {
        return uint32_t(theData[at]) | uint32_t(theData[at + 1]) << 8 | uint32_t(theData[at + 2]) << 16 |
               uint32_t(theData[at + 3]) << 24;
    };
    return zOID::FromHalves(half(2), half(6));
}

void Index(const zStorableReader& theReader, zIndexRebuildCounts& theCounts)
{
    const zRecordHeader header = theReader.GetHeader();
    if (!header.IsLive() || header.myUsed < 10)
        return;
    const zOID id = RecordzOID(theReader.GetData());
    if (id.IsNull())
        return;
    const zRecordAddress address = theReader.GetAddress();
    zCtreeIndex index(FileNumberFor(id, header.myPart, zFilePurpose::Index));
    // Files are walked by number and each from its start, so this record is written later than
    // any record of the part met before it.
    const zRecordAddress older = index.Replace(address, header.myPart, id);
    ++theCounts.myRecords;
    if (!older.IsNull()) {
        zStorableFile::Get(older.GetFileNumber()).FreeRecord(older.GetOffset());
        ++theCounts.myDuplicates;
        --theCounts.myRecords;
        if (cFrameLog* log = GetFrameLog())
            log->LogLine("rebuild: " + std::string(id.FormatHex().View()) + " part " + std::to_string(header.myPart) +
                         " was stored twice; the older record is freed");
    }
}

// Answers false when the walk stopped at damage.
bool WalkFile(uint8_t theFileNumber, zIndexRebuildCounts& theCounts)
{
    zStorableFile& file = zStorableFile::Get(theFileNumber);
    const uint32_t length = file.GetLength();
    uint32_t offset = zStorableFile::kHeaderSize;
    while (uint64_t(offset) + zRecordHeader::kSize <= length) {
        zStorableReader reader(zRecordAddress(theFileNumber, offset));
        if (!reader.HasRecord())
            return false;
        do {
            const uint64_t start = reader.GetAddress().GetOffset();
            const zRecordHeader header = reader.GetHeader();
            if (start + zRecordHeader::kSize + header.GetDataLength() > length)
                return false;
            Index(reader, theCounts);
            // A length that passes the end of the file: nothing behind it can be found.
            if (start + header.GetSpan() > length)
                return false;
        } while (!reader.NextRecord().IsNull());
        offset = reader.GetBufferAddress().GetOffset() + reader.GetScanOffset();
    }
    return true;
}

} // namespace

zIndexRebuildCounts RebuildIndexFiles()
{
    DeleteDataFiles(GetExtension(zFileSpec::IndexFile));
    std::set<uint8_t> numbers;
    zFileIterator files(zFileSpec::RecordFile);
    while (files.Next())
        if (uint8_t number = files.GetFileNumber(); number != 0)
            numbers.insert(number);
    zIndexRebuildCounts counts;
    // Both index files exist afterwards, also when a series has no records.
    zCtreeIndex user(1);
    zCtreeIndex system(2);
    for (uint8_t number : numbers)
        if (!WalkFile(number, counts))
            ++counts.myDamaged;
    return counts;
}
