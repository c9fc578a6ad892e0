/*
 * Keeps memory blocks in a map whose running ids serve as the handles, and counts their rounded
 * sizes, plus bytes reported from outside, against one budget. A request passes through MakeRoom,
 * which discards unlocked blocks from the front of the LRU list, then asks the hook, then throws;
 * Account adds the size afterwards and may report pressure. A block's bytes, its size, its LRU
 * link and the accounted total have to change together. The hook and the pressure callback may
 * call back into the heap, so a Block pointer held across them must be looked up again.
 */
#include "platform/core/global_memory.h"

#include "platform/core/library_errors.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace {

constexpr uint64_t kMaxBlockBytes = 0xFFFFFFF0u;   // the largest size that rounds within 32 bits

uintptr_t IdOf(HGLOBAL theHandle) { return reinterpret_cast<uintptr_t>(theHandle); }
HGLOBAL HandleOf(uintptr_t theId) { return reinterpret_cast<HGLOBAL>(theId); }

// Works in 64 bits so that the addition cannot wrap: 17 becomes 32, 0 stays 0, and 0xFFFFFFF1
// becomes 0x100000000, which callers compare with kMaxBlockBytes before they narrow the result.
uint64_t RoundUp(uint64_t theBytes)
{
    return (theBytes + cGlobalMemory::kGranularity - 1) / cGlobalMemory::kGranularity * cGlobalMemory::kGranularity;
}

// The hook runs from operator new only on the thread that installed it: the program's one
// thread. Other threads get the handler that was there before.
std::thread::id theHookThread;

// Sets a flag for the length of a call, so that a callback that ends up here again is not run
// inside itself.
class cReentryGuard {
public:
    // The destructor clears the flag instead of restoring its earlier value, so callers must test
    // the flag before they make a guard. It also clears when the callback throws.
    explicit cReentryGuard(bool& theFlag) : myFlag(theFlag) { myFlag = true; }
    ~cReentryGuard() { myFlag = false; }
    cReentryGuard(const cReentryGuard&) = delete;
    cReentryGuard& operator=(const cReentryGuard&) = delete;

private:
    bool& myFlag;
};

}

cGlobalMemory& cGlobalMemory::Get()
{
    // Never destroyed, so that blocks freed by other static objects at exit still find it.
    static cGlobalMemory* theHeap = new cGlobalMemory;
    return *theHeap;
}

cGlobalMemory::~cGlobalMemory() = default;

void cGlobalMemory::SetBudget(uint64_t theBytes)
{
    // A lower budget discards nothing by itself; blocks stay until the next MakeRoom finds the use
    // too high.
    myBudgetBytes = theBytes;
    ReportPressure();
}

uint32_t cGlobalMemory::GetFreeSpace() const
{
    // Use can exceed the budget after SetBudget lowers it, and the unsigned subtraction below
    // would then wrap.
    if (myAccountedBytes >= myBudgetBytes)
        return 0;
    return static_cast<uint32_t>(std::min<uint64_t>(myBudgetBytes - myAccountedBytes, 0xFFFFFFFFu));
}

void cGlobalMemory::AddAccountedBytes(uint32_t theBytes)
{
    MakeRoom(theBytes);
    Account(theBytes);
}

void cGlobalMemory::RemoveAccountedBytes(uint32_t theBytes)
{
    Unaccount(theBytes);
}

void cGlobalMemory::SetOutOfMemoryHook(OutOfMemoryHook theHook)
{
    // The new handler is swapped only when going from no hook to a hook or back. Saving it again
    // while one hook replaces another would store the lambda below as its own predecessor, and it
    // would call itself without end.
    bool wasInstalled = static_cast<bool>(myOutOfMemoryHook);
    myOutOfMemoryHook = std::move(theHook);
    if (myOutOfMemoryHook && !wasInstalled) {
        theHookThread = std::this_thread::get_id();
        myPreviousNewHandler = std::set_new_handler([] {
            cGlobalMemory& heap = Get();
            // An operator new that fails while the hook is running goes to the earlier handler, so
            // the hook is not entered twice.
            if (std::this_thread::get_id() != theHookThread || heap.myIsInHook || !heap.myOutOfMemoryHook) {
                if (heap.myPreviousNewHandler)
                    return heap.myPreviousNewHandler();
                throw std::bad_alloc();
            }
            cReentryGuard guard(heap.myIsInHook);
            // A new handler is not told the size, hence 0. Returning normally makes operator new
            // try again, so a hook that released nothing has to end in bad_alloc.
            if (!heap.myOutOfMemoryHook(0))
                throw std::bad_alloc();
        });
    } else if (!myOutOfMemoryHook && wasInstalled) {
        std::set_new_handler(myPreviousNewHandler);
        myPreviousNewHandler = nullptr;
    }
}

