/*
 * Checks the object cache in front of the persistent store: when it lets objects go, what it
 * writes before that, and what it keeps. Objects enter through the store's calls and become
 * candidates for eviction once they are unlocked. Locking stamps them with a usage number that
 * tells old from recent. Locks, holders, a limit on the number of objects and a memory budget
 * decide what stays, and evicted objects must be readable again from their records. Some tests
 * change process-wide settings after opening the store.
 */
#include "store/object_cache.h"

#include "items/holder.h"
#include "platform/core/global_memory.h"
#include "store/db_init.h"
#include "store/persistent_store.h"
#include "tests/store/store_fixture.h"
#include "tests/store/object_store_fixture.h"

#include <memory>

namespace {

// Cache() fetches the table at each call, so it stays right when a test reopens the store and a
// new table may have taken the place of the old.
class CacheTest : public ObjectStoreTest {
protected:
    zHashTable& Cache() { return *zHashTable::GetTable(); }
    void PutUnwritten(const zOID& theID, uint16_t thePart = kPrimaryIndex)
    {
        // AddToStore hands the object back locked. Unlocking it at once leaves it unused in the
        // cache, where eviction may take it.
        zStorable::AddToStore(std::make_unique<TestStorable>(theID, thePart))->Unlock();
    }
};

TEST_F(CacheTest, LockingStampsWithTheUsageNumber)
{
    Open();
    Put(ServiceID(1), "a");
    Put(ServiceID(2), "b");
    // Two different objects have been stored by now, so the first lock below meets a cache that is
    // already in use.
    const uint16_t start = Cache().GetUsageNumber();
    { zItemLocker a(ServiceID(1)); }
    const uint16_t once = Cache().GetUsageNumber();
    { zItemLocker a(ServiceID(1)); }
    EXPECT_EQ(Cache().GetUsageNumber(), once);   // the same object twice: stamped once
    { zItemLocker b(ServiceID(2)); }
    { zItemLocker a(ServiceID(1)); }
    // The cast makes the expected number wrap as the 16-bit counter does: after 65535, two more
    // stamps give 1.
    EXPECT_EQ(Cache().GetUsageNumber(), uint16_t(once + 2));   // alternately: every lock
    EXPECT_NE(start, Cache().GetUsageNumber());
}

TEST_F(CacheTest, EvictPercent100WritesAndLetsGoOfWhatNobodyLocks)
{
    Open();
    PutUnwritten(ServiceID(1));
    PutUnwritten(ServiceID(2));
    zHolder held(ServiceID(3));   // a placeholder that a holder keeps
    zItemLocker locked;
    PutUnwritten(ServiceID(4));
    // Object 4 stays locked through the eviction, because the locker was declared outside and
    // lives to the end of the test.
    locked.Lock(ServiceID(4));
    zHolder referenced(ServiceID(2));
    // The holder refers to object 2 without locking it. Marking it changed makes sure that
    // eviction has something to write before it unloads the object.
    static_cast<TestStorable*>(Cache().FindCached(ServiceID(2), 0)->GetObject())->SetStateFlags(zStorable::kMarkChanged, true);
    Cache().EvictPercent(100);
    EXPECT_EQ(Cache().FindCached(ServiceID(1), 0), nullptr);     // written and gone
    ASSERT_NE(Cache().FindCached(ServiceID(2), 0), nullptr);     // referenced: written and unloaded
    EXPECT_FALSE(Cache().FindCached(ServiceID(2), 0)->IsResident());
    EXPECT_TRUE(Cache().FindCached(ServiceID(4), 0)->IsResident());   // locked
    EXPECT_NE(Cache().FindCached(ServiceID(3), 0), nullptr);
    zPersistentStore& disk = zObjectStore::Get()->GetPersistentStore();
    // Both records must exist: object 1 is reachable through nothing else now, and object 2 has
    // kept its entry but not its content.
    EXPECT_FALSE(disk.FindRecordAddress(ServiceID(1), 0).IsNull());
    EXPECT_FALSE(disk.FindRecordAddress(ServiceID(2), 0).IsNull());
    EXPECT_TRUE(ServiceID(1).IsInStore(0));
    { zItemLocker back(ServiceID(2)); EXPECT_TRUE(back); }   // read again from its record
}

TEST_F(CacheTest, InsertionsPastTheLimitEvictAndNothingIsLost)
{
    Open();
    for (uint32_t n = 1; n <= 2000; ++n)
        PutUnwritten(ServiceID(n));
    // Of 2000 objects added, no more than 600 entries may remain, so most must have been evicted
    // during the insertions.
    EXPECT_LE(Cache().GetObjectCount(), 600u);
    // Samples every 97th object from 1 to 1941. PutUnwritten sets no title, so an object read back
    // correctly has an empty one.
    for (uint32_t n = 1; n <= 2000; n += 97)
        EXPECT_EQ(TitleOf(ServiceID(n)), "");
}

TEST_F(CacheTest, AWriteBackThatFailsWhileRoomIsMadeTakesTheNewEntryWithIt)
{
    Open();
    // The limit is set to the present count, so further insertions have to make room first.
    zObjectStoreSettings::Get().myMaximumObjectsHashed = int32_t(Cache().GetObjectCount());
    // An old, unreferenced object whose record cannot be written: longer than any linearizer.
    auto oversized = std::make_unique<TestStorable>(ServiceID(1));
    oversized->myTitle = std::string(40000, 'x');
    zStorable::AddToStore(std::move(oversized))->Unlock();
    for (uint32_t n = 0; n < 20; ++n) {
        // Locking the same object again would not advance the usage number. Switching between two
        // objects does so each time, which makes object 1 old enough to be chosen.
        zItemLocker young(n % 2 ? kGlobalDatazOID : kRemoveListzOID);   // alternating: the clock moves on
    }
    // Objects alive outside the cache's entries (the translator's): no more after the failure.
    const uint32_t outside = zStorable::GetLiveCount() - Cache().GetResidentCount();
    // Making room picks object 1, its write fails, and the error reaches the caller. Object 2 must
    // then be neither stored nor leaked, which the count of live objects outside the cache shows.
    EXPECT_ANY_THROW(PutUnwritten(ServiceID(2)));
    EXPECT_EQ(zStorable::GetLiveCount() - Cache().GetResidentCount(), outside);
    EXPECT_TRUE(ServiceID(1).IsInStore(kPrimaryIndex));   // what could not be written stays cached
    EXPECT_FALSE(ServiceID(2).IsInStore(kPrimaryIndex));
    // Takes the unwritable object out, so it is not left in the cache at the end of the test.
    zHashTable::GetTable()->DeletePart(ServiceID(1), kPrimaryIndex);
}

TEST_F(CacheTest, NoEvictionAtAllWhileTheLowMemoryThresholdIsZero)
{
    Open();
    zObjectStoreSettings::Get().myThresholdAtLowMemory = 0;
    const uint32_t before = Cache().GetObjectCount();
    for (uint32_t n = 1; n <= 700; ++n)
        PutUnwritten(ServiceID(n));
    // 700 exceeds the 600 entries that the limit allowed in the earlier test, and yet every object
    // stays.
    EXPECT_EQ(Cache().GetObjectCount(), before + 700);
}

TEST_F(CacheTest, ANewObjectForAPartThatExistsIsRefused)
{
    Open();
    Put(ServiceID(1), "there");
    Cache().EvictPercent(100);   // stored only
    // The object is no longer in memory, so the refusal must come from finding its stored record.
    // The title read afterwards shows that the record was not overwritten.
    EXPECT_EQ(CodeOf([&] { PutUnwritten(ServiceID(1)); }), 13164);
    EXPECT_EQ(TitleOf(ServiceID(1)), "there");
}

TEST_F(CacheTest, AReceivedSecondaryDoesNotReplaceTheOneHere)
{
    Open();
    Put(ServiceID(1), "here", kSecondaryIndex);
    auto received = std::make_unique<TestStorable>(ServiceID(1), kSecondaryIndex);
    received->myTitle = "received";
    // The result 1 says that a part was already here and the received one was dropped; 0 below
    // says that it was taken.
    EXPECT_EQ(Cache().AddReceivedObject(std::move(received)), 1);
    EXPECT_EQ(TitleOf(ServiceID(1), kSecondaryIndex), "here");
    auto fresh = std::make_unique<TestStorable>(ServiceID(2), kSecondaryIndex);
    fresh->myTitle = "new";
    EXPECT_EQ(Cache().AddReceivedObject(std::move(fresh)), 0);
    EXPECT_EQ(TitleOf(ServiceID(2), kSecondaryIndex), "new");
}

TEST_F(CacheTest, DeletePartRemovesKeyAndRecord)
{
    Open();
    Put(ServiceID(1), "x");
    Cache().DeletePart(ServiceID(1), 0);
    EXPECT_FALSE(ServiceID(1).IsInStore(0));
    // Opening the store again shows that the deletion reached the stored data and not just the
    // cache.
    Reopen();
    EXPECT_FALSE(ServiceID(1).IsInStore(0));
}

TEST_F(CacheTest, WriteThroughVisitsBucketsAndWritesOneAtATime)
{
    Open();
    zObjectStore::Get()->Pause();
    zObjectStore::Get()->Resume();
    PutUnwritten(ServiceID(1));
    PutUnwritten(ServiceID(2));
    uint32_t bucket = 0;
    uint32_t written = 0;
    // One step writes at most a little and may find nothing to write, so steps are repeated until
    // both objects are out. The bound of 200 keeps a failure from looping forever.
    for (int step = 0; step < 200 && written < 2; ++step)
        written += Cache().WriteThroughStep(bucket);
    EXPECT_EQ(written, 2u);
    EXPECT_FALSE(Cache().IsChanged(ServiceID(1), 0));
    EXPECT_FALSE(zObjectStore::Get()->GetPersistentStore().FindRecordAddress(ServiceID(2), 0).IsNull());
}

} // namespace

