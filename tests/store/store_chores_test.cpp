/*
 * Steps a store's background chores and checks what they leave in the cache, the record files and
 * the log. A test either makes a chore itself and steps it by hand, where single answers matter,
 * or lets the driver run the scheduled ones until they go idle. The chores act on shared state,
 * such as the memory budget, the settings and the cache table, so the fixture puts the budget back
 * at the end. Removal and compaction get their work through a deletion list kept in the store.
 * Several compaction tests reopen the store to see that index and records still agree.
 */
#include "store/compact_chore.h"
#include "store/remove_chore.h"
#include "store/store_chores.h"
#include "store/store_tuner.h"
#include "store/write_through_chore.h"

#include "platform/core/global_memory.h"
#include "platform/frame/frame_log.h"
#include "store/persistent_store.h"
#include "store/storable_file.h"
#include "store/store_file_spec.h"
#include "store/to_be_deleted_list.h"
#include "tests/fixtures/frame/chore_driver.h"
#include "tests/store/object_store_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

class StoreChoresTest : public ObjectStoreTest {
protected:
    void SetUp() override
    {
        ObjectStoreTest::SetUp();
        myBudget = cGlobalMemory::Get().GetBudget();
        InstallStoreChores();
    }
    // Chores are stopped first, so that none can step while the base fixture takes the store down.
    // The budget is shared by the whole process: without the last line the next test would start
    // with the few bytes this one left.
    void TearDown() override
    {
        GetChoreScheduler().StopAll();
        ObjectStoreTest::TearDown();
        RemoveStoreChores();
        cGlobalMemory::Get().SetBudget(myBudget);
    }

    // Counts are totals for the test so far, since nothing here clears the notices. After a second
    // warning a check therefore expects 2, not 1.
    size_t CountNotices(uint16_t theCode) const
    {
        return size_t(std::count_if(myNotices.GetRecords().begin(), myNotices.GetRecords().end(),
                                    [&](const auto& r) { return r.myNumber == theCode; }));
    }
    // Asks the persistent store's index and not a cache entry, so a test can compare the two after
    // a record has moved.
    static zRecordAddress AddressOf(const zOID& theID)
    {
        return zObjectStore::Get()->GetPersistentStore().FindRecordAddress(theID, kPrimaryIndex);
    }
    static cChore::StepAnswer Step(cChore& theChore)
    {
        cChore::StepAnswer answer;
        theChore.DoStep(answer);
        return answer;
    }
    // The caller passes the locker, so the list stays locked for as long as the caller uses the
    // reference.
    static zToBeDeletedList& DeletionList(zItemLocker& theLocker)
    {
        theLocker.Lock(kRemoveListzOID);
        return *theLocker.GetPtrAs<zToBeDeletedList>();
    }
    // Makes memory scarce: theFree bytes left of the budget.
    static void LeaveFree(uint32_t theFree)
    {
        // The budget is set from what is accounted at this moment: with 300000 bytes in use, a
        // theFree of 1000 gives a budget of 301000. Whatever is allocated afterwards comes out of
        // theFree, so the order of this call and a test's own allocations matters.
        cGlobalMemory::Get().SetBudget(cGlobalMemory::Get().GetAccountedBytes() + theFree);
    }

    cChoreDriver myDriver;
    uint64_t myBudget = 0;
};

// ---- write-through ----

TEST_F(StoreChoresTest, OpeningTheStoreStartsTheTunerAndTheWriteThroughChoreOnce)
{
    Open();
    ASSERT_NE(zWriteThroughChore::GetRunning(), nullptr);
    ASSERT_NE(zObjectStoreTuner::GetRunning(), nullptr);
    EXPECT_EQ(zWriteThroughChore::GetRunning()->GetPriority(), 4);
    EXPECT_EQ(zObjectStoreTuner::GetRunning()->GetPriority(), 7);
    const size_t chores = GetChoreScheduler().GetChoreCount();
    Reopen();
    EXPECT_EQ(GetChoreScheduler().GetChoreCount(), chores);
}

