#pragma once
// The growable byte buffer into which every stored record and every service message is written
// (linearized). Little-endian, unaligned, no tags. Option 0 is the store form; any other option is
// the wire form: zOID lists lose their flag word, storables their state word, and while the
// priority tag is on every object leads with its request code.
//
// A write either appends all its bytes or raises the program's error and appends nothing: the
// buffer never passes "LinearizerMaxSize", nor 65535 bytes, nor writes a count that does not fit
// its 16 bits.

#include "platform/core/object.h"
#include "items/forward.h"
#include "store/forward.h"

#include <cstdint>
#include <string_view>

class cFileSpec;
class cStream;
class cTimeStamp;

class zLinearizer : public cObject {
    OV_CLASS(zLinearizer, cObject)

    enum Option : uint16_t { StoreForm = 0, WireForm = 1 };
    // The program's message code for a linearization that does not fit.
    static constexpr uint16_t kTooLarge = 13164;

    // Option 0 and a buffer of "LinearizerDefaultSize" bytes.
    zLinearizer();
    // A buffer of theSize bytes (0: "LinearizerDefaultSize").
    zLinearizer(uint32_t theSize, uint16_t theOption);
    ~zLinearizer() override;
    zLinearizer(const zLinearizer&) = delete;
    zLinearizer& operator=(const zLinearizer&) = delete;

    // The buffer stays the linearizer's; copy the bytes before it goes.
    virtual const uint8_t* GetBuffer() const { return myStart; }
    uint32_t GetLength() const { return static_cast<uint32_t>(myCursor - myStart); }
    uint32_t GetCapacity() const { return static_cast<uint32_t>(myEnd - myStart); }
    uint32_t GetFree() const { return static_cast<uint32_t>(myEnd - myCursor); }

    uint16_t GetOption() const { return myOption; }
    bool IsWireForm() const { return myOption != StoreForm; }
    // Whether objects written in wire form lead with their request code; from "PriorityTag" at
    // construction, settable so that one program can write for peers that differ.
    bool HasPriorityTag() const { return myPriorityTag; }
    void SetPriorityTag(bool theOn) { myPriorityTag = theOn; }
    bool WritesRequestCode() const { return IsWireForm() && myPriorityTag; }
    uint16_t GetLengthMark() const { return myLengthMark; }
    // From now on every buffer this linearizer lets go of is zeroed first (a message that carries
    // a password); it stays so for the linearizer's life.
    void SetSensitive() { mySensitive = true; }
    bool IsSensitive() const { return mySensitive; }
    // The bytes go into an element's content, whose length is 32-bit, not into a record or a
    // message: the record limits ("LinearizerMaxSize", 65535) do not apply, only kContentMaxSize.
    void SetContentForm() { myIsContent = true; }
    bool IsContentForm() const { return myIsContent; }
    static constexpr uint32_t kContentMaxSize = 0x10000000;
    // Largest number of bytes this linearizer may hold.
    uint32_t GetLimit() const;

    // Starts again at the buffer start with a new option; keeps the buffer when its capacity lies
    // within theSize .. theSize + 2 x "LinearizerDefaultIncrease", else makes a new one of theSize.
    void Reset(uint32_t theSize, uint16_t theOption);
    // Shrinks the buffer to the bytes written when at least "LinearizerDefaultSize" are free.
    void Trim();
    // Grows to max(used + theAsked, used + used / 2), never past GetLimit().
    void Grow(uint32_t theAsked);
    // Makes sure theCount more bytes fit: grows by theCount + "LinearizerDefaultIncrease" when no
    // more than theCount bytes are free. Raises the program's error when they cannot fit.
    void MakeRoom(uint32_t theCount);

    void WriteByte(uint8_t theValue);
    void WriteChar(char theValue) { WriteByte(static_cast<uint8_t>(theValue)); }
    void WriteUShort(uint16_t theValue);
    void WriteShort(int16_t theValue) { WriteUShort(static_cast<uint16_t>(theValue)); }
    void WriteULong(uint32_t theValue);
    void WriteLong(int32_t theValue) { WriteULong(static_cast<uint32_t>(theValue)); }
    virtual void WritezOID(const zOID& theID);
    // [flag word, store form only] count, ids.
    virtual void WritezOIDList(const zSimplezOIDList& theList);
    void WriteTime(const cTimeStamp& theTime);
    // 16-bit length, then the bytes; no terminator.
    void WriteString(std::string_view theText);
    void WritePodInfo(const zPodInfo& theInfo);
    // The name as a string, then the 32-bit flag word.
    void WriteFileSpec(const cFileSpec& theSpec);
    // Count, then each element through the list's own writer.
    void WriteValueList(const zSimpleList& theList);
    void WriteObjectList(const zPointerList& theList);
    void WriteBytes(const void* theSource, uint32_t theCount);
    // Lets the stream read up to theCount bytes straight into the buffer; answers the count read.
    uint32_t WriteFromStream(cStream& theStream, uint32_t theCount);

    // A 16-bit length of the bytes written between the two calls, in front of them. Blocks do not
    // nest: a second Begin replaces the mark and the first placeholder keeps 0xFFFF; an End with no
    // block open writes nothing.
    void BeginLengthBlock();
    void EndLengthBlock();

protected:
    // theCount bytes at the cursor after making room; the cursor moves past them.
    uint8_t* Append(uint32_t theCount);

private:
    void Allocate(uint32_t theCapacity);
    void Reallocate(uint32_t theCapacity);
    void Release(uint8_t* theBlock);
    [[noreturn]] void RaiseTooLarge(uint64_t theNeeded) const;

    uint8_t* myStart = nullptr;
    uint8_t* myCursor = nullptr;
    uint8_t* myEnd = nullptr;
    uint16_t myOption = StoreForm;
    uint16_t myLengthMark = 0;
    bool myPriorityTag = false;
    bool mySensitive = false;
    bool myIsContent = false;
};
