/*
 * Stores a byte stream in a chain of blocks that follow one another without gaps. There is always
 * at least one block, and only the last may be empty; IndexOf relies on both. Reads and writes go
 * through Copy and never change the length. Changes of length go through MoveTail, which lets
 * DeleteRange or OpenGap rework the blocks at the spot and then shifts the starts of those behind
 * it.
 */
#include "store/blocked_stream.h"

#include <algorithm>
#include <cstring>

// A block size of 0 is raised to 1, since OpenGap's filler loop would otherwise never advance.
zBlockedStream::zBlockedStream(uint16_t theBlockSize) : myBlockSize(std::max<uint16_t>(theBlockSize, 1))
{
    InsertBlock(0, 0);
}

zBlockedStream::~zBlockedStream() = default;

bool zBlockedStream::SetLength(uint32_t theLength)
{
    // MoveTail cannot refuse here: the lengths differ, the tail starts at the end, and the new
    // length fits in 32 bits.
    if (theLength != myLength)
        MoveTail(theLength, myLength);
    return true;
}

uint32_t zBlockedStream::Copy(uint8_t* theBuffer, uint32_t theCount, bool theToStream)
{
    // The count is cut to what lies before the end: at position 90 of 100, a request for 20 gives
    // 10, and Read and Write then answer false. It also means that the position always lies inside
    // a block while n is above 0, so each pass makes progress.
    uint32_t n = std::min(theCount, myLength - std::min(myPosition, myLength));
    uint32_t done = 0;
    while (n > 0) {
        zBlock& block = *myBlocks[size_t(IndexOf(myPosition))];
        const uint32_t take = std::min(n, block.GetEnd() - myPosition);
        const zAcquireBlockPointer at(block, myPosition);
        if (theToStream)
            std::memcpy(at.Get(), theBuffer + done, take);
        else
            std::memcpy(theBuffer + done, at.Get(), take);
        myPosition += take;
        done += take;
        n -= take;
    }
    return done;
}

bool zBlockedStream::Read(void* theBuffer, uint32_t& theCount)
{
    const uint32_t asked = theCount;
    theCount = Copy(static_cast<uint8_t*>(theBuffer), asked, false);
    return theCount == asked;
}

bool zBlockedStream::Write(const void* theBuffer, uint32_t& theCount)
{
    const uint32_t asked = theCount;
    // The const_cast is harmless because Copy only reads the buffer when theToStream is true.
    theCount = Copy(static_cast<uint8_t*>(const_cast<void*>(theBuffer)), asked, true);
    return theCount == asked;
}

int32_t zBlockedStream::IndexOf(uint32_t thePosition) const
{
    if (thePosition > myLength)
        return GetLastIndex() + 1;
    if (thePosition == myLength)
        return GetLastIndex();
    // The blocks are in position order and none but the last is empty: the holder is the last
    // block that starts at or before the position.
    auto after = std::upper_bound(myBlocks.begin(), myBlocks.end(), thePosition,
                                  [](uint32_t p, const std::unique_ptr<zBlock>& b) { return p < b->GetStart(); });
    // With blocks starting at 0, 100 and 200, position 150 finds the one at 200, and one step back
    // gives index 1.
    return int32_t(after - myBlocks.begin()) - 1;
}

zBlock& zBlockedStream::InsertBlock(int32_t theIndex, uint32_t theStart)
{
    auto block = std::make_unique<zBlock>(myBlockSize);
    block->SetStart(theStart);
    theIndex = std::clamp(theIndex, 0, GetBlockCount());
    // The chain holds pointers, so references to other blocks stay valid after an insertion;
    // SplitBlock and OpenGap rely on this.
    return **myBlocks.insert(myBlocks.begin() + theIndex, std::move(block));
}

void zBlockedStream::RemoveBlock(int32_t theIndex)
{
    if (IsValidIndex(theIndex))
        myBlocks.erase(myBlocks.begin() + theIndex);
}

zBlock& zBlockedStream::SplitBlock(int32_t theIndex, uint32_t thePosition)
{
    zBlock& old = *myBlocks[size_t(theIndex)];
    const uint32_t end = old.GetEnd();
    zBlock& made = InsertBlock(theIndex + 1, thePosition);
    made.SetEnd(end);
    std::memcpy(made.GetData(), zAcquireBlockPointer(old, thePosition).Get(), end - thePosition);
    // The old block is cut only after its tail has been copied. A split at its end gives an empty
    // new block.
    old.SetEnd(thePosition);
    return made;
}

