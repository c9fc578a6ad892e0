#include "platform/index/index_pages_p.h"

#include <cstddef>
#include <vector>

namespace {

// LMDB's on-disk layout (format version 1, 64-bit page numbers), as far as the check reads it.
constexpr uint32_t kMetaMagic = 0xBEEFC0DE;
constexpr size_t kPageHeader = 16;        // page number (8), pad (2), flags (2), lower (2), upper (2)
constexpr size_t kNodeHeader = 8;         // lo (2), hi (2), flags (2), key size (2), then the key
constexpr size_t kMetaFreeDb = kPageHeader + 24;   // after magic (4), version (4), address (8), map size (8)
constexpr size_t kMetaMainDb = kMetaFreeDb + 48;
constexpr size_t kMetaLastPage = kMetaMainDb + 48;
constexpr size_t kMetaTxnId = kMetaLastPage + 8;
constexpr size_t kDbDepth = 6;            // in a database record: pad (4, the page size in the free one), flags (2), depth (2)
constexpr size_t kDbRoot = 40;            // after the depth: three page counts and the entry count (8 each)
constexpr uint64_t kNoPage = ~uint64_t(0);
constexpr uint16_t kBranch = 0x01, kLeaf = 0x02, kOverflow = 0x04;
constexpr uint16_t kBigData = 0x01;       // a leaf node's data lives in overflow pages
constexpr uint16_t kMaxDepth = 32;

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return uint32_t(U16(p)) | uint32_t(U16(p + 2)) << 16; }
uint64_t U64(const uint8_t* p) { return uint64_t(U32(p)) | uint64_t(U32(p + 4)) << 32; }

class cPageCheck {
public:
    cPageCheck(std::span<const uint8_t> theFile, uint32_t thePageSize, uint64_t thePageCount)
        : myFile(theFile), myPageSize(thePageSize), myPageCount(thePageCount), myIsSeen(thePageCount, false)
    {
        myIsSeen[0] = myIsSeen[1] = true;   // the meta pages
    }

    // The tree under theRoot; in the free tree a leaf's data may lie in overflow pages.
    bool IsTreeSound(uint64_t theRoot, uint16_t theDepth, bool theIsFreeTree)
    {
        return theRoot == kNoPage || (theDepth >= 1 && theDepth <= kMaxDepth && IsPageSound(theRoot, theDepth, theIsFreeTree));
    }

private:
    const uint8_t* Page(uint64_t theNumber) const { return myFile.data() + theNumber * myPageSize; }

    // Marks the page seen; false when it lies outside the file or was reached before.
    bool Take(uint64_t theNumber)
    {
        if (theNumber < 2 || theNumber >= myPageCount || myIsSeen[theNumber])
            return false;
        myIsSeen[theNumber] = true;
        return U64(Page(theNumber)) == theNumber;
    }

    bool IsPageSound(uint64_t theNumber, uint16_t theDepth, bool theIsFreeTree)
    {
        if (!Take(theNumber))
            return false;
        const uint8_t* page = Page(theNumber);
        const uint16_t flags = U16(page + 10);
        const uint16_t lower = U16(page + 12), upper = U16(page + 14);
        const bool isLeaf = theDepth == 1;
        if ((flags & (kBranch | kLeaf | kOverflow)) != (isLeaf ? kLeaf : kBranch))
            return false;
        if (lower < kPageHeader || (lower - kPageHeader) % 2 != 0 || lower > upper || upper > myPageSize)
            return false;
        const size_t count = (lower - kPageHeader) / 2;
        if (count == 0)
            return false;
        for (size_t i = 0; i < count; ++i) {
            const size_t at = U16(page + kPageHeader + 2 * i);
            if (at < upper || at + kNodeHeader > myPageSize)
                return false;
            const uint8_t* node = page + at;
            const size_t keyEnd = at + kNodeHeader + U16(node + 6);
            if (keyEnd > myPageSize)
                return false;
            const uint64_t low = uint64_t(U16(node)) | uint64_t(U16(node + 2)) << 16;
            const uint16_t nodeFlags = U16(node + 4);
            if (!isLeaf) {
                if (!IsPageSound(low | uint64_t(nodeFlags) << 32, uint16_t(theDepth - 1), theIsFreeTree))
                    return false;
            } else if (nodeFlags == kBigData && theIsFreeTree) {
                if (keyEnd + 8 > myPageSize)
                    return false;
                const uint64_t first = U64(node + kNodeHeader + U16(node + 6));
                if (!IsOverflowSound(first, low))
                    return false;
                NoteFreePages(Page(first) + kPageHeader, low);
            } else if (nodeFlags != 0 || keyEnd + low > myPageSize) {
                return false;
            } else if (theIsFreeTree) {
                NoteFreePages(page + keyEnd, low);
            }
        }
        return true;
    }

