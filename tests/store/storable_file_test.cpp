/*
 * Exercises the numbered record files on real files in a test directory: appending, checking,
 * freeing, reopening and compacting records, and then the plain data file. Records start after a
 * 116-byte file header, and each takes a 6-byte record header plus its slot, so the offsets
 * expected below are running sums of 6 + slot. The file object writes and frees records, while the
 * reader loads a stretch of the file from an address and walks or compacts what it loaded. Limits
 * and buffer sizes come from the shared store settings, which the tests set before the step that
 * depends on them. Failures surface as code 13164, except a full file, which is an ordinary return
 * value.
 */
#include "store/storable_file.h"

#include "store/data_file.h"
#include "store/storable_reader.h"
#include "store/store_file_spec.h"
#include "tests/store/store_fixture.h"

#include <filesystem>
#include <fstream>
#include <vector>

namespace {

class RecordFileTest : public StoreDirectoryTest {
protected:
    // Values count up from theFirst and wrap after 255, so a shifted copy does not compare equal.
    std::vector<uint8_t> Data(uint32_t theCount, uint8_t theFirst = 1)
    {
        std::vector<uint8_t> bytes(theCount);
        for (uint32_t i = 0; i < theCount; ++i)
            bytes[i] = uint8_t(theFirst + i);
        return bytes;
    }
    // Reads raw bytes at an offset without applying the record check, so headers and damaged
    // records can be seen too.
    std::vector<uint8_t> Bytes(zStorableFile& theFile, uint32_t theOffset, uint32_t theCount)
    {
        std::vector<uint8_t> bytes(theCount);
        theFile.ReadAt(theOffset, bytes.data(), theCount);
        return bytes;
    }
    uintmax_t SizeOf(const char* theName) { return std::filesystem::file_size(DataPath(theName)); }
};

// Every slot below holds its data and the 12-byte check after it.
TEST_F(RecordFileTest, ANewFileIsItsHeaderAndRecordsFollowIt)
{
    zStorableFile& file = zStorableFile::Get(1);
    EXPECT_EQ(file.GetLength(), 116u);
    // The getters answer 116, the place of the first record, although the stored positions are 0.
    EXPECT_EQ(file.GetCompactionRead(), 116u);
    EXPECT_EQ(file.GetCompactionWrite(), 116u);
    // On disk the compaction positions and every reserved byte are 0; the in-use mark is the one
    // reserved field set while the file is open.
    const auto header = Bytes(file, 0, 116);
    EXPECT_EQ(std::vector<uint8_t>(header.begin(), header.begin() + 16), std::vector<uint8_t>(16, 0));
    // Bytes 16 to 19, the in-use mark, are left out of both comparisons: 116 - 20 = 96.
    EXPECT_EQ(std::vector<uint8_t>(header.begin() + 20, header.end()), std::vector<uint8_t>(96, 0));
    const auto data = Data(10);
    // The header takes used bytes, slot and part. The slot of 22 is 10 of data and 12 of check,
    // and the next record starts at 116 + 6 + 22 = 144.
    EXPECT_EQ(file.Append(data.data(), zRecordHeader(10, 22, 1)), 116u);
    EXPECT_EQ(file.GetLength(), 144u);
    // Used, slot and part are stored in that order, two bytes each, low byte first.
    EXPECT_EQ(Bytes(file, 116, 6), (std::vector<uint8_t>{10, 0, 22, 0, 1, 0}));
    EXPECT_EQ(Bytes(file, 122, 10), data);
    EXPECT_EQ(file.Append(data.data(), zRecordHeader(4, 16, 0)), 144u);
    // A slot without room for the check is refused.
    EXPECT_EQ(CodeOf([&] { file.Append(data.data(), zRecordHeader(10, 21, 0)); }), 13164);
}

TEST_F(RecordFileTest, ARecordWhoseBytesChangedFailsItsCheck)
{
    zStorableFile& file = zStorableFile::Get(1);
    const auto data = Data(40);
    const uint32_t first = file.Append(data.data(), zRecordHeader(40, 52, 0));
    const uint32_t second = file.Append(data.data(), zRecordHeader(40, 52, 0));
    std::vector<uint8_t> bytes;
    uint64_t one = 0, two = 0;
    ASSERT_TRUE(file.ReadRecord(first, bytes, &one));
    ASSERT_TRUE(file.ReadRecord(second, bytes, &two));
    EXPECT_GT(two, one);   // each write has its own, rising sequence number
    struct Change { const char* name; uint32_t at; };
    // Offsets are from the start of the record: 6 of header, 40 of data, then the check, with the
    // sequence number ahead of the checksum.
    const Change changes[] = {{"a data byte", 6 + 17}, {"the part number", 4}, {"the sequence number", 6 + 40 + 3},
                              {"the checksum", 6 + 40 + 9}};
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        uint8_t byte = Bytes(file, second + c.at, 1)[0];
        // Flipping the same bit twice restores the byte. The good read at the end of each round
        // shows that this one change caused the failure.
        byte ^= 0x40;
        file.WriteAt(second + c.at, &byte, 1);
        EXPECT_FALSE(file.ReadRecord(second, bytes));
        byte ^= 0x40;
        file.WriteAt(second + c.at, &byte, 1);
        EXPECT_TRUE(file.ReadRecord(second, bytes));
    }
    // The slot is not covered: the compaction changes it.
    const uint8_t slot[2] = {60, 0};
    file.WriteAt(second + 2, slot, 2);
    EXPECT_TRUE(file.ReadRecord(second, bytes));
}

