/*
 * Tests the global heap: handle-based blocks counted against a byte budget, and what happens when
 * the budget runs out. A request that does not fit first discards unlocked discardable blocks from
 * the oldest on, then asks the out-of-memory hook, and raises xMemoryExhausted if there is still
 * no room. The heap is one shared object, so the fixture sets a small budget, records the handles
 * made through Alloc and puts budget, hook, callback and heap percentages back afterwards. Many
 * sizes are chosen so that the free space is known to the byte.
 */
#include "platform/core/global_memory.h"

#include "platform/core/library_errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kBudget = 64 * 1024;

// A small budget for the test, and every block the test made freed afterwards.
class GlobalMemoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mySavedBudget = Heap().GetBudget();
        // The tests work out free space from an empty heap, so a leftover block would shift the
        // numbers of whichever test runs next.
        ASSERT_EQ(Heap().GetAccountedBytes(), 0u) << "blocks left over by an earlier test";
        Heap().SetBudget(kBudget);
    }
    void TearDown() override
    {
        // Some of these handles were already freed by the test; freeing one again has no effect
        // beyond returning the handle.
        for (HGLOBAL handle : myHandles)
            GlobalFree(handle);
        // The hook and the callback capture locals of the test body by reference, and those are
        // gone by now, so both must be removed before anything can call them.
        Heap().SetOutOfMemoryHook(nullptr);
        Heap().SetPressureCallback(nullptr);
        Heap().SetSystemHeapFreePercent(100, 100);
        Heap().SetBudget(mySavedBudget);
        EXPECT_EQ(Heap().GetAccountedBytes(), 0u);
    }

    static cGlobalMemory& Heap() { return cGlobalMemory::Get(); }
    // The handle is recorded after the allocation succeeds; a request that raises leaves nothing
    // to free.
    HGLOBAL Alloc(uint32_t theBytes, uint16_t theFlags = GMEM_MOVEABLE)
    {
        HGLOBAL handle = GlobalAlloc(theFlags, theBytes);
        myHandles.push_back(handle);
        return handle;
    }
    HGLOBAL AllocDiscardable(uint32_t theBytes) { return Alloc(theBytes, GMEM_MOVEABLE | GMEM_DISCARDABLE); }
    static bool IsDiscarded(HGLOBAL theHandle) { return (GlobalFlags(theHandle) & GMEM_DISCARDED) != 0; }

    std::vector<HGLOBAL> myHandles;
    uint64_t mySavedBudget = 0;
};

TEST_F(GlobalMemoryTest, SizesGoInStepsOf16AndCountAgainstTheBudget)
{
    struct Case { uint32_t asked; uint32_t size; };
    // Sizes round up to the next multiple of 16: 17 becomes 32 and 8193 becomes 8208.
    const Case cases[] = {{1, 16}, {16, 16}, {17, 32}, {8192, 8192}, {8193, 8208}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        // Taken anew for each case, since the blocks of earlier cases stay allocated until
        // TearDown.
        uint32_t freeBefore = GetFreeSpace(0);
        HGLOBAL handle = Alloc(c.asked);
        EXPECT_EQ(GlobalSize(handle), c.size);
        EXPECT_EQ(GetFreeSpace(0), freeBefore - c.size);
        auto* bytes = static_cast<const uint8_t*>(GlobalLock(handle));
        ASSERT_NE(bytes, nullptr);
        EXPECT_EQ(static_cast<uint32_t>(std::count(bytes, bytes + c.size, 0)), c.size) << "a new block starts zeroed";
        GlobalUnlock(handle);
    }
}