void cGlobalMemory::SetPressureCallback(PressureCallback theCallback)
{
    myPressureCallback = std::move(theCallback);
}

bool cGlobalMemory::HasEnoughResources() const
{
    if (myHeapInfo.wUserFreePercent < 25 || myHeapInfo.wGDIFreePercent < 25)
        return false;
    if (GetFreeSpace() < kEnoughFreeBytes)
        return false;
    std::unique_ptr<char[]> probe(new (std::nothrow) char[1024]);
    return probe != nullptr;
}

void cGlobalMemory::SetSystemHeapFreePercent(uint16_t theUserPercent, uint16_t theGdiPercent)
{
    myHeapInfo.wUserFreePercent = theUserPercent;
    myHeapInfo.wGDIFreePercent = theGdiPercent;
}

HGLOBAL cGlobalMemory::Alloc(uint16_t theFlags, uint32_t theBytes)
{
    uint64_t rounded = RoundUp(theBytes);
    if (rounded > kMaxBlockBytes)
        throw xMemoryExhausted(theBytes);
    Block block;
    block.myIsDiscardable = (theFlags & GMEM_DISCARDABLE) != 0;
    if (rounded > 0) {
        // A new block has nothing accounted yet, so its growth is its whole size.
        block.myBytes = AllocateBytes(static_cast<uint32_t>(rounded), static_cast<uint32_t>(rounded));
        block.mySize = static_cast<uint32_t>(rounded);
    }
    // A block of size 0 starts out discarded, as a moveable one does under Windows.
    uintptr_t id = myNextId++;
    Block& stored = myBlocks.emplace(id, std::move(block)).first->second;
    if (stored.myBytes && stored.myIsDiscardable)
        LinkLru(id, stored);
    // Last, because the pressure callback may free or discard blocks; stored is not touched after
    // this.
    Account(stored.mySize);
    return HandleOf(id);
}

void* cGlobalMemory::Lock(HGLOBAL theHandle)
{
    Block* block = Find(theHandle);
    if (!block || !block->myBytes)
        return nullptr;
    // The count stops at 255, the most that the low byte of Flags can carry.
    if (block->myLockCount < GMEM_LOCKCOUNT)
        ++block->myLockCount;
    // splice moves the list node itself, so myLruPosition stays valid. Locked blocks remain in the
    // list, and DiscardOldest passes over them.
    if (block->myIsLinked)
        myLru.splice(myLru.end(), myLru, block->myLruPosition);
    return block->myBytes.get();
}

bool cGlobalMemory::Unlock(HGLOBAL theHandle)
{
    Block* block = Find(theHandle);
    if (!block)
        return false;
    if (block->myLockCount > 0)
        --block->myLockCount;
    // False means either that the last lock is gone or that the handle is invalid.
    return block->myLockCount > 0;
}

uint32_t cGlobalMemory::Size(HGLOBAL theHandle) const
{
    const Block* block = Find(theHandle);
    return block ? block->mySize : 0;
}

// The new buffer is obtained and filled before the old one is released, which is what leaves the
// block intact on failure. The budget is asked only for the growth: from 32 to 100 bytes rounds to
// 112 and needs room for 80, although both buffers exist for a moment.
HGLOBAL cGlobalMemory::ReAlloc(HGLOBAL theHandle, uint32_t theBytes, uint16_t theFlags)
{
    Block* block = Find(theHandle);
    if (!block)
        return nullptr;
    bool isDiscardable = block->myIsDiscardable || (theFlags & GMEM_DISCARDABLE) != 0;
    if (theBytes == 0) {
        // This happens whatever the lock count is, and Discard resets that count to 0. The handle
        // stays valid for a later reallocation.
        Discard(*block);
        block->myIsDiscardable = isDiscardable;
        return theHandle;
    }
    uint64_t rounded = RoundUp(theBytes);
    if (rounded > kMaxBlockBytes)
        throw xMemoryExhausted(theBytes);

    // Out of the LRU list while room is made, so that making room never discards this block.
    uintptr_t id = IdOf(theHandle);
    UnlinkLru(*block);
    uint32_t growth = rounded > block->mySize ? static_cast<uint32_t>(rounded - block->mySize) : 0;
    std::unique_ptr<uint8_t[]> bytes;
    try {
        bytes = AllocateBytes(static_cast<uint32_t>(rounded), growth);
    } catch (...) {
        // The hook may have freed, discarded or relinked the block before the failure, so its
        // state is read afresh. Relinking puts it at the newest end.
        if (Block* again = Find(theHandle); again && again->myBytes && again->myIsDiscardable && !again->myIsLinked)
            LinkLru(id, *again);
        throw;
    }
    // The hook may have freed this very handle while room was made.
    block = Find(theHandle);
    if (!block)
        return nullptr;
    // A block that was discarded has nothing to copy. When growing, the bytes past the old size
    // are already zero from AllocateBytes.
    if (block->myBytes)
        std::memcpy(bytes.get(), block->myBytes.get(), std::min<uint64_t>(block->mySize, rounded));
    // Uses the size as it is now, since the hook may have discarded the block and so already taken
    // its bytes off the total.
    Unaccount(block->mySize);
    block->myBytes = std::move(bytes);
    block->mySize = static_cast<uint32_t>(rounded);
    block->myIsDiscardable = isDiscardable;
    if (isDiscardable && !block->myIsLinked)
        LinkLru(id, *block);
    Account(block->mySize);   // last: the pressure callback may free blocks, this one too
    return theHandle;
}

