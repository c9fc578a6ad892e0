/*
 * Builds a little-endian byte image in one heap block described by start, cursor and end pointers.
 * The writers get their space from Append or MakeRoom; MakeRoom refuses what would pass the limit
 * and otherwise lets Grow and Reallocate enlarge the block. Growth can move the block, so a
 * pointer into it holds only until the next write, and the length block remembers an offset
 * instead. Writers of several fields reserve the total first where a refusal halfway would leave a
 * partial record.
 */
#include "store/linearizer.h"

#include "platform/core/file_spec.h"
#include "platform/core/library_errors.h"
#include "platform/core/stream.h"
#include "platform/frame/kes_general.h"
#include "platform/frame/time_stamp.h"
#include "items/pointer_list.h"
#include "items/simple_list.h"
#include "items/simple_oid_list.h"
#include "store/linearizer_settings.h"
#include "store/pod_info.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The allocator is asked for 4 bytes beyond the capacity, so a block is never empty.
constexpr uint32_t kSlack = 4;

// Storing single bytes works at unaligned addresses and on any host byte order: 0x1234 becomes 34
// 12.
inline void Put16(uint8_t* theAt, uint16_t theValue)
{
    theAt[0] = uint8_t(theValue);
    theAt[1] = uint8_t(theValue >> 8);
}

inline void Put32(uint8_t* theAt, uint32_t theValue)
{
    theAt[0] = uint8_t(theValue);
    theAt[1] = uint8_t(theValue >> 8);
    theAt[2] = uint8_t(theValue >> 16);
    theAt[3] = uint8_t(theValue >> 24);
}

const zLinearizerSettings& Settings() { return zLinearizerSettings::Get(); }

} // namespace

zLinearizer::zLinearizer() : zLinearizer(0, StoreForm) {}

zLinearizer::zLinearizer(uint32_t theSize, uint16_t theOption)
    : myOption(theOption), myPriorityTag(Settings().HasPriorityTag())
{
    Allocate(theSize == 0 ? Settings().GetDefaultSize() : theSize);
}

zLinearizer::~zLinearizer() { Release(myStart); }

void zLinearizer::Release(uint8_t* theBlock)
{
    // The size comes from the current pointers, so a block must be released before myStart and
    // myEnd are set to its successor. explicit_bzero is used because a plain memset just before
    // free may be optimized away.
    if (mySensitive && theBlock)
        explicit_bzero(theBlock, GetCapacity() + kSlack);
    std::free(theBlock);
}

uint32_t zLinearizer::GetLimit() const
{
    if (myIsContent)
        return kContentMaxSize;
    return std::min(Settings().GetMaxSize(), zLinearizerSettings::kHardMaxSize);
}

void zLinearizer::Allocate(uint32_t theCapacity)
{
    // Too large a size is cut to the limit without an error; MakeRoom raises later if the bytes
    // really do not fit.
    theCapacity = std::min(theCapacity, GetLimit());
    auto* block = static_cast<uint8_t*>(std::malloc(theCapacity + kSlack));
    // Raised before the old block is released, so a failed allocation leaves the linearizer as it
    // was.
    if (!block)
        throw xMemoryExhausted(theCapacity + kSlack);
    Release(myStart);
    myStart = myCursor = block;
    myEnd = block + theCapacity;
}

void zLinearizer::Reallocate(uint32_t theCapacity)
{
    // Taken before the block moves, as the cursor has to be set again at the same distance from
    // the new start.
    const uint32_t used = GetLength();
    uint8_t* block = nullptr;
    if (mySensitive) {
        // realloc could leave the old bytes behind in freed memory.
        block = static_cast<uint8_t*>(std::malloc(theCapacity + kSlack));
        if (block) {
            std::memcpy(block, myStart, std::min(used, theCapacity));
            Release(myStart);
        }
    } else {
        block = static_cast<uint8_t*>(std::realloc(myStart, theCapacity + kSlack));
    }
    // On failure the old block is still owned and intact in both branches.
    if (!block)
        throw xMemoryExhausted(theCapacity + kSlack);
    myStart = block;
    myCursor = block + used;
    myEnd = block + theCapacity;
}

// The sensitive, content and priority tag settings outlast a reset; only the option, the length
// mark and the written bytes go.
void zLinearizer::Reset(uint32_t theSize, uint16_t theOption)
{
    myOption = theOption;
    myLengthMark = 0;
    if (theSize == 0)
        theSize = Settings().GetDefaultSize();
    const uint64_t capacity = GetCapacity();
    // With an increase of 512 and theSize 4096, capacities from 4096 to 5120 are reused. A larger
    // block is replaced, so that one big message does not hold its memory for good.
    if (capacity >= theSize && capacity <= uint64_t(theSize) + 2ull * Settings().GetDefaultIncrease())
        myCursor = myStart;
    else
        Allocate(theSize);
}

void zLinearizer::Trim()
{
    // Afterwards no byte is free, so the next write has to grow again. With nothing written, the
    // slack still keeps the block from having size 0.
    if (GetFree() >= Settings().GetDefaultSize())
        Reallocate(GetLength());
}

void zLinearizer::Grow(uint32_t theAsked)
{
    const uint64_t used = GetLength();
    // With 1000 bytes used, asking for 100 gives 1500 and asking for 800 gives 1800. Growing by at
    // least half keeps many small writes from reallocating each time.
    const uint64_t capacity = std::max(used + theAsked, used + used / 2);
    Reallocate(static_cast<uint32_t>(std::min<uint64_t>(capacity, GetLimit())));
}