    // Overflow pages that hold theSize bytes from theFirst on.
    bool IsOverflowSound(uint64_t theFirst, uint64_t theSize)
    {
        if (!Take(theFirst))
            return false;
        const uint8_t* page = Page(theFirst);
        const uint64_t pages = U32(page + 12);
        if ((U16(page + 10) & (kBranch | kLeaf | kOverflow)) != kOverflow || pages == 0 ||
            pages > myPageCount - theFirst || theSize > pages * myPageSize - kPageHeader)
            return false;
        for (uint64_t i = 1; i < pages; ++i)
            if (myIsSeen[theFirst + i])
                return false;
            else
                myIsSeen[theFirst + i] = true;
        return true;
    }

    // A free-tree record: a count, then that many page numbers (8 bytes each).
    void NoteFreePages(const uint8_t* theRecord, uint64_t theSize)
    {
        const uint64_t count = theSize >= 8 ? U64(theRecord) : 0;
        if (theSize < 8 || count > theSize / 8 - 1) {
            myIsFreeListSound = false;
            return;
        }
        for (uint64_t i = 1; i <= count; ++i)
            myFreePages.push_back(U64(theRecord + 8 * i));
    }

public:
    // After both trees: every free page lies in the file, once, and in no tree.
    bool IsFreeListSound()
    {
        if (!myIsFreeListSound)
            return false;
        for (uint64_t number : myFreePages) {
            if (number < 2 || number >= myPageCount || myIsSeen[number])
                return false;
            myIsSeen[number] = true;
        }
        return true;
    }

private:
    std::span<const uint8_t> myFile;
    uint32_t myPageSize;
    uint64_t myPageCount;
    std::vector<bool> myIsSeen;
    std::vector<uint64_t> myFreePages;
    bool myIsFreeListSound = true;
};

} // namespace

uint32_t IndexPageSizeOf(std::span<const uint8_t> theMeta)
{
    static_assert(kIndexMetaBytes == kMetaTxnId + 8);
    if (theMeta.size() < kIndexMetaBytes)
        return 0;
    const uint32_t pageSize = U32(theMeta.data() + kMetaFreeDb);
    return pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0 ? 0 : pageSize;
}

bool AreIndexPagesSound(std::span<const uint8_t> theFile)
{
    const uint32_t pageSize = IndexPageSizeOf(theFile);
    if (pageSize == 0 || theFile.size() < 2 * size_t(pageSize))
        return false;
    // LMDB reads the meta page with the higher transaction number.
    const uint8_t* metas[2] = {theFile.data(), theFile.data() + pageSize};
    for (const uint8_t* meta : metas)
        if (U32(meta + kPageHeader) != kMetaMagic)
            return false;
    const uint8_t* meta = U64(metas[1] + kMetaTxnId) > U64(metas[0] + kMetaTxnId) ? metas[1] : metas[0];
    const uint64_t pageCount = U64(meta + kMetaLastPage) + 1;
    if (pageCount < 2 || pageCount > theFile.size() / pageSize)
        return false;
    cPageCheck check(theFile, pageSize, pageCount);
    return check.IsTreeSound(U64(meta + kMetaFreeDb + kDbRoot), U16(meta + kMetaFreeDb + kDbDepth), true) &&
           check.IsTreeSound(U64(meta + kMetaMainDb + kDbRoot), U16(meta + kMetaMainDb + kDbDepth), false) &&
           check.IsFreeListSound();
}