TEST_F(GlobalMemoryTest, PointerStaysValidAfterUnlockAndReallocKeepsTheContents)
{
    HGLOBAL handle = Alloc(20);
    auto* bytes = static_cast<char*>(GlobalLock(handle));
    EXPECT_EQ(GlobalFlags(handle) & GMEM_LOCKCOUNT, 1);
    // False means that the lock count has reached zero, not that the call failed.
    EXPECT_FALSE(GlobalUnlock(handle));
    EXPECT_EQ(GlobalFlags(handle), 0);
    std::memcpy(bytes, "0123456789abcdefghij", 20);   // written after the unlock

    ASSERT_EQ(GlobalReAlloc(handle, 1000, 0), handle);
    EXPECT_EQ(GlobalSize(handle), 1008u);
    // The new size replaces the old one in the account: 1000 rounds to 1008, and the earlier 32
    // bytes are no longer counted.
    EXPECT_EQ(Heap().GetAccountedBytes(), 1008u);
    // The handle stays the same over a reallocation, but the pointer has to be fetched again
    // because the bytes may have moved.
    bytes = static_cast<char*>(GlobalLock(handle));
    EXPECT_EQ(std::string(bytes, 20), "0123456789abcdefghij");
    EXPECT_EQ(bytes[20], 0) << "the grown part is zeroed";
    GlobalUnlock(handle);

    ASSERT_EQ(GlobalReAlloc(handle, 5, 0), handle);
    EXPECT_EQ(GlobalSize(handle), 16u);
    EXPECT_EQ(Heap().GetAccountedBytes(), 16u);
    EXPECT_EQ(std::string(static_cast<char*>(GlobalLock(handle)), 5), "01234");
    GlobalUnlock(handle);
}

TEST_F(GlobalMemoryTest, FreedHandleIsRefusedEverywhere)
{
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE, 100);
    EXPECT_EQ(GlobalFree(handle), nullptr);
    EXPECT_EQ(GlobalLock(handle), nullptr);
    EXPECT_EQ(GlobalSize(handle), 0u);
    EXPECT_EQ(GlobalFlags(handle), GMEM_INVALID_HANDLE);
    EXPECT_EQ(GlobalReAlloc(handle, 10, 0), nullptr);
    EXPECT_EQ(GlobalLRUNewest(handle), nullptr);
    // GlobalFree returns null on success and the handle itself on failure, so a second free gives
    // the handle back.
    EXPECT_EQ(GlobalFree(handle), handle);
    EXPECT_NE(Alloc(100), handle) << "a freed handle is never handed out again";
}

TEST_F(GlobalMemoryTest, ExhaustionRaisesWithTheSizeAndChangesNothing)
{
    // Leaves 1024 bytes free, with nothing discardable and no hook, so the request for 2000 goes
    // straight to the exception.
    HGLOBAL held = Alloc(kBudget - 1024);
    uint32_t blocksBefore = Heap().GetBlockCount();
    try {
        GlobalAlloc(GMEM_MOVEABLE, 2000);
        FAIL() << "no exception";
    } catch (const xMemoryExhausted& error) {
        EXPECT_EQ(error.GetRequestedBytes(), 2000u);
        EXPECT_EQ(error.GetLibraryErrorType(), cError::ClassLibrary);
    }
    EXPECT_EQ(Heap().GetBlockCount(), blocksBefore);
    EXPECT_EQ(GetFreeSpace(0), 1024u);

    // A failed reallocation leaves the block as it was.
    static_cast<char*>(GlobalLock(held))[0] = 'x';
    GlobalUnlock(held);
    EXPECT_THROW(GlobalReAlloc(held, kBudget + 16, 0), xMemoryExhausted);
    EXPECT_EQ(GlobalSize(held), kBudget - 1024);
    EXPECT_EQ(static_cast<char*>(GlobalLock(held))[0], 'x');
    GlobalUnlock(held);
    // Rounded up to 16 this would be 0x100000000, which wraps to 0 in 32 bits. It must raise and
    // not pass as a tiny request.
    EXPECT_THROW(Alloc(0xFFFFFFFFu), xMemoryExhausted);
}

