#pragma once
// zBlockedStream: an in-memory stream whose bytes live in a chain of small blocks, so that bytes
// can be inserted or deleted in the middle of a long text without moving everything behind them.
// Reads and writes stay within the stream's length; InsertBytes and MoveTail make room. Bytes of
// a gap that was opened and not yet written are zero.
//
// Invariants (IsConsistent): the blocks are in position order, the first starts at 0, each next
// one starts where the one before ends, the last ends at the length, and no block but the last is
// empty. There is always at least one block.

#include "platform/core/stream.h"
#include "store/block.h"

#include <cstdint>
#include <memory>
#include <vector>

class zBlockedStream : public cStream {
    OV_CLASS(zBlockedStream, cStream)

    // Every block the stream makes has theBlockSize bytes of room (at least 1).
    explicit zBlockedStream(uint16_t theBlockSize);
    ~zBlockedStream() override;

    // Cuts the stream, or extends it by a zeroed gap; the position stays within the length.
    bool SetLength(uint32_t theLength) override;
    // Moves min(theCount, length - position) bytes and sets theCount to that number; answers true
    // only when all that was asked for moved (a read that reaches the end still delivers). Write
    // overwrites and never extends the stream.
    bool Read(void* theBuffer, uint32_t& theCount) override;
    bool Write(const void* theBuffer, uint32_t& theCount) override;

    // Moves every byte from theFrom to the end so that they begin at theTo: deletes
    // [theTo, theFrom) or opens a gap of theTo - theFrom bytes at theFrom. False, and no change,
    // when theTo equals theFrom or theFrom lies past the length.
    virtual bool MoveTail(uint32_t theTo, uint32_t theFrom);
    // Opens room at thePosition and writes theCount bytes there. False when the position lies past
    // the length, the buffer is null or the count is 0.
    virtual bool InsertBytes(uint32_t thePosition, const void* theBuffer, uint32_t& theCount);
    // False unless theCount > 0 and the range lies within the stream.
    virtual bool DeleteBytes(uint32_t thePosition, uint32_t theCount);
    // One empty block, position and length 0.
    virtual void Clear();

    uint16_t GetBlockSize() const { return myBlockSize; }
    int32_t GetBlockCount() const { return int32_t(myBlocks.size()); }
    bool IsValidIndex(int32_t theIndex) const { return theIndex >= 0 && theIndex < GetBlockCount(); }
    virtual bool IsConsistent() const;
    bool IsEmpty() const { return myLength == 0; }
    zBlock* GetBlock(int32_t theIndex) const { return IsValidIndex(theIndex) ? myBlocks[size_t(theIndex)].get() : nullptr; }
    // The block that holds thePosition: the last index for the length itself, the last index + 1
    // past it.
    int32_t IndexOf(uint32_t thePosition) const;
    int32_t GetLastIndex() const { return GetBlockCount() - 1; }
    // A new block of the block size starting at theStart, inserted at theIndex.
    zBlock& InsertBlock(int32_t theIndex, uint32_t theStart);
    void RemoveBlock(int32_t theIndex);
    // A new block after theIndex that takes block theIndex's bytes from thePosition on; block
    // theIndex then ends at thePosition.
    zBlock& SplitBlock(int32_t theIndex, uint32_t thePosition);

private:
    // Moves bytes between the stream and theBuffer from the position on.
    uint32_t Copy(uint8_t* theBuffer, uint32_t theCount, bool theToStream);
    // Answers the index after which the starts of later blocks still need shifting.
    int32_t DeleteRange(uint32_t theTo, uint32_t theFrom);
    int32_t OpenGap(uint32_t theTo, uint32_t theFrom);

    uint16_t myBlockSize;
    std::vector<std::unique_ptr<zBlock>> myBlocks;
};
