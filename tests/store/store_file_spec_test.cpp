#include "store/store_file_spec.h"

#include "store/file_iterator.h"
#include "store/file_manager.h"
#include "store/kestrin_file.h"
#include "store/record_address.h"
#include "tests/store/store_fixture.h"

#include <fstream>
#include <vector>

namespace {

using StoreFilesTest = StoreDirectoryTest;

// Odd numbers are user files and even ones their partners, so a pair's position is (number - 1) /
// 2. Position 0 has no suffix, 1 to 8 give '2' to '9', and 9 to 34 give 'a' to 'z': 19 is position
// 9, hence "udataa".
TEST_F(StoreFilesTest, FileNumbersNameTheirFiles)
{
    struct Case {
        uint8_t number;
        const char* record;
    };
    const Case cases[] = {{1, "udata.xxx"}, {2, "sdata.xxx"}, {3, "udata2.xxx"}, {4, "sdata2.xxx"},
                          {19, "udataa.xxx"}, {20, "sdataa.xxx"}, {69, "udataz.xxx"}, {70, "sdataz.xxx"}};
    for (const Case& c : cases) {
        // The cast prints a number; a uint8_t would be streamed as a character.
        SCOPED_TRACE(int(c.number));
        const zFileSpec spec(c.number, zFileSpec::RecordFile);
        EXPECT_EQ(spec.GetFullPath().View(), DataPath(c.record));
        EXPECT_EQ(FileNumberFromName(spec.GetFullPath().View()), c.number);
        std::string index = c.record;
        index.back() = 'y';
        EXPECT_EQ(zFileSpec(c.number, zFileSpec::IndexFile).GetFullPath().View(), DataPath(index));
        EXPECT_EQ(spec.IsUserFile(), (c.number & 1) != 0);
    }
    // 70 is the last number with a name, so the values just outside 1 to 70 must raise the error.
    EXPECT_EQ(CodeOf([] { zFileSpec(71, zFileSpec::RecordFile); }), 13164);
    EXPECT_EQ(CodeOf([] { zFileSpec(0, zFileSpec::RecordFile); }), 13164);
}

// Case and leading directories don't matter, and 0 means no store file. The suffix is a single
// character, and the first pair has none, so both "udata22" and "udata1" are refused.
TEST_F(StoreFilesTest, NamesThatAreNoStoreFilesGiveNoNumber)
{
    struct Case {
        const char* name;
        uint8_t number;
    };
    // Stray names must not reach a rebuild as store files.
    const Case cases[] = {{"UDATA.XXX", 1},     {"SDATA.XXY", 2},      {"UDATA2.XXX", 3}, {"SDATAB.XXX", 22},
                          {"/x/y/udata3.pod", 5}, {"udata_.xxx", 0},    {"sdata~1.xxy", 0}, {"udata1.xxx", 0},
                          {"udata22.xxx", 0},   {"xdata.xxx", 0},      {"udata.txt", 0},  {"udata", 0},
                          {"recover.ndx", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FileNumberFromName(c.name), c.number);
    }
}

TEST_F(StoreFilesTest, PartsChooseTheirFilesAndSeriesEnd)
{
    const zOID local = zOID::Local(4101, 200);
    const zOID localCatalog(0x1001, 0, 0, 0, 0, 7);
    const zOID service(4101, 0, 0, 0, 0, 9);
    EXPECT_EQ(FileNumberFor(local, 0, zFilePurpose::Index), 1);
    EXPECT_EQ(FileNumberFor(localCatalog, 1, zFilePurpose::Record), 1);
    EXPECT_EQ(FileNumberFor(local, 3, zFilePurpose::Record), 3);
    EXPECT_EQ(FileNumberFor(service, 2, zFilePurpose::Record), 2);
    EXPECT_EQ(FileNumberFor(service, 7, zFilePurpose::Record), 4);
    EXPECT_EQ(FileNumberFor(service, 7, zFilePurpose::Index), 2);
    // A series advances by 4, past both files of two pairs, so it keeps its user or service side
    // and its group of parts.
    EXPECT_EQ(NextFileNumber(1), 5);
    EXPECT_EQ(NextFileNumber(66), 70);
    EXPECT_EQ(NextFileNumber(67), 0);   // 71 would have no name
    // The file number sits in the top byte and the offset below it: 116 is 0x74.
    EXPECT_EQ(zRecordAddress(1, 116).GetValue(), 0x01000074u);
}

class cCountingFile : public zKestrinFile {
public:
    cCountingFile(uint8_t theNumber, std::vector<uint8_t>& theClosed) : zKestrinFile(theNumber), myClosed(theClosed) {}
    bool Open() override { return true; }
    bool Create() override { return true; }
    bool Close() override
    {
        myClosed.push_back(GetFileNumber());
        return true;
    }

private:
    // Refers to the test's vector, which must outlive every file that may still be closed.
    std::vector<uint8_t>& myClosed;
};

TEST_F(StoreFilesTest, AFullTableClosesTheLeastRecentlyUsedFile)
{
    std::vector<uint8_t> closed;
    zFileManager table;
    // The table owns the files once added, so these pointers are used only before the first
    // eviction.
    std::vector<zKestrinFile*> files;
    for (uint8_t n = 1; n <= 10; ++n) {
        auto file = std::make_unique<cCountingFile>(n, closed);
        files.push_back(file.get());
        EXPECT_EQ(table.Add(std::move(file)), n - 1);
    }
    // Files 1 and 2 never used (equal stamps 0): the lower slot goes first.
    for (size_t i = 2; i < files.size(); ++i)
        files[i]->Touch();
    EXPECT_EQ(table.Add(std::make_unique<cCountingFile>(11, closed)), 0);
    EXPECT_EQ(closed, std::vector<uint8_t>{1});
    EXPECT_EQ(table.Find(1), nullptr);
    EXPECT_NE(table.Find(11), nullptr);
    // File 11 took slot 0; the touch makes it newer than file 2, still at stamp 0, so slot 1 is
    // the next to go.
    table.Find(11)->Touch();
    EXPECT_EQ(table.Add(std::make_unique<cCountingFile>(12, closed)), 1);
    EXPECT_EQ(closed, (std::vector<uint8_t>{1, 2}));
    table.CloseAll();
    // Two evictions and the ten files still held make twelve closings, one per file.
    EXPECT_EQ(closed.size(), 12u);
}

TEST_F(StoreFilesTest, IteratorRunsAgainAfterItsEnd)
{
    zFileIterator all(zFileSpec::AnyFile);
    EXPECT_FALSE(all.Next());
    std::ofstream(DataPath("udata.xxx")) << "x";
    std::ofstream(DataPath("sdata2.xxy")) << "y";
    // The false result above also rewound the iterator, so the same object now finds both new
    // files.
    EXPECT_TRUE(all.Next());
    EXPECT_TRUE(all.Next());
    EXPECT_FALSE(all.Next());
    zFileIterator indexes(zFileSpec::IndexFile);
    ASSERT_TRUE(indexes.Next());
    EXPECT_EQ(indexes.GetFileNumber(), 4);
    EXPECT_EQ(indexes.GetPath().View(), DataPath("sdata2.xxy"));
    EXPECT_FALSE(indexes.Next());
    EXPECT_TRUE(indexes.Next());
}

} // namespace