TEST_F(GlobalMemoryTest, DiscardsLeastRecentlyUsedUnlockedBlocksFirst)
{
    HGLOBAL a = AllocDiscardable(16 * 1024);
    HGLOBAL b = AllocDiscardable(16 * 1024);
    HGLOBAL c = AllocDiscardable(16 * 1024);
    // The four blocks take 56 KB of the 64 KB budget, which leaves 8 KB free.
    HGLOBAL d = AllocDiscardable(8 * 1024);
    GlobalLRUNewest(a);   // order now b, c, d, a
    GlobalLock(c);        // locked blocks stay; the lock also makes c the newest

    Alloc(16 * 1024);     // 8 KB free: one block must go
    EXPECT_TRUE(IsDiscarded(b));
    EXPECT_FALSE(IsDiscarded(a) || IsDiscarded(c) || IsDiscarded(d));

    Alloc(16 * 1024 + 16);   // 8 KB free again; d (8 KB) is not enough, so d then a go
    // Dropping d brings the free space to 16 KB, 16 bytes short, so a has to go too. That makes 32
    // KB, of which 16 KB less 16 bytes remain.
    EXPECT_TRUE(IsDiscarded(d));
    EXPECT_TRUE(IsDiscarded(a));
    EXPECT_FALSE(IsDiscarded(c));
    // A discarded block has lost its memory but keeps its handle: the lock gives null and the size
    // 0, while the flags still describe it instead of reporting an invalid handle.
    EXPECT_EQ(GlobalLock(a), nullptr);
    EXPECT_EQ(GlobalSize(a), 0u);
    EXPECT_EQ(GlobalFlags(a), GMEM_DISCARDABLE | GMEM_DISCARDED);
    EXPECT_THROW(Alloc(16 * 1024), xMemoryExhausted) << "a locked block is never discarded";
    GlobalUnlock(c);

    // A discarded block comes back through reallocation, zeroed and discardable.
    Heap().SetBudget(kBudget * 2);
    ASSERT_EQ(GlobalReAlloc(a, 8192, GMEM_MOVEABLE | GMEM_DISCARDABLE), a);
    EXPECT_EQ(GlobalFlags(a), GMEM_DISCARDABLE);
    EXPECT_EQ(GlobalSize(a), 8192u);
}

TEST_F(GlobalMemoryTest, ReallocationNeverDiscardsTheBlockItGrows)
{
    HGLOBAL probe = AllocDiscardable(16 * 1024);
    static_cast<char*>(GlobalLock(probe))[0] = 'p';
    GlobalUnlock(probe);
    // Growing with flags of 0 leaves the block discardable, which is what makes it a candidate for
    // discarding below.
    ASSERT_EQ(GlobalReAlloc(probe, 32 * 1024, 0), probe);
    Alloc(24 * 1024);

    // 8 KB free and 16 KB more needed: discarding the probe itself would "make room" and lose it.
    EXPECT_THROW(GlobalReAlloc(probe, 48 * 1024, 0), xMemoryExhausted);
    EXPECT_FALSE(IsDiscarded(probe));
    EXPECT_EQ(GlobalSize(probe), 32u * 1024);
    EXPECT_EQ(static_cast<char*>(GlobalLock(probe))[0], 'p');
    GlobalUnlock(probe);

    // It stays in the walk after the failed reallocation.
    GLOBALENTRY entry;
    ASSERT_TRUE(GlobalFirst(&entry, GLOBAL_LRU));
    EXPECT_EQ(entry.hBlock, probe);
}

