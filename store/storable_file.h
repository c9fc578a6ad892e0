#pragma once
// zStorableFile: one open record file (".xxx"). The file starts with a 116-byte header, then
// records back to back:
//
//   header   0  version (16, written 0)         8  compaction read position (32; 0 read as 116)
//            2  wasted bytes (32)               12  compaction write position (32; 0 read as 116)
//            6  reserved (16)                   16  100 reserved bytes, zero
//   record   0  used length u (16)  2 slot length s >= u (16)  4 part number (16, never 0xFFFF)
//            6  u data bytes, then s - u bytes of room
//   free     0  free length, low 16   2 high 16   4 0xFFFF   6 free space
//
// Records are appended at the end, rewritten in place while they fit their slot, and freed by
// zeroing their used length. Each record is written with one write (header, data and room), and
// every read, write and seek is checked: a short one raises 13164.

#include "items/oid.h"
#include "platform/core/file.h"
#include "store/kestrin_file.h"

#include <cstdint>
#include <functional>

class zStorableReader;

// The 6-byte header of a record or free block.
struct zRecordHeader {
    static constexpr uint32_t kSize = 6;
    static constexpr uint16_t kFreeBlock = 0xFFFF;

    uint16_t myUsed = 0;
    uint16_t mySlot = 0;
    uint16_t myPart = 0;

    zRecordHeader() = default;
    zRecordHeader(uint16_t theUsed, uint16_t theSlot, uint16_t thePart) : myUsed(theUsed), mySlot(theSlot), myPart(thePart) {}
    static zRecordHeader FreeBlock(uint32_t theLength)
    {
        return {uint16_t(theLength), uint16_t(theLength >> 16), kFreeBlock};
    }

    bool IsFreeBlock() const { return myPart == kFreeBlock; }
    // A record that holds data (not a free block, not freed).
    bool IsLive() const { return !IsFreeBlock() && myUsed > 0; }
    uint32_t GetFreeLength() const { return uint32_t(myUsed) | uint32_t(mySlot) << 16; }
    // Bytes from this header to the next one.
    uint32_t GetSpan() const { return kSize + (IsFreeBlock() ? GetFreeLength() : mySlot); }
    // Data bytes that belong to the record (none for a free block).
    uint32_t GetDataLength() const { return IsFreeBlock() ? 0 : myUsed; }

    void Encode(uint8_t* theBytes) const;
    static zRecordHeader Decode(const uint8_t* theBytes);
};

class zStorableFile : public zKestrinFile {
    OV_CLASS(zStorableFile, zKestrinFile)

    static constexpr uint32_t kHeaderSize = 116;
    static constexpr uint32_t kFull = 0xFFFFFFFF;
    // Reads go through a read-only mapping of the largest file a record address can reach.
    static constexpr uint32_t kMapSize = 1u << 24;

    // Tells the store that a file's free space passed its thresholds (the store asks for its
    // compaction); none is installed while no store is open.
    using CompactionRequest = std::function<void(uint8_t theFileNumber)>;
    static void SetCompactionRequest(CompactionRequest theRequest);

    // The open record file of theFileNumber from the record-file table, made (and opened, or
    // created with its header) when it is not there.
    static zStorableFile& Get(uint8_t theFileNumber);

    explicit zStorableFile(uint8_t theFileNumber);
    ~zStorableFile() override;

    // Opens the file, or creates it with a fresh header when there is none.
    bool Open() override;
    // Opens the file empty, writing no header.
    bool Create() override;
    // Writes the header, then closes.
    bool Close() override;
    void WriteHeader();
    void ReadHeader();

    uint32_t GetLength();
    uint32_t GetWastedBytes() const { return myWastedBytes; }
    uint32_t GetCompactionRead() const { return myCompactionRead; }
    uint32_t GetCompactionWrite() const { return myCompactionWrite; }
    void SetCompactionPositions(uint32_t theRead, uint32_t theWrite);

    // Appends a record (its header, theHeader.myUsed bytes of data and zeroed room up to the
    // slot); answers its offset, or kFull when the file would pass the size limit.
    uint32_t Append(const uint8_t* theData, const zRecordHeader& theHeader);
    // Writes theCount bytes over the record at theOffset when its slot holds them; false when not.
    bool RewriteInPlace(uint32_t theOffset, uint32_t theCount, const uint8_t* theData);
    zRecordHeader ReadRecordHeader(uint32_t theOffset);
    // Puts theID into the record's data (bytes 2-9, after the class id).
    void WritezOID(uint32_t theOffset, const zOID& theID);
    void WriteAt(uint32_t theOffset, const void* theData, uint32_t theCount);
    // The theCount bytes at theOffset where the mapping holds them whole, else null (then read
    // them with ReadAt). Valid until the file is next changed.
    const uint8_t* GetMapped(uint32_t theOffset, uint32_t theCount);
    // Reads exactly theCount bytes at theOffset.
    void ReadAt(uint32_t theOffset, void* theData, uint32_t theCount);
    // Cuts the file at theOffset and clears the wasted bytes.
    void Truncate(uint32_t theOffset);
    // Marks the record free and counts its slot as waste; may ask for the file's compaction.
    void FreeRecord(uint32_t theOffset);
    // Fills the reader from its address: false when no complete record is there.
    bool Read(zStorableReader& theReader);

private:
    std::string Describe() const;
    void Map();
    void Unmap();
    template <class Work>
    auto Checked(const char* theWhat, Work theWork) -> decltype(theWork());
    // Up to theCount bytes at theOffset; answers how many there were.
    uint32_t ReadUpTo(uint32_t theOffset, void* theData, uint32_t theCount);

    cFile myFile;
    const uint8_t* myMap = nullptr;
    uint32_t myLength = 0;   // kept while myLengthKnown: every change goes through this object
    bool myLengthKnown = false;
    uint32_t myWastedBytes = 0;
    uint16_t myReserved = 0;
    uint32_t myCompactionRead = kHeaderSize;
    uint32_t myCompactionWrite = kHeaderSize;
};
