/*
 * Checks that a cached part stays locked exactly as long as a locker holds it. The fixture fills a
 * cache of its own with two objects, and the tests compare the lock counts with the lockers alive
 * at that point. Inner blocks end a locker early, so that the effect of its destructor shows in
 * the count.
 */
#include "items/item_locker.h"

#include "tests/fixtures/client/test_storable.h"

#include <gtest/gtest.h>

namespace {

class ItemLockerTest : public ::testing::Test {
protected:
    // Must stay the first member: members are initialized in this order, and the Add calls below
    // use the cache and both ids.
    ScopedObjectCache myCache;
    const zOID myFirst = zOID(1u, uint16_t(4101));
    const zOID mySecond = zOID(2u, uint16_t(4101));
    TestStorable* myFirstObject = myCache.Add(myFirst);
    TestStorable* mySecondObject = myCache.Add(mySecond);
};

TEST_F(ItemLockerTest, LocksThePartForItsLifetime)
{
    {
        zItemLocker locker(myFirst);
        EXPECT_EQ(locker.GetPtr(), myFirstObject);
        EXPECT_EQ(myFirst.GetLockCount(), 1u);
    }
    EXPECT_EQ(myFirst.GetLockCount(), 0u);
}

TEST_F(ItemLockerTest, ANullIdOrAnAbsentPartLeavesItEmptyAndMakesNoEntry)
{
    // Taken before the lockers, so an entry made by a failed lookup would show as a higher count.
    const uint32_t entries = myCache->GetObjectCount();
    zItemLocker onNull(kNullzOID);
    zItemLocker onAbsent(zOID(99u, uint16_t(4101)));
    zItemLocker onAbsentPart(myFirst, kSecondaryIndex);
    EXPECT_EQ(onNull.GetPtr(), nullptr);
    EXPECT_EQ(onAbsent.GetPtr(), nullptr);
    EXPECT_EQ(onAbsentPart.GetPtr(), nullptr);
    EXPECT_EQ(onAbsent.GetEntry(), nullptr);
    EXPECT_EQ(myCache->GetObjectCount(), entries);
}

TEST_F(ItemLockerTest, EachCopyHoldsALockOfItsOwn)
{
    zItemLocker first(myFirst);
    {
        zItemLocker copy(first);
        EXPECT_EQ(copy.GetPtr(), myFirstObject);
        EXPECT_EQ(myFirst.GetLockCount(), 2u);
    }
    EXPECT_EQ(myFirst.GetLockCount(), 1u);
    zItemLocker empty;
    zItemLocker copyOfEmpty(empty);
    EXPECT_EQ(copyOfEmpty.GetPtr(), nullptr);
}

TEST_F(ItemLockerTest, AssignmentAndRelockingReleaseThePreviousLock)
{
    zItemLocker locker(myFirst);
    zItemLocker other(mySecond);
    locker = other;
    EXPECT_EQ(myFirst.GetLockCount(), 0u);
    EXPECT_EQ(mySecond.GetLockCount(), 2u);
    locker.Lock(myFirst);
    EXPECT_EQ(myFirst.GetLockCount(), 1u);
    EXPECT_EQ(mySecond.GetLockCount(), 1u);
    // Self-assignment must neither drop the only lock nor add a second.
    locker = locker;
    EXPECT_EQ(myFirst.GetLockCount(), 1u);
    locker.Unlock();
    EXPECT_EQ(locker.GetPtr(), nullptr);
    EXPECT_EQ(myFirst.GetLockCount(), 0u);
}

TEST_F(ItemLockerTest, LockingStampsTheObjectWithTheCachesUsageNumber)
{
    { zItemLocker a(myFirst); }
    const uint16_t after = myCache->GetUsageNumber();
    { zItemLocker again(myFirst); }
    EXPECT_EQ(myCache->GetUsageNumber(), after);   // the same object twice in a row: stamped once
    for (int i = 0; i < 3; ++i) {
        zItemLocker b(mySecond);
        zItemLocker a(myFirst);
    }
    // Each pass locks mySecond, then myFirst, so no object is locked twice in a row and 3 passes
    // give 3 * 2 = 6 stamps. The cast wraps the sum as the 16-bit number itself wraps.
    EXPECT_EQ(myCache->GetUsageNumber(), uint16_t(after + 6));
    EXPECT_EQ(myFirstObject->GetUsageStamp(), myCache->GetUsageNumber());
}

TEST_F(ItemLockerTest, TakesAnEntryDirectly)
{
    zCacheEntry* entry = myCache->FindEntry(myFirst, kPrimaryIndex, false);
    zItemLocker locker(entry);
    EXPECT_EQ(locker.GetPtrAs<TestStorable>(), myFirstObject);
    EXPECT_EQ(entry->GetLockCount(), 1u);
}

} // namespace
