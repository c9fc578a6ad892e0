#include "store/pod_writer.h"

#include "platform/core/file_stream.h"
#include "platform/core/memory_stream.h"
#include "platform/core/stream.h"
#include "store/pod.h"
#include "store/pod_file_stream.h"

zPodWriter::zPodWriter(const zOID& theOwner, uint16_t thePart)
{
    zItemLocker part(theOwner, thePart);
    // The owner and part of what is stored: a temporary id may have been renumbered meanwhile.
    SetPart(part);
}

zPodWriter::~zPodWriter()
{
    if (IsOpen())
        zPodWriter::Close();
}

bool zPodWriter::Open()
{
    return OpenFor(true);
}

void zPodWriter::Close()
{
    if (!IsOpen())
        return;
    if (auto* pod = zPod::From(myPodLock.GetPtr()))
        pod->WriterClosed(*this);
}

bool zPodWriter::WriteTo(zPod& thePod, const void* theBuffer, uint32_t& theCount, uint32_t thePosition)
{
    if (thePod.IsInMemory() && uint64_t(thePosition) + theCount > zPod::GetThreshold(thePod.GetzOID())) {
        thePod.MoveToFile();
        // The file's stream stands where the copy ended.
        if (GetStream()->GetPosition() != thePosition)
            GetStream()->Seek(thePosition);
    }
    uint32_t count = theCount;
    const bool isWritten = GetStream()->Write(theBuffer, count);
    theCount = count;
    if (isWritten) {
        thePod.NoteWritten(thePosition + count);
        thePod.SetStateFlags(zStorable::kMarkChanged, true);
    }
    return isWritten;
}

bool zPodWriter::Write(const void* theBuffer, uint32_t& theCount)
{
    zPod* pod = zPod::From(myPodLock.GetPtr());
    if (!pod || !GetStream()) {
        theCount = 0;
        return false;
    }
    return WriteTo(*pod, theBuffer, theCount, GetStream()->GetPosition());
}

bool zPodWriter::WriteAt(const void* theBuffer, uint32_t& theCount, uint32_t thePosition)
{
    zPod* pod = zPod::From(myPodLock.GetPtr());
    if (!pod || !GetStream()) {
        theCount = 0;
        return false;
    }
    if (pod->IsInMemory() && uint64_t(thePosition) + theCount > zPod::GetThreshold(pod->GetzOID()))
        pod->MoveToFile();
    // A position past the end opens a gap, which the seek fills with zero bytes. Writes in sequence
    // find the stream where they start and need no seek.
    if (GetStreamPosition() != thePosition)
        Seek(thePosition);
    myPosition = thePosition;
    return WriteTo(*pod, theBuffer, theCount, thePosition);
}

uint32_t zPodWriter::Seek(uint32_t thePosition)
{
    zItemLocker temporary;
    zPod* pod = FindPod(temporary);
    if (!pod)
        return thePosition - 1;
    const uint32_t size = pod->RefreshSize();
    if (size < thePosition) {
        if (pod->IsInMemory() && thePosition > zPod::GetThreshold(pod->GetzOID())) {
            // Content past the threshold never stays in the record, however it grew; the file is
            // extended with zero bytes as the memory stream would have been.
            pod->MoveToFile();
            if (pod->myWriterStream)
                pod->myWriterStream->SetLength(thePosition);
        } else if (pod->IsInMemory() && pod->myMemoryStream) {
            pod->myMemoryStream->SetLength(thePosition);
        }
        pod->RefreshSize();
        pod->SetStateFlags(zStorable::kMarkChanged, true);
    }
    myPosition = thePosition;
    if (!GetStream())
        return thePosition;
    if (GetStream()->GetPosition() != thePosition)
        return GetStream()->Seek(thePosition);
    return thePosition;
}
