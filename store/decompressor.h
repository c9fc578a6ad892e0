#pragma once
// The read cursor over bytes in the linearized form: the reading constructors of every stored or
// received object read their fields from it in the order they were written.
//
// Every read is bounded by the buffer's length: a read that would pass it, or a count that the rest
// of the buffer cannot hold, raises the program's error (xKesGeneral, message code
// zDecompressor::kMalformed, the application kept running), so the object under construction is
// never built. A single value or a zOID list that does not fit moves nothing. The buffer stays the
// caller's.

#include "platform/core/object.h"
#include "items/forward.h"
#include "store/forward.h"

#include <cstdint>
#include <string_view>

class cFileSpec;
class cStream;
class cString;
class cTimeStamp;

class zDecompressor : public cObject {
    OV_CLASS(zDecompressor, cObject)

    // The program's message code for a short or malformed linearized form.
    static constexpr uint16_t kMalformed = 13164;
    // The wire form reads at most this many ids of a zOID list; the rest are skipped.
    static constexpr uint16_t kWireListCap = 500;

    zDecompressor();
    zDecompressor(const void* theBuffer, uint32_t theLength, uint16_t theOption);
    // Reads back what a linearizer holds, in its option and priority tag.
    explicit zDecompressor(const zLinearizer& theSource);
    // Points at another buffer; the class id is kept.
    void Init(const void* theBuffer, uint32_t theLength, uint16_t theOption);

    const uint8_t* GetBuffer() const { return myStart; }
    uint32_t GetLength() const { return myLength; }
    uint32_t GetPosition() const { return myPosition; }
    uint32_t GetRemaining() const { return myLength - myPosition; }
    bool IsAtEnd() const { return myPosition == myLength; }

    uint16_t GetOption() const { return myOption; }
    bool IsWireForm() const { return myOption != 0; }
    // Whether objects read in wire form lead with their request code (see zLinearizer).
    bool HasPriorityTag() const { return myPriorityTag; }
    void SetPriorityTag(bool theOn) { myPriorityTag = theOn; }
    bool ReadsRequestCode() const { return IsWireForm() && myPriorityTag; }

    // The class id that the constructor table read last, for factories serving several ids.
    uint16_t GetClassID() const { return myClassID; }
    void SetClassID(uint16_t theID) { myClassID = theID; }
    // The request code that led the object, when the stream carries one (ReadsRequestCode).
    uint16_t GetRequestCode() const { return myRequestCode; }
    void SetRequestCode(uint16_t theCode) { myRequestCode = theCode; }
    // The version word that the storable part read, for the readers of the subclasses.
    uint16_t GetVersion() const { return myVersion; }
    void SetVersion(uint16_t theVersion) { myVersion = theVersion; }
    uint32_t GetBlockMark() const { return myBlockMark; }

    void ReadByte(uint8_t& theValue) { theValue = ReadByte(); }
    void ReadChar(char& theValue) { theValue = static_cast<char>(ReadByte()); }
    void ReadUShort(uint16_t& theValue) { theValue = ReadUShort(); }
    void ReadShort(int16_t& theValue) { theValue = static_cast<int16_t>(ReadUShort()); }
    void ReadULong(uint32_t& theValue) { theValue = ReadULong(); }
    void ReadLong(int32_t& theValue) { theValue = static_cast<int32_t>(ReadULong()); }
    uint8_t ReadByte();
    uint16_t ReadUShort();
    uint32_t ReadULong();

    virtual void ReadzOID(zOID& theID);
    // Store form: flag word, count, ids. Wire form: count, ids; at most 500 are kept, the rest
    // are consumed so that the fields behind the list stay in step. The list is expected empty.
    virtual void ReadzOIDList(zSimplezOIDList& theList);
    void ReadTime(cTimeStamp& theTime);
    void ReadPodInfo(zPodInfo& theInfo);
    void ReadString(cString& theText);
    void ReadFileSpec(cFileSpec& theSpec);
    // Count, then the list's own reader; the list is sized to the count first.
    void ReadValueList(zSimpleList& theList);
    void ReadObjectList(zPointerList& theList);
    void ReadBytes(void* theDest, uint32_t theCount);
    // Hands theCount bytes at the cursor to the stream; answers the count it wrote.
    uint32_t ReadIntoStream(cStream& theStream, uint32_t theCount);
    // Writes theCount bytes at the cursor into the file (created or truncated); answers the count.
    // The caller has confined the file's name to its directory.
    uint32_t ReadIntoFile(const cFileSpec& theFile, uint32_t theCount);
    void Skip(uint32_t theCount);

    // Reads the block's length (kept for readers that skip); the block's fields are read one by one.
    void BeginLengthBlock();
    void EndLengthBlock() { myBlockMark = 0; }

    // Raises the program's error for input that cannot be what the reader expects.
    [[noreturn]] static void RaiseMalformed(std::string_view theWhat);

protected:
    // theCount bytes at the cursor, which moves past them; raises when fewer are left.
    const uint8_t* Take(uint32_t theCount);

private:
    [[noreturn]] void RaiseShort(uint64_t theNeeded) const;

    const uint8_t* myStart = nullptr;
    uint32_t myPosition = 0;
    uint32_t myLength = 0;
    uint16_t myOption = 0;
    uint16_t myClassID = 0;
    uint32_t myBlockMark = 0;
    uint16_t myVersion = 0;
    uint16_t myRequestCode = 0;
    bool myPriorityTag = false;
};
