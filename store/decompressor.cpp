/*
 * Turns a linearized byte buffer into values and lists, moving one offset forward through it.
 * Fixed-size reads go through Take, which checks the bytes left, advances the offset and hands
 * back a pointer into the buffer. Variable-length fields peek at their length or count first, so
 * that the whole field can be checked before the offset moves. Value and object lists then read
 * their elements back through this same cursor.
 */
#include "store/decompressor.h"

#include "platform/core/file.h"
#include "platform/core/file_spec.h"
#include "platform/core/stream.h"
#include "platform/core/string.h"
#include "platform/frame/kes_general.h"
#include "platform/frame/time_stamp.h"
#include "items/pointer_list.h"
#include "items/simple_list.h"
#include "items/simple_oid_list.h"
#include "store/linearizer.h"
#include "store/linearizer_settings.h"
#include "store/pod_info.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// cFile's Create with write access (its Write mode is hidden behind the member function's name).
constexpr uint16_t kCreateForWriting = cFile::Create | 0x0001;

inline uint16_t Get16(const uint8_t* theAt) { return uint16_t(theAt[0] | (theAt[1] << 8)); }

inline uint32_t Get32(const uint8_t* theAt)
{
    // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more would run
    // into the sign bit. Bytes 78 56 34 12 give 0x12345678.
    return uint32_t(theAt[0]) | uint32_t(theAt[1]) << 8 | uint32_t(theAt[2]) << 16 | uint32_t(theAt[3]) << 24;
}

} // namespace

zDecompressor::zDecompressor() : myPriorityTag(zLinearizerSettings::Get().HasPriorityTag()) {}

zDecompressor::zDecompressor(const void* theBuffer, uint32_t theLength, uint16_t theOption)
    : zDecompressor()
{
    Init(theBuffer, theLength, theOption);
}

zDecompressor::zDecompressor(const zLinearizer& theSource)
    : zDecompressor(theSource.GetBuffer(), theSource.GetLength(), theSource.GetOption())
{
    // The delegated constructors took the tag from the global settings; the source's own tag must
    // replace it, since ReadsRequestCode depends on it.
    myPriorityTag = theSource.HasPriorityTag();
}

void zDecompressor::Init(const void* theBuffer, uint32_t theLength, uint16_t theOption)
{
    myStart = static_cast<const uint8_t*>(theBuffer);
    myPosition = 0;
    // A null buffer counts as empty, so a read of one byte or more raises before the pointer is
    // used.
    myLength = theBuffer ? theLength : 0;
    myOption = theOption;
    myBlockMark = 0;
}

void zDecompressor::RaiseMalformed(std::string_view theWhat)
{
    throw xKesGeneral(kMalformed, xKesGeneral::KeepRunning, std::string(theWhat));
}

void zDecompressor::RaiseShort(uint64_t theNeeded) const
{
    RaiseMalformed("linearized form is short: " + std::to_string(theNeeded) + " bytes needed at offset " +
                   std::to_string(myPosition) + " of " + std::to_string(myLength));
}

const uint8_t* zDecompressor::Take(uint32_t theCount)
{
    // Compared with the bytes left, because position plus count could wrap in 32 bits. The check
    // also keeps the position at or below the length, so GetRemaining cannot underflow.
    if (theCount > GetRemaining())
        RaiseShort(theCount);
    const uint8_t* at = myStart + myPosition;
    myPosition += theCount;
    return at;
}

uint8_t zDecompressor::ReadByte() { return *Take(1); }

uint16_t zDecompressor::ReadUShort() { return Get16(Take(2)); }

uint32_t zDecompressor::ReadULong() { return Get32(Take(4)); }

void zDecompressor::ReadzOID(zOID& theID)
{
    const uint8_t* at = Take(8);
    theID.SetHalves(Get32(at), Get32(at + 4));
}

void zDecompressor::ReadzOIDList(zSimplezOIDList& theList)
{
    // The whole list is checked before anything moves.
    const uint32_t head = IsWireForm() ? 2 : 4;
    if (GetRemaining() < head)
        RaiseShort(head);
    const uint8_t* at = myStart + myPosition;
    const uint16_t flags = IsWireForm() ? 0 : Get16(at);
    // The count is the last word of the head in both forms. Store form with 3 ids: 4 + 24 = 28
    // bytes. Wire form with 600 ids: 4802 bytes are consumed, but only 500 ids (4000 bytes) are
    // copied.
    const uint16_t count = Get16(at + head - 2);
    const uint64_t total = head + 8ull * count;
    if (total > GetRemaining())
        RaiseShort(total);
    // The wire form keeps at most 500 ids; the surplus is consumed all the same.
    const uint16_t kept = IsWireForm() ? std::min(count, kWireListCap) : count;
    const uint16_t before = theList.GetCount();
    // Room must exist before the raw copy, which writes behind the current count; AddToCount then
    // makes the copied ids part of the list.
    theList.Reserve(uint32_t(before) + kept);
    if (kept != 0)
        std::memcpy(theList.GetArray() + before, at + head, 8 * size_t(kept));
    theList.AddToCount(kept);
    theList.SetFlags(flags);
    myPosition += static_cast<uint32_t>(total);
}