TEST_F(StoreChoresTest, WriteThroughWritesChangedObjectsBackInIdleTime)
{
    Open();
    for (uint32_t n = 1; n <= 30; ++n)
        Put(ServiceID(n), "before");
    for (uint32_t n = 1; n <= 30; ++n) {
        // The locker ends with its round, so none of the objects is still locked when the chore
        // runs. The title is assigned as a plain member, so the changed flag has to be set by
        // hand.
        zItemLocker locker(ServiceID(n));
        auto* object = locker.GetPtrAs<TestStorable>();
        object->myTitle = "after " + std::to_string(n);
        object->SetStateFlags(zStorable::kMarkChanged, true);
    }
    ASSERT_TRUE(zHashTable::GetTable()->HasChangedObjects());
    myDriver.RunUntilIdle(2000);
    EXPECT_FALSE(zHashTable::GetTable()->HasChangedObjects());
    // What the chore wrote is on disk: read back without a flush of the cache.
    zHashTable::GetTable()->EvictPercent(100);
    for (uint32_t n = 1; n <= 30; ++n)
        EXPECT_EQ(TitleOf(ServiceID(n)), "after " + std::to_string(n));
}

TEST_F(StoreChoresTest, WriteThroughWaitsItsDelayWhenIdleAndWhilePaused)
{
    zWriteThroughChore chore;
    cChore::StepAnswer answer = Step(chore);   // no store yet
    EXPECT_EQ(answer.myAnswer, cChore::Wait);
    EXPECT_EQ(answer.myDelay, 10);
    zObjectStore& store = Open();
    Put(ServiceID(1), "x");
    for (int i = 0; i < 500 && answer.myAnswer != cChore::Wait; ++i)
        answer = Step(chore);
    // The Wait held so far dates from before the store was open. A fresh step is taken before the
    // loop looks for the answer of a chore that has run out of work.
    answer = Step(chore);
    for (int i = 0; i < 500 && answer.myAnswer != cChore::Wait; ++i)
        answer = Step(chore);
    EXPECT_EQ(answer.myAnswer, cChore::Wait);
    EXPECT_EQ(answer.myDelay, 10);
    {
        // Gives the paused store something to write, so the Wait that follows comes from the pause
        // and not from a lack of work.
        zItemLocker locker(ServiceID(1));
        locker.GetPtr()->SetStateFlags(zStorable::kMarkChanged, true);
    }
    store.Pause();
    answer = Step(chore);
    EXPECT_EQ(answer.myAnswer, cChore::Wait);
    EXPECT_EQ(answer.myDelay, 10);
    store.Resume();
    zItemLocker locker(ServiceID(1));
    locker.GetPtr()->SetStateFlags(zStorable::kMarkChanged, true);
    // The loop ends at the first Again, so wrote is 1, or 0 when 200 steps bring none. It shows
    // that the chore went back to work after the resume, not how many steps that took.
    int wrote = 0;
    for (int i = 0; i < 200 && wrote == 0; ++i)
        wrote += Step(chore).myAnswer == cChore::Again;
    EXPECT_EQ(wrote, 1);
}

// ---- the tuner ----

TEST_F(StoreChoresTest, TunerWithoutTuningAnswersAgainAndDoesNothing)
{
    zObjectStoreSettings::Get().myTunerEnabled = 0;
    zObjectStoreTuner tuner;
    // 12288 free bytes are far below the 1048576 under which a working tuner reports low memory.
    // With tuning off the state, the last free space of 0 and the notices must stay as they were.
    LeaveFree(4096 + 8192);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Step(tuner).myAnswer, cChore::Again);
        EXPECT_EQ(tuner.GetState(), zObjectStoreTuner::MemoryAvailable);
    }
    EXPECT_EQ(tuner.GetLastFreeSpace(), 0u);
    EXPECT_EQ(CountNotices(13167), 0u);
}

