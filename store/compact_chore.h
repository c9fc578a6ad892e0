#pragma once
// zCompactChore: compacts one record file in idle time by sliding its live records towards the
// start, a read buffer's worth a step, pointing each moved record's index key (and cache entry) at
// its new place. The positions go into the file's header after every move, so a compaction that
// was cut short resumes where it stopped. A record moves only into room that does not overlap its
// own bytes, and the file stays a chain of whole blocks at every write, so a crash in the middle
// of a move loses nothing. A block whose length passes the end of the file stops the compaction
// before anything more moves: the damage is logged and nothing is cut off.

#include "platform/frame/chore.h"
#include "items/oid.h"
#include "store/record_address.h"

#include <cstdint>
#include <string>
#include <vector>

class zStorableFile;
struct zRecordHeader;

class zCompactChore : public cChore {
    OV_CLASS(zCompactChore, cChore)

    static constexpr uint32_t kFirstRecord = 116;

    // FromStart: read and write at the first record. Resume: from the compaction positions in
    // the file's header.
    enum Mode : uint16_t { FromStart = 0, Resume = 1 };
    enum class CacheUpdate { Off, On };
    enum class Pass { More, End, Damaged };

    zCompactChore(uint8_t theFileNumber, Mode theMode);
    ~zCompactChore() override;

    // Paused store: again, without work. Otherwise one pass; at the end the file leaves the
    // deletion list's files to compact and the chore finishes; at damage it finishes and the file
    // stays listed.
    void DoStep(StepAnswer& theAnswer) override;
    // Back to the first record when the compaction ran to its end (the header has the positions
    // already); the chore is done.
    void Stop() override;

    // Moves records down until a read buffer's worth ("ReadBufferSize", at least 512 bytes) was
    // looked at; at the end the file is cut at the write position. With the cache update off (an
    // index rebuild, with no cache) only the index keys follow the records, and a record of a part
    // without a key gets one.
    Pass CompactPass(CacheUpdate theCacheUpdate);

    uint8_t GetFileNumber() const { return myFileNumber; }
    zRecordAddress GetReadAddress() const { return myRead; }
    zRecordAddress GetWriteAddress() const { return myWrite; }
    bool IsDone() const { return myDone != 0; }
    bool IsAtEnd() const { return myAtEnd; }
    // What stopped the compaction at damage; empty otherwise.
    const std::string& GetDamage() const { return myDamage; }

    // Whether a compaction chore for the file exists.
    static bool IsCompacting(uint8_t theFileNumber);

private:
    enum class Place { Dead, Fixed, Keyed };
    struct Record {
        std::vector<uint8_t> myBytes;   // header and data
        zOID myzOID;
        uint16_t myPart = 0;
    };

    // Dead: not live, or a copy its key does not name. Fixed: live but naming no part. Keyed: the
    // record its key names (read into theRecord).
    Place Examine(zStorableFile& theFile, uint32_t theOffset, const zRecordHeader& theHeader, CacheUpdate theCacheUpdate,
                  Record& theRecord);
    void Move(zStorableFile& theFile, uint32_t theFrom, uint32_t theSpan, Record& theRecord, CacheUpdate theCacheUpdate);
    static void WriteFreeBlock(zStorableFile& theFile, uint32_t theFrom, uint32_t theTo);
    // After a resume: steps over records already in their new place, and starts afresh when the
    // saved positions do not match the file.
    void CheckResume(zStorableFile& theFile);
    void SavePositions();

    uint16_t myDone = 0;
    uint8_t myFileNumber;
    zRecordAddress myRead;
    zRecordAddress myWrite;
    bool myAtEnd = false;
    bool myIsResuming = false;
    std::string myDamage;
};