uint16_t cGlobalMemory::Flags(HGLOBAL theHandle) const
{
    const Block* block = Find(theHandle);
    if (!block)
        return GMEM_INVALID_HANDLE;
    uint16_t flags = block->myLockCount & GMEM_LOCKCOUNT;
    if (block->myIsDiscardable)
        flags |= GMEM_DISCARDABLE;
    if (!block->myBytes)
        flags |= GMEM_DISCARDED;
    return flags;
}

HGLOBAL cGlobalMemory::Free(HGLOBAL theHandle)
{
    Block* block = Find(theHandle);
    if (!block)
        return theHandle;
    // Takes the id out of the LRU list and the size off the total before the entry goes. An id
    // left in myLru without a block would make the at() calls throw.
    Discard(*block);
    myBlocks.erase(IdOf(theHandle));
    return nullptr;
}

bool cGlobalMemory::First(GLOBALENTRY* theEntry) const
{
    if (myLru.empty())
        return false;
    FillEntry(theEntry, myLru.begin());
    return true;
}

bool cGlobalMemory::Next(GLOBALENTRY* theEntry) const
{
    // The walk ends when the block it would go on to has left the LRU list meanwhile.
    const Block* next = Find(theEntry->hNext);
    if (!next || !next->myIsLinked)
        return false;
    FillEntry(theEntry, next->myLruPosition);
    return true;
}

HGLOBAL cGlobalMemory::MakeNewest(HGLOBAL theHandle)
{
    Block* block = Find(theHandle);
    if (!block)
        return nullptr;
    if (block->myIsLinked)
        myLru.splice(myLru.end(), myLru, block->myLruPosition);
    return theHandle;
}

cGlobalMemory::Block* cGlobalMemory::Find(HGLOBAL theHandle)
{
    auto found = myBlocks.find(IdOf(theHandle));
    return found == myBlocks.end() ? nullptr : &found->second;
}

const cGlobalMemory::Block* cGlobalMemory::Find(HGLOBAL theHandle) const
{
    auto found = myBlocks.find(IdOf(theHandle));
    return found == myBlocks.end() ? nullptr : &found->second;
}

// The next position is kept as a handle, not as a list iterator, so the caller may free blocks
// between steps. At the end it is null, which maps to id 0; ids start at 1, so Next finds no block
// and stops.
void cGlobalMemory::FillEntry(GLOBALENTRY* theEntry, std::list<uintptr_t>::const_iterator thePosition) const
{
    const Block& block = myBlocks.at(*thePosition);
    theEntry->hBlock = HandleOf(*thePosition);
    theEntry->dwBlockSize = block.mySize;
    theEntry->wcLock = block.myLockCount;
    theEntry->wFlags = Flags(theEntry->hBlock);
    auto next = std::next(thePosition);
    theEntry->hNext = next == myLru.end() ? nullptr : HandleOf(*next);
}

// theBytes is what is really allocated, theGrowth what the budget has to allow. Room is made again
// on each round because the hook may have changed the total. A true answer from the hook leads
// straight to another try, so it must mean that memory was released.
std::unique_ptr<uint8_t[]> cGlobalMemory::AllocateBytes(uint32_t theBytes, uint32_t theGrowth)
{
    for (;;) {
        MakeRoom(theGrowth);
        if (std::unique_ptr<uint8_t[]> bytes{new (std::nothrow) uint8_t[theBytes]()})
            return bytes;
        if (!CallHook(theBytes))
            throw xMemoryExhausted(theBytes);
    }
}

void cGlobalMemory::MakeRoom(uint32_t theBytes)
{
    // A request larger than the whole budget can never fit: fail without discarding or evicting.
    if (theBytes > myBudgetBytes)
        throw xMemoryExhausted(theBytes);
    // With a budget of 160, 144 in use and 32 requested, 176 is too much; discarding a 16-byte
    // block brings it to exactly 160, which fits. Even a request for 0 bytes discards blocks while
    // use is above the budget.
    while (myAccountedBytes + theBytes > myBudgetBytes) {
        if (DiscardOldest())
            continue;
        uint64_t before = myAccountedBytes;
        // The total must really have dropped, or a hook that keeps answering true would hold this
        // loop forever.
        if (!CallHook(theBytes) || myAccountedBytes >= before)
            throw xMemoryExhausted(theBytes);
    }
}

