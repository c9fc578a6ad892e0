#include "store/storable_file.h"

#include "platform/core/file_errors.h"
#include "platform/frame/frame_log.h"
#include "store/file_manager.h"
#include "store/object_store_settings.h"
#include "store/storable_reader.h"
#include "store/store_errors.h"
#include "store/store_file_spec.h"

#include <algorithm>
#include <cstring>
#include <array>
#include <atomic>
#include <csetjmp>
#include <csignal>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

zStorableFile::CompactionRequest theCompactionRequest;

void Put16(uint8_t* theAt, uint16_t theValue)
{
    theAt[0] = uint8_t(theValue);
    theAt[1] = uint8_t(theValue >> 8);
}

void Put32(uint8_t* theAt, uint32_t theValue)
{
    Put16(theAt, uint16_t(theValue));
    Put16(theAt + 2, uint16_t(theValue >> 16));
}

uint16_t Get16(const uint8_t* theAt) { return uint16_t(theAt[0] | theAt[1] << 8); }

uint32_t Get32(const uint8_t* theAt) { return uint32_t(Get16(theAt)) | uint32_t(Get16(theAt + 2)) << 16; }

void Put64(uint8_t* theAt, uint64_t theValue)
{
    Put32(theAt, uint32_t(theValue));
    Put32(theAt + 4, uint32_t(theValue >> 32));
}

uint64_t Get64(const uint8_t* theAt) { return uint64_t(Get32(theAt)) | uint64_t(Get32(theAt + 4)) << 32; }

constexpr uint32_t kInUseMark = 0x4E45504F;   // "OPEN"
constexpr uint32_t kMarkAt = 16;
constexpr uint32_t kSequenceAt = 20;
constexpr uint32_t kJournalAt = 28;
constexpr uint32_t kJournalSize = 14;   // offset, 6 header bytes, check

uint64_t theLastSequence = 0;
std::set<uint8_t> theUnswept;
// Made before main, so it outlives a store closed at exit.
std::vector<uint8_t> theRecordBuffer;

// CRC-32 (the reflected 0xEDB88320 polynomial), four table lookups a step.
struct tCrcTables {
    std::array<std::array<uint32_t, 256>, 4> myTables{};
    tCrcTables()
    {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            myTables[0][i] = c;
        }
        for (uint32_t i = 0; i < 256; ++i)
            for (int t = 1; t < 4; ++t)
                myTables[t][i] = (myTables[t - 1][i] >> 8) ^ myTables[0][myTables[t - 1][i] & 0xFF];
    }
};

uint32_t Crc32(uint32_t theCrc, const uint8_t* theBytes, size_t theCount)
{
    static const tCrcTables theTables;
    const auto& t = theTables.myTables;
    uint32_t c = ~theCrc;
    for (; theCount >= 4; theCount -= 4, theBytes += 4) {
        c ^= uint32_t(theBytes[0]) | uint32_t(theBytes[1]) << 8 | uint32_t(theBytes[2]) << 16 | uint32_t(theBytes[3]) << 24;
        c = t[3][c & 0xFF] ^ t[2][(c >> 8) & 0xFF] ^ t[1][(c >> 16) & 0xFF] ^ t[0][c >> 24];
    }
    for (; theCount > 0; --theCount, ++theBytes)
        c = t[0][(c ^ *theBytes) & 0xFF] ^ (c >> 8);
    return ~c;
}

// The check of a record: over its used length and part number (not its slot, which the
// compaction changes), its data and its sequence number.
uint32_t RecordCheck(const uint8_t* theRecord, uint32_t theUsed, uint64_t theSequence)
{
    uint8_t fixed[4];
    Put16(fixed, Get16(theRecord));
    Put16(fixed + 2, Get16(theRecord + 4));
    uint8_t sequence[8];
    Put64(sequence, theSequence);
    uint32_t crc = Crc32(0, fixed, sizeof fixed);
    crc = Crc32(crc, theRecord + zRecordHeader::kSize, theUsed);
    return Crc32(crc, sequence, sizeof sequence);
}

