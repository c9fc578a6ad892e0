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

void zPodFileStream::SetGathering(bool theOn)
{
    if (!theOn)
        WriteGathered();
    myIsGathering = theOn;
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
        isWritten = cFileStream::Write(myGathered.data(), count);
    } catch (...) {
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
    const bool fits = theCount <= kGatherSize && uint64_t(GetGatheredEnd()) + theCount <= UINT32_MAX;
    if (!myIsGathering || !fits) {
        WriteGathered();
        return cFileStream::Write(theBuffer, theCount);
    }
    if (myGathered.empty()) {
        myGathered.reserve(2 * kGatherSize);
        myGatheredAt = cFileStream::GetPosition();
    }
    const auto* bytes = static_cast<const uint8_t*>(theBuffer);
    myGathered.insert(myGathered.end(), bytes, bytes + theCount);
    if (myGathered.size() >= kGatherSize)
        WriteGathered();
    return true;
}