TEST_F(GlobalMemoryTest, LruWalkGoesFromOldestToNewestWithSizes)
{
    HGLOBAL a = AllocDiscardable(100);
    Alloc(500);   // not discardable: not in the walk
    HGLOBAL b = AllocDiscardable(200);
    HGLOBAL c = AllocDiscardable(300);
    GlobalLRUNewest(a);

    std::vector<std::pair<HGLOBAL, uint32_t>> walked;
    GLOBALENTRY entry;
    for (bool more = GlobalFirst(&entry, GLOBAL_LRU); more; more = GlobalNext(&entry, GLOBAL_LRU))
        walked.emplace_back(entry.hBlock, entry.dwBlockSize);
    // Touching a moved it behind b and c, and the sizes are the rounded ones: 200 to 208, 300 to
    // 304 and 100 to 112.
    std::vector<std::pair<HGLOBAL, uint32_t>> expected{{b, 208}, {c, 304}, {a, 112}};
    EXPECT_EQ(walked, expected);

    // A walk whose next block left the list meanwhile ends there.
    ASSERT_TRUE(GlobalFirst(&entry, GLOBAL_LRU));
    // The entry stands on b, and c would come next. Shrinking c to 0 bytes takes it off the list,
    // so the walk ends even though a is still on it.
    GlobalReAlloc(c, 0, 0);
    EXPECT_FALSE(GlobalNext(&entry, GLOBAL_LRU));
}

TEST_F(GlobalMemoryTest, OutOfMemoryHookRunsAfterDiscardingAndTheAllocationIsRetried)
{
    HGLOBAL discardable = AllocDiscardable(8 * 1024);
    HGLOBAL cached = Alloc(48 * 1024);
    std::vector<uint32_t> calls;
    Heap().SetOutOfMemoryHook([&](uint32_t theBytes) {
        calls.push_back(theBytes);
        EXPECT_TRUE(IsDiscarded(discardable)) << "discardable blocks go before the hook is asked";
        GlobalFree(cached);
        return true;
    });
    // 8 KB are free and discarding adds 8 KB, still short of 32 KB. The hook then frees 48 KB and
    // the retry succeeds.
    HGLOBAL big = Alloc(32 * 1024);
    EXPECT_EQ(calls, std::vector<uint32_t>{32 * 1024});
    EXPECT_EQ(GlobalSize(big), 32u * 1024);

    // Discarding alone enough: the hook is not asked.
    calls.clear();
    HGLOBAL more = AllocDiscardable(16 * 1024);
    // 16 KB are free and discarding the other block makes 32 KB, enough for this request, so the
    // hook stays out of it.
    Alloc(32 * 1024 - 16);
    EXPECT_TRUE(IsDiscarded(more));
    EXPECT_TRUE(calls.empty());
}

TEST_F(GlobalMemoryTest, HookThatReleasesNothingEndsInExhaustion)
{
    Alloc(kBudget);
    int calls = 0;
    Heap().SetOutOfMemoryHook([&](uint32_t) { ++calls; return true; });   // claims, frees nothing
    EXPECT_THROW(Alloc(16), xMemoryExhausted);
    // The hook's true earns one retry and no second call; otherwise a hook that frees nothing
    // would be asked forever.
    EXPECT_EQ(calls, 1);
    Heap().SetOutOfMemoryHook([&](uint32_t) { ++calls; return false; });
    EXPECT_THROW(Alloc(16), xMemoryExhausted);
    EXPECT_EQ(calls, 2);
    calls = 0;
    EXPECT_THROW(Alloc(kBudget + 16), xMemoryExhausted);
    EXPECT_EQ(calls, 0) << "a request beyond the whole budget evicts nothing";
}

TEST_F(GlobalMemoryTest, HookIsTheNewHandlerOnlyWhileInstalled)
{
    std::new_handler before = std::get_new_handler();
    Heap().SetOutOfMemoryHook([](uint32_t) { return false; });
    EXPECT_NE(std::get_new_handler(), before);
    // The handler to restore is the one from before the first hook. Saving it again here would
    // record the heap's own handler, and the last check would fail.
    Heap().SetOutOfMemoryHook([](uint32_t) { return false; });   // a second hook replaces the first
    Heap().SetOutOfMemoryHook(nullptr);
    EXPECT_EQ(std::get_new_handler(), before);
}

