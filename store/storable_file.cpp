#include "store/storable_file.h"

#include "platform/core/file_errors.h"
#include "store/file_manager.h"
#include "store/object_store_settings.h"
#include "store/storable_reader.h"
#include "store/store_errors.h"
#include "store/store_file_spec.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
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

zStorableFile::zStorableFile(uint8_t theFileNumber)
    : zKestrinFile(theFileNumber), myFile(zFileSpec(theFileNumber, zFileSpec::RecordFile)) {}

zStorableFile::~zStorableFile() { Unmap(); }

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
        WriteHeader();
        return true;
    }
    myLengthKnown = false;
    Checked("cannot open", [&] { return myFile.Open(cFile::ReadWrite); });
    Map();
    ReadHeader();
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
    WriteHeader();
    return Checked("cannot close", [&] { return myFile.Close(); });
}

void zStorableFile::WriteHeader()
{
    uint8_t header[kHeaderSize] = {};
    Put32(header + 2, myWastedBytes);
    Put16(header + 6, myReserved);
    Put32(header + 8, myCompactionRead);
    Put32(header + 12, myCompactionWrite);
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
        myCompactionRead = myCompactionWrite = kHeaderSize;
        WriteHeader();
        return;
    }
    myWastedBytes = Get32(header + 2);
    myReserved = Get16(header + 6);
    myCompactionRead = Get32(header + 8) ? Get32(header + 8) : kHeaderSize;
    myCompactionWrite = Get32(header + 12) ? Get32(header + 12) : kHeaderSize;
}

void zStorableFile::SetCompactionPositions(uint32_t theRead, uint32_t theWrite)
{
    myCompactionRead = theRead;
    myCompactionWrite = theWrite;
}

uint32_t zStorableFile::GetLength()
{
    // This object is the file's only writer, so the length is asked of the file system once.
    if (!myLengthKnown) {
        myLength = Checked("cannot measure", [&] { return myFile.GetLength(); });
        myLengthKnown = true;
    }
    return myLength;
}

void zStorableFile::Map()
{
    Unmap();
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

uint32_t zStorableFile::ReadUpTo(uint32_t theOffset, void* theData, uint32_t theCount)
{
    // Reads come from the mapping, within the length this object knows: no page past the end of
    // the file is touched.
    if (myMap && theOffset < kMapSize) {
        const uint32_t length = std::min(GetLength(), kMapSize);
        const uint32_t count = theOffset < length ? std::min(theCount, length - theOffset) : 0;
        std::memcpy(theData, myMap + theOffset, count);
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

const uint8_t* zStorableFile::GetMapped(uint32_t theOffset, uint32_t theCount)
{
    if (!myMap || uint64_t(theOffset) + theCount > std::min(GetLength(), kMapSize))
        return nullptr;
    return myMap + theOffset;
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
    const uint32_t end = std::max(GetLength(), kHeaderSize);
    const uint64_t after = uint64_t(end) + zRecordHeader::kSize + theHeader.mySlot;
    if (after > zObjectStoreSettings::Get().myMaxFileSizeBytes || after > zRecordAddress::kLargestOffset + 1)
        return kFull;
    // Header, data and room in one write, so a killed process leaves either the whole record or
    // none of it at the end of the file.
    std::vector<uint8_t> record(zRecordHeader::kSize + theHeader.mySlot, 0);
    theHeader.Encode(record.data());
    std::copy_n(theData, theHeader.myUsed, record.data() + zRecordHeader::kSize);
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

bool zStorableFile::RewriteInPlace(uint32_t theOffset, uint32_t theCount, const uint8_t* theData)
{
    Touch();
    zRecordHeader header = ReadRecordHeader(theOffset);
    if (header.IsFreeBlock() || header.mySlot < theCount)
        return false;
    header.myUsed = uint16_t(theCount);
    std::vector<uint8_t> record(zRecordHeader::kSize + theCount);
    header.Encode(record.data());
    std::copy_n(theData, theCount, record.data() + zRecordHeader::kSize);
    WriteAt(theOffset, record.data(), uint32_t(record.size()));
    return true;
}

void zStorableFile::WritezOID(uint32_t theOffset, const zOID& theID)
{
    const zRecordHeader header = ReadRecordHeader(theOffset);
    if (!header.IsLive() || header.myUsed < 10)
        RaiseStoreFileError("no live record at offset " + std::to_string(theOffset) + " of " + Describe());
    WriteAt(theOffset + zRecordHeader::kSize + 2, theID.GetBytes(), 8);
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

void zStorableFile::FreeRecord(uint32_t theOffset)
{
    Touch();
    zRecordHeader header = ReadRecordHeader(theOffset);
    if (header.IsFreeBlock()) {
        myWastedBytes += header.GetFreeLength();
    } else {
        header.myUsed = 0;
        uint8_t bytes[2] = {0, 0};
        WriteAt(theOffset, bytes, sizeof bytes);
        myWastedBytes += header.mySlot;
    }
    const zObjectStoreSettings& settings = zObjectStoreSettings::Get();
    const uint64_t length = GetLength();
    if (theCompactionRequest && length > 0 &&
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
    const uint32_t needed = zRecordHeader::kSize + header.GetDataLength();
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