namespace {

TEST_F(CacheTest, AnExhaustedMemoryBudgetEvictsTheCache)
{
    Open();
    for (uint32_t n = 1; n <= 300; ++n)
        Put(ServiceID(n), "resident");
    const uint32_t resident = Cache().GetResidentCount();
    cGlobalMemory& memory = cGlobalMemory::Get();
    const uint64_t budget = memory.GetBudget();
    // Leaves 64 bytes of headroom, so the objects stored next exhaust the budget.
    memory.SetBudget(memory.GetAccountedBytes() + 64);
    for (uint32_t n = 301; n <= 320; ++n)
        Put(ServiceID(n), "more");
    // The budget belongs to a process-wide object, so it is restored before the checks and for the
    // tests that follow.
    memory.SetBudget(budget);
    // Twenty objects were added, yet fewer are resident than before: the cache gave up more than
    // it took in.
    EXPECT_LT(Cache().GetResidentCount(), resident);
    // Samples from 1 to 320 in steps of 29, so both the early objects and the last one added under
    // pressure are read back.
    for (uint32_t n = 1; n <= 320; n += 29)
        EXPECT_TRUE(TitleOf(ServiceID(n)));
}

TEST_F(CacheTest, DatabaseStartUpOpensPausesAndDestroysTheStore)
{
    {
        // Stop merely pauses the store. It is destroyed when this object goes out of scope, which
        // is why the final check stands outside the block.
        zDBInit init;
        init.Start();
        ASSERT_NE(zObjectStore::Get(), nullptr);
        init.Start();   // opened already: nothing more
        init.Stop();
        EXPECT_TRUE(zObjectStore::Get()->IsPaused());
    }
    EXPECT_EQ(zObjectStore::Get(), nullptr);
}

} // namespace