TEST_F(GlobalMemoryTest, CacheBytesShareTheBudget)
{
    HGLOBAL discardable = AllocDiscardable(16 * 1024);
    Heap().AddAccountedBytes(40 * 1024);
    EXPECT_EQ(GetFreeSpace(0), 8u * 1024);
    // 8 KB are free, so the 16 KB block is discarded and the account ends at 56 KB, again with 8
    // KB free.
    Heap().AddAccountedBytes(16 * 1024);   // makes room like an allocation
    EXPECT_TRUE(IsDiscarded(discardable));
    EXPECT_THROW(Heap().AddAccountedBytes(16 * 1024), xMemoryExhausted);
    EXPECT_EQ(GetFreeSpace(0), 8u * 1024) << "nothing added on failure";
    EXPECT_THROW(Alloc(16 * 1024), xMemoryExhausted);
    // Takes back the 40 KB and 16 KB added above. These bytes belong to no handle, so TearDown
    // could not release them and its check for zero would fail.
    Heap().RemoveAccountedBytes(56 * 1024);
    EXPECT_EQ(GetFreeSpace(0), kBudget);
}

TEST_F(GlobalMemoryTest, PressureBelowAnEighthOfTheBudgetReportsTheScaledShortfall)
{
    std::vector<std::pair<uint16_t, uint16_t>> reports;
    Heap().SetPressureCallback([&](uint16_t theAmount, uint16_t theField) { reports.emplace_back(theAmount, theField); });
    Alloc(kBudget - kBudget / 8);   // free = exactly an eighth: no pressure
    EXPECT_TRUE(reports.empty());
    Alloc(kBudget / 16);            // free = half an eighth
    // An eighth of the budget is 8192 bytes and 4096 are free. The shortfall of one half, scaled
    // to 65535, is 32767.5, cut to 32767.
    std::vector<std::pair<uint16_t, uint16_t>> expected{{32767, 1}};
    EXPECT_EQ(reports, expected);
    Alloc(kBudget / 16);            // nothing free
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports.back().first, 65535);
}

TEST_F(GlobalMemoryTest, EnoughResourcesAnswersFromTheBudgetAndTheHeaps)
{
    // Leaves 4096 bytes above the threshold, so the 8192-byte block takes the free space 4096
    // below it.
    Heap().SetBudget(cGlobalMemory::kEnoughFreeBytes + 4096);
    EXPECT_TRUE(Heap().HasEnoughResources());
    HGLOBAL handle = Alloc(8192);
    EXPECT_FALSE(Heap().HasEnoughResources()) << "less than 1 MB free";
    // Gives the room back, so that the checks below depend on the heap percentages alone.
    GlobalFree(handle);
    Heap().SetSystemHeapFreePercent(24, 100);
    EXPECT_FALSE(Heap().HasEnoughResources());
    Heap().SetSystemHeapFreePercent(100, 24);
    EXPECT_FALSE(Heap().HasEnoughResources());
    SYSHEAPINFO info;
    ASSERT_TRUE(SystemHeapInfo(&info));
    EXPECT_EQ(info.wUserFreePercent, 100);
    EXPECT_EQ(info.wGDIFreePercent, 24);
    // 25 in both heaps is enough, while 24 in either one was not.
    Heap().SetSystemHeapFreePercent(25, 25);
    EXPECT_TRUE(Heap().HasEnoughResources());
}

TEST_F(GlobalMemoryTest, FreeSpaceIsZeroWhenUseExceedsALoweredBudget)
{
    Alloc(32 * 1024);
    Heap().SetBudget(16 * 1024);
    // Use is 16 KB above the budget; a plain unsigned subtraction would wrap to a huge amount of
    // free space.
    EXPECT_EQ(GetFreeSpace(0), 0u);
    // The cast makes the product 64 bits wide; 8 GB does not fit in an int.
    Heap().SetBudget(uint64_t(8) * 1024 * 1024 * 1024);
    EXPECT_EQ(GetFreeSpace(0), 0xFFFFFFFFu) << "held to 32 bits";
}

}
