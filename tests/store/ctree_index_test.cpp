/*
 * Checks the index wrapper over a real index file in a test directory: the byte layout of a key,
 * the calls that find, write, replace and remove one, the walk over all keys, and the error code
 * 13165 that failures end in.
 */
#include "store/ctree_index.h"

#include "store/ctree_file.h"
#include "tests/store/store_fixture.h"

#include <filesystem>
#include <set>

namespace {

using IndexWrapperTest = StoreDirectoryTest;

TEST_F(IndexWrapperTest, KeyIsTheIdThenThePart)
{
    const zOID id = zOID::FromHalves(0x04030201, 0x08070605);
    // Each half of the id is laid down low byte first, so 0x04030201 gives 1, 2, 3, 4; the part 1
    // follows as 1, 0.
    const cIndexFile::Key expected{1, 2, 3, 4, 5, 6, 7, 8, 1, 0};
    EXPECT_EQ(zIndexTab(id, 1).GetKey(), expected);
    EXPECT_EQ(zIndexTab(expected).GetzOID(), id);
    EXPECT_EQ(zIndexTab(expected).GetPart(), 1);
}

TEST_F(IndexWrapperTest, FindWriteRemoveAndTheirErrors)
{
    const zOID id(4101, 0, 0, 0, 0, 5);
    zCtreeIndex index(2);
    EXPECT_TRUE(std::filesystem::exists(DataPath("sdata.xxy")));   // made on first use
    EXPECT_TRUE(index.Find(id, 0).IsNull());
    EXPECT_TRUE(index.Remove(id, 0).IsNull());
    index.Write(zRecordAddress(2, 116), 0, id);
    EXPECT_EQ(index.Find(id, 0), zRecordAddress(2, 116));
    EXPECT_EQ(CodeOf([&] { index.Write(zRecordAddress(2, 200), 0, id); }), 13165);
    // Getting offset 116 back also shows that the refused write of 200 left the entry untouched.
    EXPECT_EQ(index.Replace(zRecordAddress(2, 300), 0, id), zRecordAddress(2, 116));
    EXPECT_EQ(index.Remove(id, 0), zRecordAddress(2, 300));
    EXPECT_TRUE(index.Find(id, 0).IsNull());
}

TEST_F(IndexWrapperTest, WalkMeetsEveryKeyOnce)
{
    zKeyIterator empty(1);
    EXPECT_FALSE(empty.Next());
    EXPECT_TRUE(empty.GetzOID().IsNull());
    zCtreeIndex index(1);
    std::set<uint32_t> written;
    for (uint32_t n = 1; n <= 50; ++n) {
        // The offsets 117 to 166 are all different, so an offset alone tells which key was met,
        // whatever its part.
        index.Write(zRecordAddress(1, 116 + n), uint16_t(n % 3), zOID::Local(4101, n * 37));
        written.insert(116 + n);
    }
    zKeyIterator keys(1);
    std::set<uint32_t> seen;
    while (keys.Next())
        EXPECT_TRUE(seen.insert(keys.GetAddress().GetOffset()).second);
    EXPECT_EQ(seen, written);
    // Local numbers written are multiples of 37, so 3 names no key to step on from.
    zOID absent = zOID::Local(4101, 3);
    uint16_t part = 0;
    EXPECT_EQ(CodeOf([&] { index.ToNext(absent, part); }), 13165);
}

TEST_F(IndexWrapperTest, ADamagedIndexFileIsTheIndexError)
{
    { zCtreeIndex index(1); index.Write(zRecordAddress(1, 116), 0, zOID::Local(4101, 1)); }
    // The file is cut while the library is stopped, so the next zCtreeIndex must open it in its
    // shortened state.
    StopIndexLibrary();
    std::filesystem::resize_file(DataPath("udata.xxy"), 100);
    StartIndexLibrary();
    EXPECT_EQ(CodeOf([] { zCtreeIndex index(1); }), 13165);
}

} // namespace