TEST_F(RecordFileTest, FreeingCountsWasteAndAsksForCompactionPastBothThresholds)
{
    std::vector<uint8_t> asked;
    // The callback is shared by all record files and refers to a local vector, so it has to be
    // removed before the test returns.
    zStorableFile::SetCompactionRequest([&](uint8_t n) { asked.push_back(n); });
    zObjectStoreSettings::Get().myEmptySpaceThreshold = 1;   // KiB
    zStorableFile& file = zStorableFile::Get(2);
    const auto data = Data(100);
    std::vector<uint32_t> offsets;
    for (int i = 0; i < 12; ++i)
        offsets.push_back(file.Append(data.data(), zRecordHeader(100, 112, 0)));
    file.FreeRecord(offsets[0]);
    EXPECT_EQ(file.ReadRecordHeader(offsets[0]).myUsed, 0);
    // Waste counts the slot alone, without the 6-byte record header.
    EXPECT_EQ(file.GetWastedBytes(), 112u);
    for (int i = 1; i < 9; ++i)
        file.FreeRecord(offsets[i]);
    EXPECT_TRUE(asked.empty());   // 1008 bytes: not above 1 KiB
    // Ten slots of 112 make 1120, above 1024. The file is 116 + 12 * 118 = 1532 bytes long, which
    // gives the 73 %.
    file.FreeRecord(offsets[9]);
    EXPECT_EQ(asked, std::vector<uint8_t>{2});   // 1120 bytes, 73 % of the file
    zStorableFile::SetCompactionRequest(nullptr);
}

TEST_F(RecordFileTest, AFullFileAnswersFullAndStaysAsItWas)
{
    zObjectStoreSettings::Get().myMaxFileSizeBytes = 200;
    zStorableFile& file = zStorableFile::Get(1);
    const auto data = Data(40);
    EXPECT_EQ(file.Append(data.data(), zRecordHeader(40, 52, 0)), 116u);   // ends at 174
    // Ending exactly on the limit is allowed: 174 + 6 + 20 = 200.
    EXPECT_EQ(file.Append(data.data(), zRecordHeader(8, 20, 0)), 174u);    // ends at 200
    // kFull comes back in place of an offset, so a caller has to compare before using the result.
    EXPECT_EQ(file.Append(data.data(), zRecordHeader(1, 13, 0)), zStorableFile::kFull);
    EXPECT_EQ(file.GetLength(), 200u);
}

