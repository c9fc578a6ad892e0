#pragma once
// Global memory: heap blocks behind handles, accounted against one budget so that free-memory
// questions (the memory tuner, resource checks) answer from it and tests can make memory scarce.
// Only global-memory handles and the bytes the object cache reports count against the budget; the
// default budget is 64 MB, set from [ObjectStore] by the store and by tests, so
// that memory questions answer alike on every machine.
// Discardable blocks are dropped, least recently used first, when an allocation would exceed the
// budget; then the out-of-memory hook may evict and the allocation is tried again; then
// xMemoryExhausted is raised. When accounted use leaves less than 1/8 of the budget free, the
// memory-pressure callback gets the shortfall scaled to 0..65535 and the field 1, as the class
// library reports memory pressure to the application.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <new>
#include <unordered_map>

// A global memory handle: opaque, null when there is none. A freed handle is never handed out
// again, so a stale one is refused rather than reaching another block.
struct tGlobalHandle;
using HGLOBAL = tGlobalHandle*;

// Allocation flags and GlobalFlags answers, with the values Windows gives them.
constexpr uint16_t GMEM_FIXED = 0x0000;
constexpr uint16_t GMEM_MOVEABLE = 0x0002;
constexpr uint16_t GMEM_ZEROINIT = 0x0040;   // accepted; every block starts zeroed anyway
constexpr uint16_t GMEM_DISCARDABLE = 0x0100;
constexpr uint16_t GMEM_DISCARDED = 0x4000;
constexpr uint16_t GMEM_LOCKCOUNT = 0x00FF;
constexpr uint16_t GMEM_INVALID_HANDLE = 0x8000;
constexpr uint16_t GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// Heap walk: GLOBAL_LRU walks the discardable blocks from the least recently used to the newest.
constexpr uint16_t GLOBAL_LRU = 1;

struct GLOBALENTRY {
    HGLOBAL hBlock = nullptr;
    uint32_t dwBlockSize = 0;   // the block's size as GlobalSize reports it
    uint16_t wcLock = 0;
    uint16_t wFlags = 0;        // GlobalFlags of the block
    HGLOBAL hNext = nullptr;    // the walk's position; not for callers
};

// Free percentages of the window system's heaps; 100 unless a test makes them scarce.
struct SYSHEAPINFO {
    uint16_t wUserFreePercent = 100;
    uint16_t wGDIFreePercent = 100;
};

// Blocks are zero-filled, sized in steps of 16, and stay where they are until reallocated: a
// pointer from GlobalLock stays valid after GlobalUnlock, until the block is reallocated,
// discarded or freed.
HGLOBAL GlobalAlloc(uint16_t theFlags, uint32_t theBytes);       // raises xMemoryExhausted
void* GlobalLock(HGLOBAL theHandle);                             // null when discarded or invalid
bool GlobalUnlock(HGLOBAL theHandle);                            // true while still locked
uint32_t GlobalSize(HGLOBAL theHandle);                          // 0 when discarded or invalid
// Contents kept up to the smaller size, the rest zeroed; the handle stays the same. A discarded
// block is allocated again. GMEM_DISCARDABLE makes the block discardable; without it the block
// keeps its kind. Size 0 discards a moveable block. Raises xMemoryExhausted and leaves the block
// as it was; null for an invalid handle.
HGLOBAL GlobalReAlloc(HGLOBAL theHandle, uint32_t theBytes, uint16_t theFlags);
uint16_t GlobalFlags(HGLOBAL theHandle);   // lock count | GMEM_DISCARDABLE | GMEM_DISCARDED
HGLOBAL GlobalFree(HGLOBAL theHandle);     // null when freed, else the handle
uint32_t GetFreeSpace(uint16_t theFlags);  // budget minus accounted use

bool GlobalFirst(GLOBALENTRY* theEntry, uint16_t theFlags);
bool GlobalNext(GLOBALENTRY* theEntry, uint16_t theFlags);
HGLOBAL GlobalLRUNewest(HGLOBAL theHandle);   // the handle, null when invalid
bool SystemHeapInfo(SYSHEAPINFO* theInfo);

// The heap and its budget, one per program; the functions above work on it.
class cGlobalMemory {
public:
    static constexpr uint64_t kDefaultBudgetBytes = 64ull * 1024 * 1024;
    static constexpr uint32_t kGranularity = 16;
    static constexpr uint32_t kEnoughFreeBytes = 1048576;