TEST_F(StoreChoresTest, TunerProbesWithEightKilobytesAndWarnsBelowOneMegabyte)
{
    zObjectStoreTuner tuner;
    EXPECT_EQ(tuner.GetProbeBytes(), 8192u);
    EXPECT_EQ(tuner.GetMinimumFreeBytes(), 1048576u);
    ASSERT_NE(tuner.GetProbe(), nullptr);
    EXPECT_EQ(GlobalSize(tuner.GetProbe()), 8192u);
    EXPECT_NE(GlobalFlags(tuner.GetProbe()) & GMEM_DISCARDABLE, 0);

    cChore::StepAnswer answer = Step(tuner);
    EXPECT_EQ(answer.myAnswer, cChore::Wait);
    EXPECT_EQ(answer.myDelay, 1);
    EXPECT_EQ(tuner.GetState(), zObjectStoreTuner::MemoryAvailable);
    EXPECT_EQ(tuner.GetLastFreeSpace(), GetFreeSpace(0));

    // One byte under the limit is low, while exactly 1048576, tried further down, is available:
    // the comparison is strictly less than.
    LeaveFree(1048575);
    Step(tuner);
    EXPECT_EQ(tuner.GetState(), zObjectStoreTuner::LowMemory);
    EXPECT_EQ(tuner.GetLastFreeSpace(), 1048575u);
    // A second step in the same state adds no notice, because the warning belongs to the change
    // into LowMemory. The later drop to 1000 bytes warns again only because a step in between saw
    // memory available.
    Step(tuner);
    EXPECT_EQ(CountNotices(13167), 1u);   // once on the way down

    LeaveFree(1048576);
    Step(tuner);
    EXPECT_EQ(tuner.GetState(), zObjectStoreTuner::MemoryAvailable);
    LeaveFree(1000);
    Step(tuner);
    EXPECT_EQ(CountNotices(13167), 2u);   // and again after memory came back
}

TEST_F(StoreChoresTest, TunerSeesOptimumUsageWhileDroppableBlocksCoverTheFreeMemory)
{
    zObjectStoreTuner tuner;
    // Discardable blocks older than the probe that hold more than is free.
    HGLOBAL cache = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 3 * 1048576);
    // Makes the probe the newest block, so the cache block counts as older. The total takes in
    // both: 3145728 + 8192 = 3153920. The 2097152 bytes left free below are fewer, hence optimum
    // usage and not available memory.
    GlobalLRUNewest(tuner.GetProbe());
    LeaveFree(2 * 1048576);
    Step(tuner);
    EXPECT_EQ(tuner.GetState(), zObjectStoreTuner::OptimumMemoryUsage);
    EXPECT_EQ(tuner.GetLargestLruTotal(), 3u * 1048576 + 8192);
    GlobalFree(cache);
    // The largest total seen stays: free memory must pass it before memory counts as available.
    LeaveFree(3 * 1048576);
    // 3145728 free is still 8192 short of the remembered 3153920, although the cache block is
    // gone. The 4194304 of the next step passes it.
    Step(tuner);
    EXPECT_EQ(tuner.GetState(), zObjectStoreTuner::OptimumMemoryUsage);
    LeaveFree(4 * 1048576);
    Step(tuner);
    EXPECT_EQ(tuner.GetState(), zObjectStoreTuner::MemoryAvailable);
    EXPECT_EQ(CountNotices(13167), 0u);
}