void zLinearizer::MakeRoom(uint32_t theCount)
{
    const uint64_t needed = uint64_t(GetLength()) + theCount;
    if (needed > GetLimit())
        RaiseTooLarge(needed);
    // An exact fit grows as well. At the limit this changes nothing: with limit 65535, 65533 bytes
    // used and 2 to write, the capacity stays 65535 and the 2 bytes fit.
    if (GetFree() <= theCount)
        Grow(theCount + Settings().GetDefaultIncrease());
}

void zLinearizer::RaiseTooLarge(uint64_t theNeeded) const
{
    throw xKesGeneral(kTooLarge, xKesGeneral::KeepRunning,
                      "linearized form of " + std::to_string(theNeeded) + " bytes passes the largest size, " +
                          std::to_string(GetLimit()) + " bytes");
}

uint8_t* zLinearizer::Append(uint32_t theCount)
{
    MakeRoom(theCount);
    uint8_t* at = myCursor;
    myCursor += theCount;
    return at;
}

void zLinearizer::WriteByte(uint8_t theValue) { *Append(1) = theValue; }

void zLinearizer::WriteUShort(uint16_t theValue) { Put16(Append(2), theValue); }

void zLinearizer::WriteULong(uint32_t theValue) { Put32(Append(4), theValue); }

void zLinearizer::WritezOID(const zOID& theID)
{
    uint8_t* at = Append(8);
    Put32(at, theID.GetFirstHalf());
    Put32(at + 4, theID.GetSecondHalf());
}

void zLinearizer::WritezOIDList(const zSimplezOIDList& theList)
{
    const uint32_t count = theList.GetCount();
    // The room test counts the flag word whether or not it is written.
    MakeRoom(8 * count + 4);
    if (!IsWireForm())
        WriteUShort(theList.GetFlags());
    WriteUShort(static_cast<uint16_t>(count));
    // An id's bytes in memory are its linearized form.
    if (count != 0)
        std::memcpy(Append(8 * count), theList.GetArray(), 8 * size_t(count));
}

void zLinearizer::WriteTime(const cTimeStamp& theTime) { WriteULong(theTime.GetValue()); }

void zLinearizer::WriteString(std::string_view theText)
{
    // The length field has 16 bits, and in content form the limit lies far above that, so MakeRoom
    // alone would not catch a longer text.
    if (theText.size() > 0xFFFF)
        RaiseTooLarge(uint64_t(GetLength()) + 2 + theText.size());
    const auto length = static_cast<uint32_t>(theText.size());
    uint8_t* at = Append(length + 2);
    Put16(at, static_cast<uint16_t>(length));
    if (length != 0)
        std::memcpy(at + 2, theText.data(), length);
}

void zLinearizer::WritePodInfo(const zPodInfo& theInfo)
{
    // Three 16-bit and two 32-bit fields make the 14 bytes, reserved in one step.
    uint8_t* at = Append(14);
    Put16(at, theInfo.myPartNumber);
    Put16(at + 2, theInfo.myFlags);
    Put16(at + 4, theInfo.myFileForm);
    Put32(at + 6, theInfo.myContentSize);
    Put32(at + 10, theInfo.myExpectedSize);
}

void zLinearizer::WriteFileSpec(const cFileSpec& theSpec)
{
    const std::string_view name = theSpec.GetFullPath();
    // The 6 bytes are the 16-bit name length and the 32-bit flags. A longer name is left to
    // WriteString, which raises before writing anything.
    if (name.size() <= 0xFFFF)
        MakeRoom(static_cast<uint32_t>(name.size()) + 6);   // both fields or neither
    WriteString(name);
    WriteULong(theSpec.GetFlags());
}

void zLinearizer::WriteValueList(const zSimpleList& theList)
{
    const uint32_t count = theList.GetCount();
    MakeRoom(count * theList.GetElementSize() + 4);
    WriteUShort(static_cast<uint16_t>(count));
    theList.WriteElements(*this);
}

void zLinearizer::WriteObjectList(const zPointerList& theList)
{
    const uint32_t count = theList.GetCount();
    // Four bytes an object is a first reservation, not a bound; what the elements write through
    // the linearizer makes its own room.
    MakeRoom(4 * count + 4);
    WriteUShort(static_cast<uint16_t>(count));
    theList.WriteElements(*this);
}

void zLinearizer::WriteBytes(const void* theSource, uint32_t theCount)
{
    if (theCount != 0)
        std::memcpy(Append(theCount), theSource, theCount);
}

uint32_t zLinearizer::WriteFromStream(cStream& theStream, uint32_t theCount)
{
    // The stream writes straight to the cursor, so the full count must be free before it is asked.
    MakeRoom(theCount);
    uint32_t count = theCount;
    if (!theStream.Read(myCursor, count))
        count = 0;
    // Keeps the cursor inside the reserved room whatever count the stream reports.
    count = std::min(count, theCount);
    myCursor += count;
    return count;
}

void zLinearizer::BeginLengthBlock()
{
    WriteUShort(0xFFFF);
    // The mark is the offset just behind the placeholder, so it is at least 2 for a first block
    // and 0 can mean that none is open.
    myLengthMark = static_cast<uint16_t>(GetLength());
}

void zLinearizer::EndLengthBlock()
{
    if (myLengthMark == 0)
        return;
    // If the block began at length 10, the mark is 12; after 5 more bytes the length is 17, and 5
    // is written at offset 10.
    Put16(myStart + myLengthMark - 2, static_cast<uint16_t>(GetLength() - myLengthMark));
    myLengthMark = 0;
}