    // Called before an allocation finally fails; answers true when it released memory, and the
    // allocation is then tried again.
    using OutOfMemoryHook = std::function<bool(uint32_t theRequestedBytes)>;
    // Told about memory pressure: theAmount 0..65535 of the shortfall, theField 1.
    using PressureCallback = std::function<void(uint16_t theAmount, uint16_t theField)>;

    static cGlobalMemory& Get();

    ~cGlobalMemory();
    cGlobalMemory(const cGlobalMemory&) = delete;
    cGlobalMemory& operator=(const cGlobalMemory&) = delete;

    void SetBudget(uint64_t theBytes);
    uint64_t GetBudget() const { return myBudgetBytes; }
    uint64_t GetAccountedBytes() const { return myAccountedBytes; }
    uint32_t GetFreeSpace() const;
    uint32_t GetBlockCount() const { return static_cast<uint32_t>(myBlocks.size()); }   // discarded ones too

    // The object cache's bytes: Add makes room like an allocation (discards, the hook, then
    // xMemoryExhausted with nothing added); Remove never fails and stops at zero.
    void AddAccountedBytes(uint32_t theBytes);
    void RemoveAccountedBytes(uint32_t theBytes);

    // Installing a hook also makes it the std::new_handler, so a failing operator new calls it
    // too; installing none puts back the handler that was there.
    void SetOutOfMemoryHook(OutOfMemoryHook theHook);
    void SetPressureCallback(PressureCallback theCallback);

    // "Enough resources": both window system heaps at least 25 % free, at least 1 MB of free
    // space, and room for 1024 more bytes, each checked only when the one before passed.
    bool HasEnoughResources() const;
    SYSHEAPINFO GetSystemHeapInfo() const { return myHeapInfo; }
    void SetSystemHeapFreePercent(uint16_t theUserPercent, uint16_t theGdiPercent);   // for tests

    HGLOBAL Alloc(uint16_t theFlags, uint32_t theBytes);
    void* Lock(HGLOBAL theHandle);
    bool Unlock(HGLOBAL theHandle);
    uint32_t Size(HGLOBAL theHandle) const;
    HGLOBAL ReAlloc(HGLOBAL theHandle, uint32_t theBytes, uint16_t theFlags);
    uint16_t Flags(HGLOBAL theHandle) const;
    HGLOBAL Free(HGLOBAL theHandle);
    bool First(GLOBALENTRY* theEntry) const;
    bool Next(GLOBALENTRY* theEntry) const;
    HGLOBAL MakeNewest(HGLOBAL theHandle);

private:
    struct Block {
        std::unique_ptr<uint8_t[]> myBytes;   // null when discarded
        uint32_t mySize = 0;                  // rounded to the granularity; 0 when discarded
        uint16_t myLockCount = 0;
        bool myIsDiscardable = false;
        bool myIsLinked = false;              // in the LRU list: discardable and present
        std::list<uintptr_t>::iterator myLruPosition;
    };

    cGlobalMemory() = default;
    Block* Find(HGLOBAL theHandle);
    const Block* Find(HGLOBAL theHandle) const;
    void FillEntry(GLOBALENTRY* theEntry, std::list<uintptr_t>::const_iterator thePosition) const;
    std::unique_ptr<uint8_t[]> AllocateBytes(uint32_t theBytes, uint32_t theGrowth);
    void MakeRoom(uint32_t theBytes);
    bool CallHook(uint32_t theBytes);
    bool DiscardOldest();
    void Discard(Block& theBlock);
    void Account(uint32_t theBytes);
    void Unaccount(uint32_t theBytes);
    void LinkLru(uintptr_t theId, Block& theBlock);
    void UnlinkLru(Block& theBlock);
    void ReportPressure();

    uint64_t myBudgetBytes = kDefaultBudgetBytes;
    uint64_t myAccountedBytes = 0;
    uintptr_t myNextId = 1;
    std::unordered_map<uintptr_t, Block> myBlocks;
    std::list<uintptr_t> myLru;   // discardable blocks that are present, oldest first
    OutOfMemoryHook myOutOfMemoryHook;
    PressureCallback myPressureCallback;
    std::new_handler myPreviousNewHandler = nullptr;
    bool myIsInHook = false;
    bool myIsReportingPressure = false;
    SYSHEAPINFO myHeapInfo;
};