bool cGlobalMemory::CallHook(uint32_t theBytes)
{
    if (!myOutOfMemoryHook || myIsInHook)
        return false;
    cReentryGuard guard(myIsInHook);
    return myOutOfMemoryHook(theBytes);
}

bool cGlobalMemory::DiscardOldest()
{
    for (uintptr_t id : myLru) {
        Block& block = myBlocks.at(id);
        if (block.myLockCount == 0) {
            // Discard erases the list node the loop stands on, so the function has to return
            // without advancing.
            Discard(block);
            return true;
        }
    }
    return false;
}

// Releases the bytes but leaves the entry in the map, so the handle survives. Unaccount needs
// mySize before it is zeroed; on a block already discarded it takes off 0.
void cGlobalMemory::Discard(Block& theBlock)
{
    UnlinkLru(theBlock);
    Unaccount(theBlock.mySize);
    theBlock.myBytes.reset();
    theBlock.mySize = 0;
    theBlock.myLockCount = 0;
}

void cGlobalMemory::Account(uint32_t theBytes)
{
    myAccountedBytes += theBytes;
    ReportPressure();
}

void cGlobalMemory::Unaccount(uint32_t theBytes)
{
    myAccountedBytes -= std::min<uint64_t>(theBytes, myAccountedBytes);
}

void cGlobalMemory::LinkLru(uintptr_t theId, Block& theBlock)
{
    // The caller makes sure that the block is not linked yet; a second link would overwrite the
    // saved position and leave a stray id in the list.
    theBlock.myLruPosition = myLru.insert(myLru.end(), theId);
    theBlock.myIsLinked = true;
}

void cGlobalMemory::UnlinkLru(Block& theBlock)
{
    if (!theBlock.myIsLinked)
        return;
    myLru.erase(theBlock.myLruPosition);
    theBlock.myIsLinked = false;
}

void cGlobalMemory::ReportPressure()
{
    uint64_t threshold = myBudgetBytes / 8;
    uint64_t free = myBudgetBytes > myAccountedBytes ? myBudgetBytes - myAccountedBytes : 0;
    // With a budget under 8 bytes the threshold is 0, and this test returns before the division
    // below.
    if (!myPressureCallback || myIsReportingPressure || free >= threshold)
        return;
    // For a 64 MB budget the threshold is 8 MB; with 6 MB free the shortfall is 2 MB, a quarter,
    // reported as 16383. With nothing free it is 65535.
    auto amount = static_cast<uint16_t>((threshold - free) * 65535 / threshold);
    // The callback may allocate, which comes back here through Account; the flag ends that inner
    // call.
    cReentryGuard guard(myIsReportingPressure);
    myPressureCallback(amount, 1);
}

HGLOBAL GlobalAlloc(uint16_t theFlags, uint32_t theBytes) { return cGlobalMemory::Get().Alloc(theFlags, theBytes); }
void* GlobalLock(HGLOBAL theHandle) { return cGlobalMemory::Get().Lock(theHandle); }
bool GlobalUnlock(HGLOBAL theHandle) { return cGlobalMemory::Get().Unlock(theHandle); }
uint32_t GlobalSize(HGLOBAL theHandle) { return cGlobalMemory::Get().Size(theHandle); }
HGLOBAL GlobalReAlloc(HGLOBAL theHandle, uint32_t theBytes, uint16_t theFlags)
{
    return cGlobalMemory::Get().ReAlloc(theHandle, theBytes, theFlags);
}
uint16_t GlobalFlags(HGLOBAL theHandle) { return cGlobalMemory::Get().Flags(theHandle); }
HGLOBAL GlobalFree(HGLOBAL theHandle) { return cGlobalMemory::Get().Free(theHandle); }
uint32_t GetFreeSpace(uint16_t) { return cGlobalMemory::Get().GetFreeSpace(); }
bool GlobalFirst(GLOBALENTRY* theEntry, uint16_t) { return cGlobalMemory::Get().First(theEntry); }
bool GlobalNext(GLOBALENTRY* theEntry, uint16_t) { return cGlobalMemory::Get().Next(theEntry); }
HGLOBAL GlobalLRUNewest(HGLOBAL theHandle) { return cGlobalMemory::Get().MakeNewest(theHandle); }

bool SystemHeapInfo(SYSHEAPINFO* theInfo)
{
    *theInfo = cGlobalMemory::Get().GetSystemHeapInfo();
    return true;
}