// Returns the index of the last block whose start is already right; MoveTail shifts those after
// it. With blocks of 10 at 0, 10 and 20, deleting from 5 to 25 ends the first at 5, moves the last
// five bytes to the front of the third, starts it at 5, drops the second and returns 1.
int32_t zBlockedStream::DeleteRange(uint32_t theTo, uint32_t theFrom)
{
    int32_t t = IndexOf(theTo);
    int32_t v = IndexOf(theFrom);
    if (t == v) {
        zBlock& block = *myBlocks[size_t(t)];
        // Only the last block can get here, since a position at any other block's end belongs to
        // the next one.
        if (GetBlockCount() > 1 && theTo == block.GetStart() && theFrom == block.GetEnd()) {
            RemoveBlock(t);
            return t - 1;
        }
        block.MoveWithin(theTo, theFrom);
        return t;
    }
    myBlocks[size_t(t)]->SetEnd(theTo);
    // An empty block must not stay inside the chain, and removing it moves both indices down by
    // one.
    if (myBlocks[size_t(t)]->GetUsed() == 0) {
        RemoveBlock(t);
        --t;
        --v;
    }
    zBlock& holder = *myBlocks[size_t(v)];
    // MoveWithin takes stream positions, so the start may change only after the bytes have moved.
    holder.MoveWithin(holder.GetStart(), theFrom);
    holder.SetStart(theTo);
    myBlocks.erase(myBlocks.begin() + (t + 1), myBlocks.begin() + v);
    return t + 1;
}

// Returns the index of the block holding the tail, whose start is already right. For a gap of 25
// at position 4 in one full block of 10, the tail moves to a new block at 29, the old block is
// refilled to 10, and fillers of 10 and 9 bytes cover the rest.
int32_t zBlockedStream::OpenGap(uint32_t theTo, uint32_t theFrom)
{
    const uint32_t diff = theTo - theFrom;
    const int32_t t = IndexOf(theFrom);
    zBlock& block = *myBlocks[size_t(t)];
    if (diff <= block.GetFree()) {
        block.MoveWithin(theTo, theFrom);
        return t;
    }
    zBlock& split = SplitBlock(t, theFrom);
    split.SetStart(theTo);
    const uint32_t taken = std::min<uint32_t>(block.GetFree(), diff);
    block.SetEnd(block.GetEnd() + taken);
    uint32_t rest = diff - taken;
    int32_t at = t + 1;
    uint32_t start = block.GetEnd();
    while (rest > 0) {
        zBlock& filler = InsertBlock(at++, start);
        const uint32_t fill = std::min<uint32_t>(rest, myBlockSize);
        filler.SetEnd(start + fill);
        start += fill;
        rest -= fill;
    }
    return at;   // the split-off block
}

bool zBlockedStream::MoveTail(uint32_t theTo, uint32_t theFrom)
{
    if (theTo == theFrom || theFrom > myLength)
        return false;
    const bool deleting = theTo < theFrom;
    // Room past 4 GB cannot be addressed.
    if (!deleting && uint64_t(myLength) + (theTo - theFrom) > UINT32_MAX)
        return false;
    const int32_t last = deleting ? DeleteRange(theTo, theFrom) : OpenGap(theTo, theFrom);
    for (int32_t i = last + 1; i < GetBlockCount(); ++i) {
        zBlock& block = *myBlocks[size_t(i)];
        block.SetStart(deleting ? block.GetStart() - (theFrom - theTo) : block.GetStart() + (theTo - theFrom));
    }
    myLength = deleting ? myLength - (theFrom - theTo) : myLength + (theTo - theFrom);
    // The position does not travel with the tail; it is only pulled back when the stream has
    // become shorter than it.
    myPosition = std::min(myPosition, myLength);
    return true;
}

bool zBlockedStream::InsertBytes(uint32_t thePosition, const void* theBuffer, uint32_t& theCount)
{
    if (thePosition > myLength || theBuffer == nullptr || theCount == 0)
        return false;
    if (!MoveTail(thePosition + theCount, thePosition))
        return false;
    // The gap is already part of the stream, so Write can fill it, leaving the position just past
    // the inserted bytes.
    Seek(thePosition);
    return Write(theBuffer, theCount);
}

bool zBlockedStream::DeleteBytes(uint32_t thePosition, uint32_t theCount)
{
    // The sum is made in 64 bits, so a large count cannot wrap round and pass the test.
    if (theCount == 0 || uint64_t(thePosition) + theCount > myLength)
        return false;
    return MoveTail(thePosition, thePosition + theCount);
}

void zBlockedStream::Clear()
{
    myBlocks.clear();
    // A fresh empty block goes in at once, because IndexOf needs a last block even at length 0.
    InsertBlock(0, 0);
    myPosition = 0;
    myLength = 0;
}

// Checks the chain's rules: a first block at 0, no block over its capacity, none empty but the
// last, each starting where the one before ends, and the last ending at myLength.
bool zBlockedStream::IsConsistent() const
{
    if (myBlocks.empty() || myBlocks.front()->GetStart() != 0)
        return false;
    for (size_t i = 0; i < myBlocks.size(); ++i) {
        const zBlock& block = *myBlocks[i];
        if (block.GetUsed() > block.GetCapacity())
            return false;
        if (i + 1 < myBlocks.size() && (block.GetUsed() == 0 || myBlocks[i + 1]->GetStart() != block.GetEnd()))
            return false;
    }
    return myBlocks.back()->GetEnd() == myLength;
}