void Log(const std::string& theLine)
{
    if (cFrameLog* log = GetFrameLog())
        log->LogLine(theLine);
}

// Copies out of a record file's mapping. A file that another program cut shorter than the
// length this store knows makes the copy touch a page past its end; the fault ends the copy
// instead of the program, and the caller reads through the file (which answers the short read).
// The guard is what the handler reads: a lock-free atomic, so that the handler sees it set or
// clear and never half written, and a signal fence on each side of the copy, so that the
// optimiser neither drops the stores (the copy reads no guard, as far as it can tell) nor moves
// the copy's loads out from between them. The jump keeps no signal mask (that would cost a
// system call a copy): the handler runs with SIGBUS unblocked.
thread_local std::atomic<sigjmp_buf*> theCopyGuard{nullptr};
static_assert(std::atomic<sigjmp_buf*>::is_always_lock_free);
struct sigaction theBusBefore {};

void OnBusError(int theSignal, siginfo_t* theInfo, void* theContext)
{
    if (sigjmp_buf* guard = theCopyGuard.exchange(nullptr, std::memory_order_relaxed))
        siglongjmp(*guard, 1);
    // Not ours: as the handler before would have had it.
    if (theBusBefore.sa_flags & SA_SIGINFO) {
        if (theBusBefore.sa_sigaction) {
            theBusBefore.sa_sigaction(theSignal, theInfo, theContext);
            return;
        }
    } else if (theBusBefore.sa_handler != SIG_DFL && theBusBefore.sa_handler != SIG_IGN) {
        theBusBefore.sa_handler(theSignal);
        return;
    }
    ::signal(theSignal, SIG_DFL);
    ::raise(theSignal);
}

void InstallBusGuard()
{
    static const bool theInstalled = [] {
        struct sigaction action {};
        action.sa_sigaction = OnBusError;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        return ::sigaction(SIGBUS, &action, &theBusBefore) == 0;
    }();
    static_cast<void>(theInstalled);
}

bool GuardedCopy(void* theTo, const uint8_t* theFrom, size_t theCount)
{
    sigjmp_buf jump;
    if (sigsetjmp(jump, 0) != 0)
        return false;
    theCopyGuard.store(&jump, std::memory_order_relaxed);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    std::memcpy(theTo, theFrom, theCount);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    theCopyGuard.store(nullptr, std::memory_order_relaxed);
    return true;
}

} // namespace

void zRecordHeader::Encode(uint8_t* theBytes) const
{
    Put16(theBytes, myUsed);
    Put16(theBytes + 2, mySlot);
    Put16(theBytes + 4, myPart);
}

zRecordHeader zRecordHeader::Decode(const uint8_t* theBytes)
{
    return {Get16(theBytes), Get16(theBytes + 2), Get16(theBytes + 4)};
}

void zStorableFile::SetCompactionRequest(CompactionRequest theRequest) { theCompactionRequest = std::move(theRequest); }

zStorableFile& zStorableFile::Get(uint8_t theFileNumber)
{
    zFileManager& table = zFileManager::GetRecordFiles();
    if (auto* file = static_cast<zStorableFile*>(table.Find(theFileNumber)))
        return *file;
    auto file = std::make_unique<zStorableFile>(theFileNumber);
    file->Open();
    zStorableFile& opened = *file;
    table.Add(std::move(file));
    return opened;
}

uint16_t zStorableFile::SlotFor(uint32_t theUsed, uint32_t theRoom)
{
    return uint16_t(std::min<uint64_t>(uint64_t(theUsed) + kCheckSize + theRoom, 0xFFFF));
}

uint64_t zStorableFile::GetLastSequence() { return theLastSequence; }

bool zStorableFile::NeedsSweep(uint8_t theFileNumber) { return theUnswept.count(theFileNumber) != 0; }

void zStorableFile::SetSwept(uint8_t theFileNumber) { theUnswept.erase(theFileNumber); }

zStorableFile::zStorableFile(uint8_t theFileNumber)
    : zKestrinFile(theFileNumber), myFile(zFileSpec(theFileNumber, zFileSpec::RecordFile)) {}