TEST_F(StoreChoresTest, TunerTreatsADiscardedProbeThatCannotComeBackAsLowMemory)
{
    zObjectStoreTuner tuner;
    // An allocation that only fits when the probe goes.
    LeaveFree(12288);
    // 12288 free bytes and the probe's 8192 make 20480, enough for the 16384 asked for. The assert
    // makes sure the probe really went, or the steps below would test nothing.
    HGLOBAL big = GlobalAlloc(GMEM_MOVEABLE, 16384);
    ASSERT_NE(GlobalFlags(tuner.GetProbe()) & GMEM_DISCARDED, 0);
    cGlobalMemory::Get().SetBudget(cGlobalMemory::Get().GetBudget() + 4 * 1048576);
    Step(tuner);   // plenty free again: the probe comes back
    EXPECT_EQ(tuner.GetState(), zObjectStoreTuner::MemoryAvailable);
    EXPECT_EQ(GlobalSize(tuner.GetProbe()), 8192u);

    GlobalFree(big);
    LeaveFree(8192);
    // 8192 free bytes and the probe's 8192 make 16384. Once 12288 are taken 4096 remain, half of
    // what the probe needs, so the tuner cannot bring it back.
    big = GlobalAlloc(GMEM_MOVEABLE, 8192 + 4096);   // the probe goes, and nothing is left for it
    Step(tuner);
    EXPECT_EQ(tuner.GetState(), zObjectStoreTuner::LowMemory);
    EXPECT_EQ(CountNotices(13167), 1u);
    GlobalFree(big);
}

TEST_F(StoreChoresTest, TunerWithoutRoomForItsProbeWarnsAndStillWorks)
{
    // Must come before the tuner is built, because the constructor allocates the probe and 4096
    // bytes cannot hold 8192. The notice is written there, before the first step.
    LeaveFree(4096);
    zObjectStoreTuner tuner;
    EXPECT_EQ(tuner.GetProbe(), nullptr);
    EXPECT_EQ(CountNotices(13167), 1u);
    Step(tuner);
    EXPECT_EQ(tuner.GetState(), zObjectStoreTuner::LowMemory);
    cGlobalMemory::Get().SetBudget(myBudget);
    Step(tuner);
    EXPECT_NE(tuner.GetProbe(), nullptr);
    EXPECT_EQ(tuner.GetState(), zObjectStoreTuner::MemoryAvailable);
}

TEST_F(StoreChoresTest, TunerEvictsCachedObjectsWhenMemoryIsLow)
{
    Open();
    for (uint32_t n = 1; n <= 20; ++n)
        Put(ServiceID(n), "cached");
    zHashTable& cache = *zHashTable::GetTable();
    const uint32_t resident = cache.GetResidentCount();
    zObjectStoreTuner tuner;
    for (uint32_t n = 0; n < 3; ++n)
        cache.AdvanceUsageNumber();
    LeaveFree(65536);
    Step(tuner);
    EXPECT_EQ(tuner.GetState(), zObjectStoreTuner::LowMemory);
    EXPECT_LT(cache.GetResidentCount(), resident);
    EXPECT_EQ(TitleOf(ServiceID(7)), "cached");
}

TEST_F(StoreChoresTest, TunerAtSettingTwoEvictsUnreferencedObjectsEveryStep)
{
    Open();
    for (uint32_t n = 1; n <= 10; ++n)
        Put(ServiceID(n), "cached");
    zHashTable& cache = *zHashTable::GetTable();
    const uint32_t resident = cache.GetResidentCount();
    cache.AdvanceUsageNumber();
    // The budget is left alone, so the setting and not scarce memory causes the eviction. The
    // answer is Again, where the tuner in the probe test, which leaves the setting alone, answers
    // Wait with a delay of 1.
    zObjectStoreSettings::Get().myTunerEnabled = 2;
    zObjectStoreTuner tuner;
    EXPECT_EQ(Step(tuner).myAnswer, cChore::Again);
    EXPECT_LT(cache.GetResidentCount(), resident);
}

// ---- removal ----