void zDecompressor::ReadTime(cTimeStamp& theTime) { theTime.SetValue(ReadULong()); }

void zDecompressor::ReadPodInfo(zPodInfo& theInfo)
{
    const uint8_t* at = Take(14);
    theInfo.myPartNumber = Get16(at);
    theInfo.myFlags = Get16(at + 2);
    theInfo.myFileForm = Get16(at + 4);
    theInfo.myContentSize = Get32(at + 6);
    theInfo.myExpectedSize = Get32(at + 10);
}

void zDecompressor::ReadString(cString& theText)
{
    if (GetRemaining() < 2)
        RaiseShort(2);
    const uint32_t length = Get16(myStart + myPosition);
    // The length was only peeked at, so one Take covers word and text, and a cut-off string leaves
    // the cursor on its length word.
    const uint8_t* at = Take(2 + length);
    theText.Assign(reinterpret_cast<const char*>(at + 2), length);
}

void zDecompressor::ReadFileSpec(cFileSpec& theSpec)
{
    if (GetRemaining() < 2)
        RaiseShort(2);
    const uint32_t length = Get16(myStart + myPosition);
    // A 5-byte name takes 11 bytes: the length word, the text at offset 2 and the flags at offset
    // 7.
    const uint8_t* at = Take(2 + length + 4);
    theSpec.SetFromStringWithFlags(std::string_view(reinterpret_cast<const char*>(at + 2), length),
                                   Get32(at + 2 + length));
}

void zDecompressor::ReadValueList(zSimpleList& theList)
{
    if (GetRemaining() < 2)
        RaiseShort(2);
    const uint16_t count = Get16(myStart + myPosition);
    const uint64_t total = 2 + uint64_t(count) * theList.GetElementSize();
    if (total > GetRemaining())
        RaiseShort(total);
    myPosition += 2;
    theList.Clear();
    theList.SetCapacity(count);
    theList.SetCount(count);
    theList.ReadElements(*this);
}

void zDecompressor::ReadObjectList(zPointerList& theList)
{
    const uint16_t count = ReadUShort();
    // Every element takes at least one byte: a count the rest cannot hold is refused before
    // anything is allocated for it.
    if (count > GetRemaining())
        RaiseMalformed("object list of " + std::to_string(count) + " elements in " +
                       std::to_string(GetRemaining()) + " bytes");
    theList.DeleteAll();
    theList.Reserve(count);
    theList.ReadElements(*this, count);
}

void zDecompressor::ReadBytes(void* theDest, uint32_t theCount)
{
    const uint8_t* at = Take(theCount);
    // With a count of 0 a pointer may be null, which memcpy does not accept.
    if (theCount != 0)
        std::memcpy(theDest, at, theCount);
}

uint32_t zDecompressor::ReadIntoStream(cStream& theStream, uint32_t theCount)
{
    if (theCount > GetRemaining())
        RaiseShort(theCount);
    uint32_t count = theCount;
    if (!theStream.Write(myStart + myPosition, count))
        count = 0;
    // The cursor passes only what the stream took; after a failed write it stays where it was.
    count = std::min(count, theCount);
    myPosition += count;
    return count;
}

uint32_t zDecompressor::ReadIntoFile(const cFileSpec& theFile, uint32_t theCount)
{
    if (theCount > GetRemaining())
        RaiseShort(theCount);
    // Reached only when enough bytes are left, so short input neither creates nor truncates the
    // file.
    cFile file(theFile);
    file.Open(kCreateForWriting);
    uint32_t count = theCount;
    file.Write(myStart + myPosition, count);
    file.Close();
    count = std::min(count, theCount);
    myPosition += count;
    return count;
}

void zDecompressor::Skip(uint32_t theCount) { Take(theCount); }

void zDecompressor::BeginLengthBlock()
{
    ReadUShort();
    myBlockMark = myPosition;
}