TEST_F(RecordFileTest, HeaderSurvivesCloseAndReopen)
{
    zStorableFile& file = zStorableFile::Get(3);
    const auto data = Data(10);
    // A freed record leaves its slot of 30 as waste, the value expected after reopening.
    file.FreeRecord(file.Append(data.data(), zRecordHeader(10, 30, 3)));
    file.SetCompactionPositions(200, 150);
    // Closing clears the in-use mark, so it must come before the file is read from outside. The
    // earlier reference is not used again after this.
    zFileManager::GetRecordFiles().CloseAll();
    {
        // File number 3 is named udata2.xxx and number 1 udata.xxx, so the digit runs one behind.
        std::ifstream closed(DataPath("udata2.xxx"), std::ios::binary);
        std::vector<char> header(116);
        closed.read(header.data(), 116);
        EXPECT_EQ(std::vector<char>(header.begin() + 16, header.begin() + 20), std::vector<char>(4, 0));   // not in use
    }
    // Getting the file again opens it anew, so these values come from the header on disk.
    zStorableFile& again = zStorableFile::Get(3);
    EXPECT_EQ(again.GetWastedBytes(), 30u);
    EXPECT_EQ(again.GetCompactionRead(), 200u);
    EXPECT_EQ(again.GetCompactionWrite(), 150u);
}

TEST_F(RecordFileTest, ReaderHoldsCompleteRecordsOnly)
{
    // Two records of 38 bytes fill 76 of the 90. The third needs 218, so it does not count as
    // read, and the scan stops at 76.
    zObjectStoreSettings::Get().myReadBufferSize = 90;
    zStorableFile& file = zStorableFile::Get(1);
    const auto big = Data(200);
    file.Append(big.data(), zRecordHeader(20, 32, 0));     // 116..154
    file.Append(big.data(), zRecordHeader(20, 32, 0));     // 154..192
    file.Append(big.data(), zRecordHeader(200, 212, 0));   // 192..410, larger than one read
    zStorableReader reader(zRecordAddress(1, 116));
    ASSERT_TRUE(reader.HasRecord());
    EXPECT_EQ(reader.NextRecord(), zRecordAddress(1, 154));
    EXPECT_TRUE(reader.NextRecord().IsNull());   // the third is not whole in 90 bytes
    EXPECT_EQ(reader.GetScanOffset(), 76u);
    zStorableReader third(zRecordAddress(1, 192));
    // When the first record is itself larger than the buffer setting, the reader still delivers it
    // whole: 218 bytes against 90.
    ASSERT_TRUE(third.HasRecord());
    EXPECT_EQ(third.GetHeader().myUsed, 200);
    EXPECT_EQ(std::vector<uint8_t>(third.GetData(), third.GetData() + 200), big);
    EXPECT_TRUE(third.IsAtEnd());

    // A last record cut short (while the file was closed) gives no record.
    zFileManager::GetRecordFiles().CloseAll();
    // The record header stays and promises 200 bytes, but only 100 follow it.
    std::filesystem::resize_file(DataPath("udata.xxx"), 192 + 6 + 100);
    zStorableReader cut(zRecordAddress(1, 192));
    EXPECT_FALSE(cut.HasRecord());
}

TEST_F(RecordFileTest, CompactionSlidesLiveRecordsTogether)
{
    zStorableFile& file = zStorableFile::Get(1);
    const auto data = Data(20);
    file.Append(data.data(), zRecordHeader(10, 22, 0));                    // 116..144
    file.FreeRecord(file.Append(data.data(), zRecordHeader(20, 32, 0)));   // 144..182
    file.Append(data.data(), zRecordHeader(4, 16, 1));                     // 182..204, 88 bytes in all
    file.Append(data.data(), zRecordHeader(8, 20, 2));                     // 204..230: not read below
    zObjectStoreSettings::Get().myReadBufferSize = 88;
    zStorableReader reader(zRecordAddress(1, 116));
    // The gain is the freed record with its header: 6 + 32 = 38.
    EXPECT_EQ(reader.CompactBuffer(), 38u);
    zStorableReader again(zRecordAddress(1, 116));
    zRecordAddress write(1, 116);
    // The result is where reading goes on, 204. The write address moves past the kept records: 116
    // + 28 + 22 = 166.
    EXPECT_EQ(again.CompactAndWrite(write), zRecordAddress(1, 204));
    EXPECT_EQ(write, zRecordAddress(1, 166));
    EXPECT_EQ(file.ReadRecordHeader(116).mySlot, 22);
    EXPECT_EQ(file.ReadRecordHeader(144).myPart, 1);
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(file.ReadRecord(144, bytes));   // moved with its check
    // The hole from 166 to 204 becomes a free block of 6 + 32 bytes, so a walk from record to
    // record still lands on 204.
    const zRecordHeader free = file.ReadRecordHeader(166);
    EXPECT_TRUE(free.IsFreeBlock());
    EXPECT_EQ(free.GetFreeLength(), 32u);
    EXPECT_EQ(file.ReadRecordHeader(204).myUsed, 8);   // the record after is untouched
    // The moved records can be walked in the reader.
    again.Rewind();
    EXPECT_EQ(again.GetAddress(), zRecordAddress(1, 116));
    EXPECT_EQ(again.NextRecord(), zRecordAddress(1, 144));
}