TEST_F(StoreChoresTest, RemovalChoreTakesTheLocalDeletionsAndEnds)
{
    Open();
    for (uint32_t n = 1; n <= 5; ++n)
        Put(ServiceID(n), "doomed");
    Put(ServiceID(9), "kept");
    {
        // Adding to the list is enough to start a removal chore; none is made by hand here. The
        // block gives up the lock on the list before the driver steps that chore.
        zItemLocker locker;
        for (uint32_t n = 1; n <= 5; ++n)
            DeletionList(locker).Add(ServiceID(n), 0);
    }
    EXPECT_TRUE(zToBeDeletedList::RemoveChoreExists());
    myDriver.RunUntilIdle(300);
    EXPECT_FALSE(zToBeDeletedList::RemoveChoreExists());
    for (uint32_t n = 1; n <= 5; ++n)
        EXPECT_FALSE(ServiceID(n).IsInStore(kPrimaryIndex));
    EXPECT_EQ(TitleOf(ServiceID(9)), "kept");
    zItemLocker locker;
    EXPECT_EQ(DeletionList(locker).GetLocalDeletions().GetCount(), 0);
}

TEST_F(StoreChoresTest, RemovalChoreWaitsRatherThanAsksAgainWhileNothingCanBeTaken)
{
    Open();
    Put(ServiceID(1), "doomed");
    zItemLocker held(ServiceID(1), kPrimaryIndex);   // in use: it must wait
    {
        zItemLocker locker;
        DeletionList(locker).Add(ServiceID(1), 0);
    }
    // This chore is stepped by hand while held still locks the object. It must answer Wait with
    // its retry delay, since Again would make it step over and over with nothing it can take.
    // After the unlock a single step removes the object and finishes.
    zRemoveChore chore;
    cChore::StepAnswer answer;
    chore.DoStep(answer);
    EXPECT_EQ(answer.myAnswer, cChore::Wait);
    EXPECT_EQ(answer.myDelay, zRemoveChore::kRetryDelay);
    EXPECT_TRUE(ServiceID(1).IsInStore(kPrimaryIndex));
    held.Unlock();
    chore.DoStep(answer);
    EXPECT_EQ(answer.myAnswer, cChore::Finished);
    EXPECT_FALSE(ServiceID(1).IsInStore(kPrimaryIndex));
}

TEST_F(StoreChoresTest, RemovalChoreWaitsWhileTheStoreIsPaused)
{
    zObjectStore& store = Open();
    Put(ServiceID(1), "doomed");
    {
        zItemLocker locker;
        DeletionList(locker).Add(ServiceID(1), 0);
    }
    store.Pause();
    // The chore must outlive the pause. If it ended with its work undone, nothing in this test
    // would start another after the resume.
    for (int i = 0; i < 20; ++i) {
        myDriver.Step();
        EXPECT_TRUE(zToBeDeletedList::RemoveChoreExists());
    }
    store.Resume();
    myDriver.RunUntilIdle(300);
    EXPECT_FALSE(zToBeDeletedList::RemoveChoreExists());
    EXPECT_FALSE(ServiceID(1).IsInStore(kPrimaryIndex));
}

// ---- compaction ----

class CompactionTest : public StoreChoresTest {
protected:
    static constexpr uint8_t kFile = 2;   // the system record file, where service objects go

    void PutMany(uint32_t theCount)
    {
        // The dots number (n % 7) * 5, from 0 to 30, so neighbouring records differ in length and
        // a record read at a wrong offset is unlikely to pass. Object 31 gets 3 * 5 = 15 dots.
        for (uint32_t n = 1; n <= theCount; ++n)
            Put(ServiceID(n), "object " + std::to_string(n) + std::string(n % 7 * 5, '.'), kPrimaryIndex, n);
    }
    static void Delete(uint32_t theNumber) { zHashTable::GetTable()->DeletePart(ServiceID(theNumber), kPrimaryIndex); }
    static uint32_t FileLength() { return zStorableFile::Get(kFile).GetLength(); }
    // Builds the titles by the same formula as PutMany, so the two must change together.
    // theDeleted must answer true for exactly the numbers the test deleted, because a deleted
    // object that is still there fails as well as a lost one.
    void ExpectAll(uint32_t theCount, const std::function<bool(uint32_t)>& theDeleted)
    {
        for (uint32_t n = 1; n <= theCount; ++n) {
            SCOPED_TRACE(n);
            if (theDeleted(n))
                EXPECT_FALSE(ServiceID(n).IsInStore(kPrimaryIndex));
            else
                EXPECT_EQ(TitleOf(ServiceID(n)), "object " + std::to_string(n) + std::string(n % 7 * 5, '.'));
        }
    }
};

