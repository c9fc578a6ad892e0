/*
 * Exercises holders, which keep a cache entry in use for an ID without locking its object. Holding
 * an ID whose item is absent creates a placeholder entry. That entry becomes the real object if
 * one is added under the ID, or disappears with its last holder if none arrives. The tests follow
 * this through the reference, lock and object counts.
 */
#include "items/holder.h"

#include "items/selector_object.h"
#include "tests/fixtures/client/test_storable.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class HolderTest : public ::testing::Test {
protected:
    // Every test gets its own cache, which is why the object counts can be checked as exact
    // numbers.
    ScopedObjectCache myCache;
    const zOID myID = zOID(5u, uint16_t(4101));
};

TEST_F(HolderTest, AHolderOfAnAbsentItemWaitsOnAPlaceholderUntilTheItemArrives)
{
    zItemHolder holder(myID);
    EXPECT_TRUE(holder.IsNull());
    EXPECT_EQ(holder.GetzOID(), myID);
    EXPECT_EQ(holder.GetPart(), kPrimaryIndex);
    // The placeholder counts as an object in the cache even though the ID isn't available yet.
    EXPECT_EQ(myCache->GetObjectCount(), 1u);
    EXPECT_FALSE(myID.IsAvailable());

    myCache.Add(myID);
    EXPECT_FALSE(holder.IsNull());
    EXPECT_TRUE(myID.IsAvailable());
    // Still one entry: the object took over the placeholder's, so the existing holder sees it
    // without being set again.
    EXPECT_EQ(myCache->GetObjectCount(), 1u);
}

TEST_F(HolderTest, ReleasingTheLastHolderOfAPlaceholderRemovesIt)
{
    zHolder first(myID);
    {
        zHolder second(first);
        EXPECT_EQ(myID.GetReferenceCount(), 2u);
    }
    EXPECT_EQ(myCache->GetObjectCount(), 1u);
    first.Release();
    EXPECT_TRUE(first.IsNull());
    EXPECT_EQ(first.GetzOID(), kNullzOID);
    EXPECT_EQ(myCache->GetObjectCount(), 0u);
}

TEST_F(HolderTest, AssignmentMovesTheReference)
{
    zHolder holder(myID);
    zHolder other(zOID(6u, uint16_t(4101)));
    holder = other;
    EXPECT_EQ(myCache->GetObjectCount(), 1u);   // the first placeholder went with its last holder
    EXPECT_EQ(holder.GetzOID(), zOID(6u, uint16_t(4101)));
    // Self-assignment must not lose the reference: holder and other still make 2.
    holder = holder;
    EXPECT_EQ(zOID(6u, uint16_t(4101)).GetReferenceCount(), 2u);
}

TEST_F(HolderTest, AHolderKeepsAResidentObjectsEntryWithoutLockingIt)
{
    myCache.Add(myID);
    zFolderHolder holder(myID);
    EXPECT_FALSE(holder.IsNull());
    EXPECT_EQ(myID.GetLockCount(), 0u);
    EXPECT_EQ(myID.GetReferenceCount(), 1u);
    EXPECT_TRUE(myID.IsInUse());
    holder.Release();
    EXPECT_EQ(myCache->GetObjectCount(), 1u);   // a real object stays
}

TEST_F(HolderTest, HoldersOfTheSameObjectAreEqualAndNothingElseIs)
{
    zHolder a(myID);
    zItemHolder b(myID);
    zHolder c(zOID(7u, uint16_t(4101)));
    zSelectorObject other(5);
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_FALSE(a.IsEqual(c));
    EXPECT_FALSE(a.IsEqual(other));
    EXPECT_EQ(a.Hash(), 0u);
}

// The reference count used to live in six bits of the entry's state, so a 64th holder spilled
// into the placeholder bits.
TEST_F(HolderTest, ManyHoldersNeverSpillIntoTheEntryState)
{
    std::vector<zHolder> holders;
    holders.reserve(300);
    // 300 is more than either six bits (63) or eight bits (255) can count.
    for (int i = 0; i < 300; ++i)
        holders.emplace_back(myID);
    EXPECT_EQ(myID.GetReferenceCount(), 300u);
    EXPECT_TRUE(holders.front().IsNull());
    myCache.Add(myID);
    EXPECT_FALSE(holders.back().IsNull());
    holders.clear();
    EXPECT_EQ(myCache->GetObjectCount(), 1u);
}

} // namespace