TEST_F(RecordFileTest, CompactionStopsAtALengthThatPassesTheEndOfTheFile)
{
    zStorableFile& file = zStorableFile::Get(1);
    const auto data = Data(20);
    file.Append(data.data(), zRecordHeader(10, 22, 0));
    file.Append(data.data(), zRecordHeader(10, 22, 0));
    const uint8_t damaged[6] = {0xF0, 0xFF, 0x00, 0x00, 0xFF, 0xFF};   // free block of 65520 bytes
    // 144 is the second record's header. A block of 65520 bytes from there ends far beyond the
    // file's 172 bytes, so following it would lose the place of the next record.
    file.WriteAt(144, damaged, 6);
    const uint32_t length = file.GetLength();
    zStorableReader reader(zRecordAddress(1, 116));
    zRecordAddress write(1, 116);
    EXPECT_EQ(CodeOf([&] { reader.CompactAndWrite(write); }), 13164);
    EXPECT_EQ(file.GetLength(), length);   // nothing cut
}

TEST_F(RecordFileTest, AWriteThatFailsIsTheStoresErrorAndLeavesTheFile)
{
    zStorableFile& file = zStorableFile::Get(1);
    const auto data = Data(200);
    file.Append(data.data(), zRecordHeader(50, 62, 0));
    const uint32_t length = file.GetLength();
    {
        // The append needs 6 + 112 = 118 bytes and only 20 more fit, so the write stops part way.
        // The limit ends with the block.
        cFileSizeLimit limit(length + 20);
        EXPECT_EQ(CodeOf([&] { file.Append(data.data(), zRecordHeader(100, 112, 0)); }), 13164);
    }
    EXPECT_EQ(file.GetLength(), length);   // the part that was written is cut off again
    zStorableReader reader(zRecordAddress(1, 116));
    ASSERT_TRUE(reader.HasRecord());
    EXPECT_EQ(std::vector<uint8_t>(reader.GetData(), reader.GetData() + 50), std::vector<uint8_t>(data.begin(), data.begin() + 50));
    EXPECT_EQ(CodeOf([&] { file.ReadRecordHeader(length + 500); }), 13164);   // a short read
}

TEST_F(RecordFileTest, DataFileOpensForEachAccessAndKeepsItsPosition)
{
    zDataFile file{cFileSpec(DataPath("u1.pod"))};
    // Open creates the file but keeps no handle, so IsOpen is false while length and position
    // still work.
    file.Open(cFile::CreateReadWrite);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.GetLength(), 0u);
    uint32_t count = 6;
    file.Write("abcdef", count);
    EXPECT_EQ(file.GetPosition(), 6u);
    file.Seek(2);
    char buffer[10] = {};
    // The count goes in as bytes wanted and comes out as bytes read: from position 2 of 6, asking
    // for 10 gives 4.
    count = 10;
    file.Read(buffer, count);
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(std::string(buffer, 4), "cdef");
    EXPECT_EQ(file.GetPosition(), 6u);
    {
        // Six bytes from position 6 would end at 12, past the limit of 8. The failed write must
        // not move the position.
        cFileSizeLimit limit(8);
        count = 6;
        EXPECT_EQ(CodeOf([&] { file.Write("ghijkl", count); }), 13164);
    }
    EXPECT_EQ(file.GetPosition(), 6u);
    zDataFile missing{cFileSpec(DataPath("none.pod"))};
    // ReadWrite, unlike CreateReadWrite, does not make a file that is absent.
    EXPECT_EQ(CodeOf([&] { missing.Open(cFile::ReadWrite); }), 13164);
}

} // namespace