TEST_F(CompactionTest, SlidesLiveRecordsDownWithoutLosingAny)
{
    Open();
    PutMany(60);
    // Numbers 21 to 30 all go, 30 being a multiple of 3, so ten objects put just before object 31
    // leave a gap below it. In total 26 of the 60 are deleted.
    const auto deleted = [](uint32_t n) { return n % 3 == 0 || (n > 20 && n < 30); };
    for (uint32_t n = 1; n <= 60; ++n)
        if (deleted(n))
            Delete(n);
    // One object stays locked in the cache through the compaction and is written afterwards:
    // its entry must follow its record.
    zItemLocker held(ServiceID(31));
    const zRecordAddress before = AddressOf(ServiceID(31));
    const uint32_t length = FileLength();
    {
        zItemLocker locker;
        DeletionList(locker).AddCompactFile(kFile);
    }
    EXPECT_TRUE(zCompactChore::IsCompacting(kFile));
    myDriver.RunUntilIdle(2000);
    EXPECT_FALSE(zCompactChore::IsCompacting(kFile));
    EXPECT_LT(FileLength(), length);
    EXPECT_LT(AddressOf(ServiceID(31)).GetOffset(), before.GetOffset());
    // Compares the cached entry with the index. With the old offset in the entry, the write-back
    // below would aim at a place that may now belong to another record or lie past the shortened
    // end.
    EXPECT_EQ(held.GetEntry()->GetRecordAddress(), AddressOf(ServiceID(31)).GetValue());
    {
        zItemLocker locker;
        EXPECT_EQ(DeletionList(locker).GetFilesToCompact().count(kFile), 0u);
    }
    auto* object = held.GetPtrAs<TestStorable>();
    object->myTitle = "object 31";   // written from the entry that followed the record
    object->SetStateFlags(zStorable::kMarkChanged, true);
    zHashTable::GetTable()->WriteBack(ServiceID(31), kPrimaryIndex);
    held.Unlock();
    Reopen();
    for (uint32_t n = 1; n <= 60; ++n) {
        SCOPED_TRACE(n);
        if (n == 31)
            EXPECT_EQ(TitleOf(ServiceID(n)), "object 31");
        else if (deleted(n))
            EXPECT_FALSE(ServiceID(n).IsInStore(kPrimaryIndex));
        else
            EXPECT_EQ(TitleOf(ServiceID(n)), "object " + std::to_string(n) + std::string(n % 7 * 5, '.'));
    }
    // A finished compaction sets both positions back to 116, where a chore made with FromStart
    // begins. Left further on, they would send a later resume into the middle of the file.
    EXPECT_EQ(zStorableFile::Get(kFile).GetCompactionRead(), 116u);
    EXPECT_EQ(zStorableFile::Get(kFile).GetCompactionWrite(), 116u);
}

