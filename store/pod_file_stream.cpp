/*
 * Collects consecutive writes in memory and passes them to the file as one long write. With
 * gathering on, Write appends to a run whose start is the file's position at the first append, and
 * the base stream is not moved until WriteGathered sends the run. Position and length answers
 * therefore count the gathered bytes in, while reads, closes and other seeks send them first.
 */
#include "store/pod_file_stream.h"

#include "platform/frame/kes_general.h"
#include "store/pod.h"

#include <algorithm>
#include <string>

zPodFileStream::~zPodFileStream()
{
    // Only a receive gathers, and its pod is incomplete until it wrote the bytes out itself.
    try {
        WriteGathered();
    } catch (...) {
    }
}

std::unique_ptr<zPodFileStream> zPodFileStream::OpenOn(const cFileSpec& theSpec)
{
    auto stream = std::make_unique<zPodFileStream>(theSpec);
    stream->Open();
    return stream;
}

void zPodFileStream::SetGathering(bool theOn, uint32_t theExpectedEnd)
{
    if (!theOn)
        WriteGathered();
    myIsGathering = theOn;
    myExpectedEnd = theOn ? theExpectedEnd : 0;
    // An expected end of 256 KB or more selects 256 KB runs; a smaller one, or none given, selects
    // 64 KB.
    myRunSize = myExpectedEnd >= kLongGatherSize ? kLongGatherSize : kGatherSize;
}

void zPodFileStream::ReserveForGathered()
{
    // A new file's blocks found one by one as the page cache takes each write cost more than one
    // reservation of the whole run; never beyond the expected end nor far beyond what came.
    if (GetGatheredEnd() <= myReservedEnd || GetGatheredEnd() > myExpectedEnd)
        return;
    // With a run starting at 1 MB and an expected end of 10 MB, space is set aside up to 5 MB, and
    // later runs reserve nothing until one ends beyond that. The 64-bit sum cannot wrap near 4 GB.
    const uint32_t end = uint32_t(std::min<uint64_t>(myExpectedEnd, uint64_t(myGatheredAt) + kReserveAhead));
    Reserve(myGatheredAt, end - myGatheredAt);
    myReservedEnd = end;
}

void zPodFileStream::WriteGathered()
{
    if (myGathered.empty())
        return;
    // Nothing else used the file meanwhile: it stands where the gathered bytes start.
    const uint32_t wanted = uint32_t(myGathered.size());
    uint32_t count = wanted;
    bool isWritten = false;
    try {
        ReserveForGathered();
        isWritten = cFileStream::Write(myGathered.data(), count);
    } catch (...) {
        // Dropped on failure too, so that a later close or the destructor does not write the same
        // bytes again.
        myGathered.clear();
        throw;
    }
    myGathered.clear();
    if (!isWritten || count != wanted)
        throw xKesGeneral(zPod::kFileError, xKesGeneral::KeepRunning,
                          "only " + std::to_string(count) + " of " + std::to_string(wanted) + " bytes could be written to "
                              + std::string(GetSpec().GetFullPath().View()));
}

uint32_t zPodFileStream::GetLength()
{
    const uint32_t length = cFileStream::GetLength();
    // A run may lie inside the existing content: 50 bytes gathered at 100 leave a 1000-byte file
    // at 1000.
    return myGathered.empty() ? length : std::max(length, GetGatheredEnd());
}

bool zPodFileStream::SetLength(uint32_t theLength)
{
    WriteGathered();
    return cFileStream::SetLength(theLength);
}

uint32_t zPodFileStream::GetPosition()
{
    return myGathered.empty() ? cFileStream::GetPosition() : GetGatheredEnd();
}

uint32_t zPodFileStream::Seek(uint32_t thePosition)
{
    // Seeking to where the next byte would go anyway keeps the run growing.
    if (!myGathered.empty() && thePosition == GetGatheredEnd())
        return thePosition;
    WriteGathered();
    return cFileStream::Seek(thePosition);
}

bool zPodFileStream::Close()
{
    WriteGathered();
    return cFileStream::Close();
}

bool zPodFileStream::Read(void* theBuffer, uint32_t& theCount)
{
    WriteGathered();
    return cFileStream::Read(theBuffer, theCount);
}

bool zPodFileStream::Write(const void* theBuffer, uint32_t& theCount)
{
    const bool fits = theCount <= myRunSize && uint64_t(GetGatheredEnd()) + theCount <= UINT32_MAX;
    if (!myIsGathering || !fits) {
        WriteGathered();
        return cFileStream::Write(theBuffer, theCount);
    }
    if (myGathered.empty()) {
        // The last append may overshoot the run size; the extra 4096 bytes spare a reallocation
        // when that write is no longer than this.
        myGathered.reserve(myRunSize + 4096);
        myGatheredAt = cFileStream::GetPosition();
    }
    const auto* bytes = static_cast<const uint8_t*>(theBuffer);
    myGathered.insert(myGathered.end(), bytes, bytes + theCount);
    if (myGathered.size() >= myRunSize)
        WriteGathered();
    return true;
}
