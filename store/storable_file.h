#pragma once
// zStorableFile: one open record file (".xxx"). The file starts with a 116-byte header, then
// records back to back:
//
//   header   0  version (16, written 0)         8  compaction read position (32; 0 read as 116)
//            2  wasted bytes (32)               12  compaction write position (32; 0 read as 116)
//            6  reserved (16)                   16  100 reserved bytes, of which this store uses:
//           16  in-use mark (32): nonzero while a store has the file open; found at open, it
//               means the file was not closed and its chain is walked and its torn tail cut
//           20  last write sequence number (64) handed out when the header was written
//           28  chain journal: offset (32), the 6 header bytes to write there, check (32); set
//               around every rewrite of a header inside the chain, redone when found at open
//           42  zero to the end of the header
//   record   0  used length u (16)  2 slot length s >= u + 12 (16)  4 part number (16, never 0xFFFF)
//            6  u data bytes, then the record's check (12 bytes: the write sequence number (64)
//               and a CRC-32 (32) of used length, part number, data and sequence number), then
//               s - u - 12 bytes of room
//   free     0  free length, low 16   2 high 16   4 0xFFFF   6 free space
//
// The check lives in the slot's room, so the fixed fields keep their places; it lets every load
// tell a damaged record from a sound one, and the index rebuild keep the newest copy of a part.
// A new file's header is all zero past the version but for the in-use mark, which is set as soon
// as the file is open.
//
// A live record is never written over: a changed object goes to a new record, its key is moved,
// and only then is the old record freed. The one in-place change of a record is freeing it (its
// used length becomes 0), which leaves the chain as it was. Headers that change the chain (the
// compaction's moves) go through the journal, so a write cut at any byte leaves a chain that
// the next open can walk. Reads copy from a mapping of the file within the length the store
// knows; a file cut by another program faults that copy, which then reads through the file and
// gives 13164, never a crash.

#include "items/oid.h"
#include "platform/core/file.h"
#include "store/kestrin_file.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
    // The data and the 12-byte check that follows it in the slot (none for a free block or a
    // freed record).
    uint32_t GetCheckedLength() const { return IsLive() && uint32_t(myUsed) + 12 <= mySlot ? myUsed + 12u : GetDataLength(); }

    void Encode(uint8_t* theBytes) const;
    static zRecordHeader Decode(const uint8_t* theBytes);
};

class zStorableFile : public zKestrinFile {
    OV_CLASS(zStorableFile, zKestrinFile)

    static constexpr uint32_t kHeaderSize = 116;
    static constexpr uint32_t kFull = 0xFFFFFFFF;
    // Reads come from a read-only mapping of the largest file a record address can reach.
    static constexpr uint32_t kMapSize = 1u << 24;
    // The check that follows a record's data inside its slot.
    static constexpr uint32_t kCheckSize = 12;
    // The largest data a 16-bit slot can hold with its check.
    static constexpr uint32_t kLargestData = 0xFFFF - kCheckSize;

    // Tells the store that a file's free space passed its thresholds (the store asks for its
    // compaction); none is installed while no store is open.
    using CompactionRequest = std::function<void(uint8_t theFileNumber)>;
    static void SetCompactionRequest(CompactionRequest theRequest);

    // The open record file of theFileNumber from the record-file table, made (and opened, or
    // created with its header) when it is not there.
    static zStorableFile& Get(uint8_t theFileNumber);

    // The slot for theUsed data bytes: the data, its check and theRoom, at most 65535.
    static uint16_t SlotFor(uint32_t theUsed, uint32_t theRoom);
    // The highest write sequence number handed out or found in a file opened so far.
    static uint64_t GetLastSequence();
    // Record files found open (not closed by the store that had them): their live records that
    // no key names must be freed once the index is sound (see zPersistentStore::Open).
    static bool NeedsSweep(uint8_t theFileNumber);
    static void SetSwept(uint8_t theFileNumber);

    explicit zStorableFile(uint8_t theFileNumber);
    ~zStorableFile() override;

    // Opens the file, or creates it with a fresh header when there is none, and marks it in use.
    // A file found marked has its journal redone and its chain cut at the first block that passes
    // the end of the file.
    bool Open() override;
    // Opens the file empty, writing no header.
    bool Create() override;
    // Writes the header without the in-use mark, then closes.
    bool Close() override;
    void WriteHeader();
    void ReadHeader();

    uint32_t GetLength();
    uint32_t GetWastedBytes() const { return myWastedBytes; }
    uint32_t GetCompactionRead() const { return myCompactionRead ? myCompactionRead : kHeaderSize; }
    uint32_t GetCompactionWrite() const { return myCompactionWrite ? myCompactionWrite : kHeaderSize; }
    void SetCompactionPositions(uint32_t theRead, uint32_t theWrite);

    // Appends a record (its header, theHeader.myUsed bytes of data, its check under a new write
    // sequence number and zeroed room up to the slot); answers its offset, or kFull when the
    // file would pass the size limit. The slot must hold the data and the check.
    uint32_t Append(const uint8_t* theData, const zRecordHeader& theHeader);
    zRecordHeader ReadRecordHeader(uint32_t theOffset);
    // Reads the record at theOffset: header, data and check into theBytes (6 + u + 12 bytes).
    // Answers whether it is a live record whose check holds; theSequence (may be null) gets its
    // write sequence number then.
    bool ReadRecord(uint32_t theOffset, std::vector<uint8_t>& theBytes, uint64_t* theSequence = nullptr);
    // Whether theBytes (header, data and check, as ReadRecord gives them) are a sound live record.
    static bool IsSound(const uint8_t* theBytes, uint32_t theCount, uint64_t* theSequence = nullptr);
    // Writes a 6-byte block header at theOffset inside the chain through the journal.
    void WriteChainHeader(uint32_t theOffset, const zRecordHeader& theHeader);
    void WriteAt(uint32_t theOffset, const void* theData, uint32_t theCount);
    // Reads exactly theCount bytes at theOffset.
    void ReadAt(uint32_t theOffset, void* theData, uint32_t theCount);
    // Cuts the file at theOffset and clears the wasted bytes.
    void Truncate(uint32_t theOffset);
    // Marks the record free and counts its slot as waste; may ask for the file's compaction.
    enum class Request : uint8_t { Compaction, None };
    void FreeRecord(uint32_t theOffset, Request theRequest = Request::Compaction);
    // Fills the reader from its address: false when no complete record is there.
    bool Read(zStorableReader& theReader);

private:
    std::string Describe() const;
    template <class Work>
    auto Checked(const char* theWhat, Work theWork) -> decltype(theWork());
    // Up to theCount bytes at theOffset; answers how many there were.
    uint32_t ReadUpTo(uint32_t theOffset, void* theData, uint32_t theCount);
    void Map();
    void Unmap();
    void MarkInUse();
    void Recover();
    void RedoJournal();
    void WriteJournal(uint32_t theOffset, const uint8_t* theBytes);

    cFile myFile;
    const uint8_t* myMap = nullptr;
    uint32_t myLength = 0;   // kept while myLengthKnown: the store's lock keeps other writers out
    bool myLengthKnown = false;
    uint32_t myWastedBytes = 0;
    uint16_t myReserved = 0;
    uint32_t myCompactionRead = 0;    // as on disk: 0 stands for 116
    uint32_t myCompactionWrite = 0;
    uint32_t myInUse = 0;
};