TEST_F(CompactionTest, ACompactionCutShortResumesFromTheHeader)
{
    Open();
    PutMany(40);
    for (uint32_t n = 1; n <= 40; n += 2)
        Delete(n);
    {
        // The block drops the chore after two passes with more still to do. The positions in the
        // file header must match the chore's own by then, because the resumed chore takes its
        // start from them.
        zCompactChore chore(kFile, zCompactChore::FromStart);
        ASSERT_EQ(chore.CompactPass(zCompactChore::CacheUpdate::On), zCompactChore::Pass::More);
        ASSERT_EQ(chore.CompactPass(zCompactChore::CacheUpdate::On), zCompactChore::Pass::More);
        EXPECT_EQ(zStorableFile::Get(kFile).GetCompactionRead(), chore.GetReadAddress().GetOffset());
        EXPECT_EQ(zStorableFile::Get(kFile).GetCompactionWrite(), chore.GetWriteAddress().GetOffset());
    }
    Reopen();   // the header's positions survive the close; the restart resumes from them
    const uint32_t read = zStorableFile::Get(kFile).GetCompactionRead();
    EXPECT_GT(read, 116u);
    zCompactChore resumed(kFile, zCompactChore::Resume);
    EXPECT_EQ(resumed.GetReadAddress().GetOffset(), read);
    zCompactChore::Pass pass;
    while ((pass = resumed.CompactPass(zCompactChore::CacheUpdate::On)) == zCompactChore::Pass::More) {
    }
    EXPECT_EQ(pass, zCompactChore::Pass::End);
    ExpectAll(40, [](uint32_t n) { return n % 2 == 1; });
    Reopen();
    ExpectAll(40, [](uint32_t n) { return n % 2 == 1; });
}

TEST_F(CompactionTest, AResumeFromPositionsSavedBeforeTheLastMovesLosesNothing)
{
    // A crash between a move and the saving of the positions leaves the header behind the file:
    // the resume must step over records already moved, never write over them.
    Open();
    PutMany(120);
    for (uint32_t n = 1; n <= 120; n += 3)
        Delete(n);
    uint32_t read = 0;
    {
        zCompactChore chore(kFile, zCompactChore::FromStart);
        for (int pass = 0; pass < 3; ++pass)
            ASSERT_EQ(chore.CompactPass(zCompactChore::CacheUpdate::On), zCompactChore::Pass::More);
        read = chore.GetReadAddress().GetOffset();
    }
    // The first round saves a write position of 116, as if none of the moves had been recorded.
    // The 0 stands for read - 6, which leaves only 6 bytes between the positions; that round runs
    // on the file the first one has compacted.
    for (uint32_t write : {116u, 0u}) {
        SCOPED_TRACE(write);
        zStorableFile& file = zStorableFile::Get(kFile);
        file.SetCompactionPositions(read, write ? write : read - 6);
        file.WriteHeader();
        zCompactChore resumed(kFile, zCompactChore::Resume);
        zCompactChore::Pass pass;
        while ((pass = resumed.CompactPass(zCompactChore::CacheUpdate::On)) == zCompactChore::Pass::More) {
        }
        EXPECT_EQ(pass, zCompactChore::Pass::End);
        zHashTable::GetTable()->FlushAll();
        ExpectAll(120, [](uint32_t n) { return n % 3 == 1; });
    }
    Reopen();
    ExpectAll(120, [](uint32_t n) { return n % 3 == 1; });
}