zStorableFile::~zStorableFile() { Unmap(); }

void zStorableFile::Map()
{
    Unmap();
    InstallBusGuard();
    const int fd = ::open(myFile.GetSpec().ToPath().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    void* map = ::mmap(nullptr, kMapSize, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map != MAP_FAILED)
        myMap = static_cast<const uint8_t*>(map);
}

void zStorableFile::Unmap()
{
    if (myMap)
        ::munmap(const_cast<uint8_t*>(myMap), kMapSize);
    myMap = nullptr;
}

std::string zStorableFile::Describe() const { return std::string(myFile.GetSpec().GetFullPath().View()); }

// Runs a file call; the class library's file errors become the store's 13164. The message is
// built only when there is one.
template <class Work>
auto zStorableFile::Checked(const char* theWhat, Work theWork) -> decltype(theWork())
{
    try {
        return theWork();
    } catch (const xFileError& error) {
        RaiseStoreFileError(std::string(theWhat) + " " + Describe() + ": " + error.what());
    }
}

bool zStorableFile::Open()
{
    if (!myFile.GetSpec().Exists()) {
        Create();
        myWastedBytes = 0;
        myReserved = 0;
        myCompactionRead = myCompactionWrite = 0;
        myInUse = 0;
        // A new file's header as it always was: nothing but zeros.
        const uint8_t fresh[kHeaderSize] = {};
        WriteAt(0, fresh, kHeaderSize);
        MarkInUse();
        return true;
    }
    myLengthKnown = false;
    Checked("cannot open", [&] { return myFile.Open(cFile::ReadWrite); });
    Map();
    ReadHeader();
    if (myInUse != 0)
        Recover();
    MarkInUse();
    return true;
}

bool zStorableFile::Create()
{
    myLengthKnown = false;
    Unmap();
    Checked("cannot create", [&] { return myFile.Open(cFile::CreateReadWrite); });
    Map();
    return true;
}

bool zStorableFile::Close()
{
    Unmap();
    if (!myFile.IsOpen())
        return true;
    myInUse = 0;
    WriteHeader();
    return Checked("cannot close", [&] { return myFile.Close(); });
}

void zStorableFile::MarkInUse()
{
    myInUse = kInUseMark;
    WriteHeader();
}

void zStorableFile::WriteHeader()
{
    uint8_t header[kHeaderSize] = {};
    Put32(header + 2, myWastedBytes);
    Put16(header + 6, myReserved);
    Put32(header + 8, myCompactionRead);
    Put32(header + 12, myCompactionWrite);
    Put32(header + kMarkAt, myInUse);
    Put64(header + kSequenceAt, theLastSequence);
    WriteAt(0, header, kHeaderSize);
}

void zStorableFile::ReadHeader()
{
    uint8_t header[kHeaderSize] = {};
    // A file cut inside its header (made, then killed before the header was written) holds no
    // record: it gets a fresh header.
    if (ReadUpTo(0, header, kHeaderSize) < kHeaderSize) {
        myWastedBytes = 0;
        myReserved = 0;
        myCompactionRead = myCompactionWrite = 0;
        myInUse = 0;
        Truncate(0);
        WriteHeader();
        return;
    }
    myWastedBytes = Get32(header + 2);
    myReserved = Get16(header + 6);
    myCompactionRead = Get32(header + 8);
    myCompactionWrite = Get32(header + 12);
    myInUse = Get32(header + kMarkAt);
    theLastSequence = std::max(theLastSequence, Get64(header + kSequenceAt));
}

void zStorableFile::SetCompactionPositions(uint32_t theRead, uint32_t theWrite)
{
    myCompactionRead = theRead;
    myCompactionWrite = theWrite;
}

uint32_t zStorableFile::GetLength()
{
    // The store's lock keeps every other writer out, so the length is asked of the file system
    // once; a file cut by another program shows as short reads.
    if (!myLengthKnown) {
        myLength = Checked("cannot measure", [&] { return myFile.GetLength(); });
        myLengthKnown = true;
    }
    return myLength;
}

uint32_t zStorableFile::ReadUpTo(uint32_t theOffset, void* theData, uint32_t theCount)
{
    // From the mapping within the length this store knows; through the file when the mapping
    // faults (the file was cut by another program) or does not reach.
    if (myMap && theOffset < kMapSize) {
        const uint32_t length = std::min(GetLength(), kMapSize);
        const uint32_t count = theOffset < length ? std::min(theCount, length - theOffset) : 0;
        if (GuardedCopy(theData, myMap + theOffset, count))
            return count;
    }
    return Checked("cannot read", [&] {
        if (myFile.Seek(theOffset) != theOffset)
            RaiseStoreFileError("cannot position in " + Describe() + " at " + std::to_string(theOffset));
        uint32_t count = theCount;
        if (!myFile.Read(theData, count))
            count = 0;
        return count;
    });
}

void zStorableFile::ReadAt(uint32_t theOffset, void* theData, uint32_t theCount)
{
    const uint32_t got = ReadUpTo(theOffset, theData, theCount);
    if (got != theCount)
        RaiseStoreFileError("short read in " + Describe() + " at " + std::to_string(theOffset) + ": " +
                            std::to_string(got) + " of " + std::to_string(theCount) + " bytes");
}

void zStorableFile::WriteAt(uint32_t theOffset, const void* theData, uint32_t theCount)
{
    // A failed write leaves the length unknown until it is asked again.
    const bool known = myLengthKnown;
    myLengthKnown = false;
    Checked("cannot write", [&] {
        if (myFile.Seek(theOffset) != theOffset)
            RaiseStoreFileError("cannot position in " + Describe() + " at " + std::to_string(theOffset));
        uint32_t count = theCount;
        myFile.Write(theData, count);
        if (count != theCount)
            RaiseStoreFileError("short write in " + Describe() + " at " + std::to_string(theOffset) + ": " +
                                std::to_string(count) + " of " + std::to_string(theCount) + " bytes");
        return true;
    });
    if (known) {
        myLength = std::max(myLength, theOffset + theCount);
        myLengthKnown = true;
    }
}

uint32_t zStorableFile::Append(const uint8_t* theData, const zRecordHeader& theHeader)
{
    Touch();
    if (theHeader.myUsed == 0 || uint32_t(theHeader.myUsed) + kCheckSize > theHeader.mySlot)
        RaiseStoreFileError("a record of " + std::to_string(theHeader.myUsed) + " bytes does not fit a slot of " +
                            std::to_string(theHeader.mySlot) + " with its check");
    const uint32_t end = std::max(GetLength(), kHeaderSize);
    const uint64_t after = uint64_t(end) + zRecordHeader::kSize + theHeader.mySlot;
    if (after > zObjectStoreSettings::Get().myMaxFileSizeBytes || after > zRecordAddress::kLargestOffset + 1)
        return kFull;
    // Header, data, check and room in one write at the end: a write cut short leaves a block
    // that passes the end of the file, which the next open cuts off.
    std::vector<uint8_t>& record = theRecordBuffer;
    record.assign(zRecordHeader::kSize + theHeader.mySlot, 0);
    theHeader.Encode(record.data());
    std::copy_n(theData, theHeader.myUsed, record.data() + zRecordHeader::kSize);
    const uint64_t sequence = ++theLastSequence;
    uint8_t* check = record.data() + zRecordHeader::kSize + theHeader.myUsed;
    Put64(check, sequence);
    Put32(check + 8, RecordCheck(record.data(), theHeader.myUsed, sequence));
    try {
        WriteAt(end, record.data(), uint32_t(record.size()));
    } catch (...) {
        // A record cut short at the end would shift every record appended after it: cut it off.
        try {
            myFile.SetLength(end);
            myLength = end;
            myLengthKnown = true;
        } catch (...) {
        }
        throw;
    }
    return end;
}

zRecordHeader zStorableFile::ReadRecordHeader(uint32_t theOffset)
{
    if (theOffset < kHeaderSize)
        RaiseStoreFileError("no record at offset " + std::to_string(theOffset) + " of " + Describe());
    uint8_t bytes[zRecordHeader::kSize];
    ReadAt(theOffset, bytes, sizeof bytes);
    return zRecordHeader::Decode(bytes);
}

bool zStorableFile::IsSound(const uint8_t* theBytes, uint32_t theCount, uint64_t* theSequence)
{
    if (theCount < zRecordHeader::kSize)
        return false;
    const zRecordHeader header = zRecordHeader::Decode(theBytes);
    if (!header.IsLive() || uint32_t(header.myUsed) + kCheckSize > header.mySlot ||
        theCount < zRecordHeader::kSize + header.myUsed + kCheckSize)
        return false;
    const uint8_t* check = theBytes + zRecordHeader::kSize + header.myUsed;
    const uint64_t sequence = Get64(check);
    if (Get32(check + 8) != RecordCheck(theBytes, header.myUsed, sequence))
        return false;
    if (theSequence)
        *theSequence = sequence;
    return true;
}

bool zStorableFile::ReadRecord(uint32_t theOffset, std::vector<uint8_t>& theBytes, uint64_t* theSequence)
{
    Touch();
    if (theOffset < kHeaderSize)
        RaiseStoreFileError("no record at offset " + std::to_string(theOffset) + " of " + Describe());
    // One read for the usual record; a larger one costs a second.
    constexpr uint32_t kFirstRead = 256;
    theBytes.resize(kFirstRead);
    uint32_t got = ReadUpTo(theOffset, theBytes.data(), kFirstRead);
    if (got < zRecordHeader::kSize)
        RaiseStoreFileError("no record at offset " + std::to_string(theOffset) + " of " + Describe() + ": the file ends");
    const zRecordHeader header = zRecordHeader::Decode(theBytes.data());
    const uint32_t needed = zRecordHeader::kSize + (header.IsLive() ? header.GetCheckedLength() : 0);
    if (needed > got) {
        theBytes.resize(needed);
        got += ReadUpTo(theOffset + got, theBytes.data() + got, needed - got);
        if (got < needed)
            RaiseStoreFileError("the record at offset " + std::to_string(theOffset) + " of " + Describe() +
                                " is cut short");
    }
    theBytes.resize(needed);
    return IsSound(theBytes.data(), needed, theSequence);
}

void zStorableFile::WriteJournal(uint32_t theOffset, const uint8_t* theBytes)
{
    uint8_t journal[kJournalSize];
    Put32(journal, theOffset);
    std::copy_n(theBytes, zRecordHeader::kSize, journal + 4);
    Put32(journal + 10, Crc32(0, journal, 10));
    WriteAt(kJournalAt, journal, sizeof journal);
}

void zStorableFile::WriteChainHeader(uint32_t theOffset, const zRecordHeader& theHeader)
{
    uint8_t bytes[zRecordHeader::kSize];
    theHeader.Encode(bytes);
    // Journal, header, then the journal's check cleared: a cut anywhere leaves either a journal
    // that does not check (the header was not touched) or one that the next open redoes.
    WriteJournal(theOffset, bytes);
    WriteAt(theOffset, bytes, sizeof bytes);
    const uint8_t cleared[4] = {};
    WriteAt(kJournalAt + 10, cleared, sizeof cleared);
}

void zStorableFile::RedoJournal()
{
    uint8_t journal[kJournalSize];
    ReadAt(kJournalAt, journal, sizeof journal);
    const uint32_t offset = Get32(journal);
    if (Get32(journal + 10) != Crc32(0, journal, 10) || offset < kHeaderSize ||
        uint64_t(offset) + zRecordHeader::kSize > GetLength())
        return;
    Log("record file " + Describe() + ": a header write at offset " + std::to_string(offset) + " was cut short; redone");
    WriteAt(offset, journal + 4, zRecordHeader::kSize);
    const uint8_t cleared[4] = {};
    WriteAt(kJournalAt + 10, cleared, sizeof cleared);
}

void zStorableFile::Recover()
{
    RedoJournal();
    const uint32_t length = GetLength();
    uint32_t offset = kHeaderSize;
    std::vector<uint8_t> bytes;
    uint64_t wasted = 0;
    while (offset < length) {
        if (uint64_t(offset) + zRecordHeader::kSize > length)
            break;
        const zRecordHeader header = ReadRecordHeader(offset);
        const uint64_t after = uint64_t(offset) + header.GetSpan();
        if (after > length)
            break;
        if (!header.IsFreeBlock() && header.myUsed > header.mySlot) {
            // Not what a cut write leaves: damage that no cut would mend. The walk stops; loads of
            // the records behind it still check each record.
            Log("record file " + Describe() + ": a damaged block at offset " + std::to_string(offset));
            wasted = myWastedBytes;
            offset = length;
            break;
        }
        uint64_t sequence = 0;
        if (header.IsLive() && ReadRecord(offset, bytes, &sequence))
            theLastSequence = std::max(theLastSequence, sequence);
        // The header on disk is as of the file's open: the waste is counted anew.
        if (!header.IsLive())
            wasted += header.IsFreeBlock() ? header.GetFreeLength() : header.mySlot;
        offset = uint32_t(after);
    }
    myWastedBytes = uint32_t(std::min<uint64_t>(wasted, UINT32_MAX));
    if (offset < length) {
        Log("record file " + Describe() + " was not closed: cut at offset " + std::to_string(offset) + " from " +
            std::to_string(length) + " bytes");
        const uint32_t wasted = myWastedBytes;
        Truncate(offset);
        myWastedBytes = wasted;
    }
    theUnswept.insert(GetFileNumber());
}

void zStorableFile::Truncate(uint32_t theOffset)
{
    myLengthKnown = false;
    Checked("cannot cut", [&] { return myFile.SetLength(theOffset); });
    myLength = theOffset;
    myLengthKnown = true;
    myWastedBytes = 0;
    myReserved = 0;
}

void zStorableFile::FreeRecord(uint32_t theOffset, Request theRequest)
{
    Touch();
    zRecordHeader header = ReadRecordHeader(theOffset);
    if (header.IsFreeBlock()) {
        myWastedBytes += header.GetFreeLength();
    } else {
        // Only the used length changes, which leaves the chain as it is: a cut here leaves a
        // record whose check fails and that no key names.
        header.myUsed = 0;
        uint8_t bytes[2] = {0, 0};
        WriteAt(theOffset, bytes, sizeof bytes);
        myWastedBytes += header.mySlot;
    }
    const zObjectStoreSettings& settings = zObjectStoreSettings::Get();
    const uint64_t length = GetLength();
    if (theRequest == Request::Compaction && theCompactionRequest && length > 0 &&
        uint64_t(myWastedBytes) > uint64_t(settings.myEmptySpaceThreshold) * 1024 &&
        uint64_t(myWastedBytes) * 100 / length > uint64_t(settings.myEmptySpaceThresholdPercent))
        theCompactionRequest(GetFileNumber());
}

bool zStorableFile::Read(zStorableReader& theReader)
{
    Touch();
    const uint32_t offset = theReader.GetBufferAddress().GetOffset();
    const uint32_t size = uint32_t(zObjectStoreSettings::Get().myReadBufferSize);
    theReader.ReserveBuffer(size);
    uint32_t got = offset >= kHeaderSize ? ReadUpTo(offset, theReader.GetBuffer(), size) : 0;
    if (got < zRecordHeader::kSize) {
        theReader.SetFilled(0, true);
        return false;
    }
    const uint32_t length = GetLength();
    const zRecordHeader header = zRecordHeader::Decode(theReader.GetBuffer());
    const uint32_t needed = zRecordHeader::kSize + header.GetCheckedLength();
    bool atEnd = uint64_t(length) == uint64_t(offset) + got;
    if (needed > got) {
        atEnd = uint64_t(length) == uint64_t(offset) + header.GetSpan();
        theReader.ReserveBuffer(needed);
        got += ReadUpTo(offset + got, theReader.GetBuffer() + got, needed - got);
    }
    theReader.SetFilled(got, atEnd);
    if (got < needed) {
        theReader.SetFilled(0, true);
        return false;
    }
    return true;
}