TEST_F(CompactionTest, StopsAtADamagedFreeBlockLengthInsteadOfCuttingTheFile)
{
    SetFrameLog(std::make_unique<cFrameLog>(cFrameLog::kApplicationLogName));
    Open();
    PutMany(12);
    Delete(2);
    Delete(8);
    // The record of object 5 becomes a free block whose length passes the end of the file.
    const zRecordAddress damaged = AddressOf(ServiceID(5));
    uint8_t bytes[zRecordHeader::kSize];
    // 0x00FFFFF0 is 16777200 bytes, far more than twelve short records take up. A chore that took
    // this length at its word would treat the rest of the file as free and cut it, losing the live
    // objects behind number 5.
    zRecordHeader::FreeBlock(0x00FFFFF0).Encode(bytes);
    zStorableFile::Get(kFile).WriteAt(damaged.GetOffset(), bytes, sizeof bytes);
    const uint32_t length = FileLength();
    {
        zItemLocker locker;
        DeletionList(locker).AddCompactFile(kFile);
    }
    myDriver.RunUntilIdle(500);
    EXPECT_FALSE(zCompactChore::IsCompacting(kFile));
    EXPECT_EQ(FileLength(), length);
    // Nothing moved: every object but the damaged one reads back.
    for (uint32_t n : {1u, 3u, 4u, 6u, 7u, 9u, 10u, 11u, 12u}) {
        SCOPED_TRACE(n);
        EXPECT_TRUE(TitleOf(ServiceID(n)).has_value());
    }
    {
        zItemLocker locker;
        EXPECT_EQ(DeletionList(locker).GetFilesToCompact().count(kFile), 1u);   // still to do
    }
    const std::filesystem::path logPath = GetFrameLog()->GetPath();
    SetFrameLog(nullptr);
    std::ifstream log(logPath);
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("compaction of record file 2 stopped at offset " + std::to_string(damaged.GetOffset())),
              std::string::npos)
        << text.str();
}

TEST_F(CompactionTest, RemovalsFreeingEnoughSpaceQueueACompactionThatRunsAfterThem)
{
    Open();
    // Half of the objects go, well over 20 percent of the file, so the removals themselves must
    // queue the compaction; the test does not add the file to the list.
    zObjectStoreSettings::Get().myEmptySpaceThreshold = 0;
    zObjectStoreSettings::Get().myEmptySpaceThresholdPercent = 20;
    PutMany(40);
    const uint32_t length = FileLength();
    {
        zItemLocker locker;
        for (uint32_t n = 1; n <= 40; n += 2)
            DeletionList(locker).Add(ServiceID(n), 0);
    }
    myDriver.RunUntilIdle(3000);
    EXPECT_FALSE(zToBeDeletedList::RemoveChoreExists());
    EXPECT_FALSE(zCompactChore::IsCompacting(kFile));
    // About half the file should remain. Three quarters allows for the header and for records of
    // differing length.
    EXPECT_LT(FileLength(), length * 3 / 4);
    {
        zItemLocker locker;
        EXPECT_TRUE(DeletionList(locker).GetFilesToCompact().empty());
    }
    Reopen();
    ExpectAll(40, [](uint32_t n) { return n % 2 == 1; });
}

TEST_F(CompactionTest, WaitsWhileTheStoreIsPaused)
{
    zObjectStore& store = Open();
    PutMany(10);
    Delete(3);
    store.Pause();
    zCompactChore chore(kFile, zCompactChore::FromStart);
    // The write-through chore answers Wait with a delay while paused, but this one answers Again.
    // The read address, still at 116 afterwards, is what shows that nothing was done.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Step(chore).myAnswer, cChore::Again);
    EXPECT_EQ(chore.GetReadAddress().GetOffset(), 116u);
    store.Resume();
}

} // namespace

namespace {

class CompactionStartTest : public StoreChoresTest {};

TEST_F(CompactionStartTest, ADeletionListNamingARecordFileTheStoreDoesNotHaveStillOpens)
{
    Open();
    {
        zItemLocker list(kRemoveListzOID, kPrimaryIndex);
        auto* deletions = list.GetPtrAs<zToBeDeletedList>();
        ASSERT_NE(deletions, nullptr);
        deletions->AddCompactFile(200);   // past every file number a name can have
        deletions->AddCompactFile(61);    // a name, but no such file
    }
    // Taken before the reopen, so that a chore started for either file number would show as a
    // higher count. The last check makes sure that looking for file 61 did not create it.
    const size_t chores = GetChoreScheduler().GetChoreCount();
    EXPECT_NO_THROW(Reopen());
    EXPECT_LE(GetChoreScheduler().GetChoreCount(), chores);
    EXPECT_FALSE(std::filesystem::exists(DataPath(std::string(zFileSpec::GetFileName(61, zFileSpec::RecordFile).View()))));
}

} // namespace
