/*
 * Reads a pod's content at given positions through a stream obtained by attaching to the pod.
 * Opening locks the pod before attaching, and closing detaches before unlocking. The handle's own
 * position is what counts: the stream may be shared and stand elsewhere, so it is moved to that
 * position before a read. Size and seek calls also work on a closed handle, under a lock held just
 * for the call.
 */
#include "store/pod_reader.h"

#include "platform/core/stream.h"
#include "store/pod.h"
#include "store/pod_writer.h"

#include <algorithm>

zPodReader::zPodReader() = default;

zPodReader::zPodReader(const zOID& theOwner, uint16_t thePart) : myOwner(theOwner), myPart(thePart)
{
    // During construction the virtual call reaches zPodReader::Open, so this attaches for reading
    // even when a derived object is being built.
    Open();
}

zPodReader::zPodReader(const zPodReader& theOther) : cObject(), myOwner(theOther.myOwner), myPart(theOther.myPart)
{
    Open();
}

zPodReader::zPodReader(const zItemLocker& theLockedPart)
{
    if (zStorable* object = theLockedPart.GetPtr()) {
        myOwner = object->GetzOID();
        myPart = object->GetPartNumber();
    }
    Open();
}

zPodReader::~zPodReader()
{
    if (myStream)
        zPodReader::Close();
}

zPod* zPodReader::FindPod(zItemLocker& theTemporary) const
{
    if (auto* pod = zPod::From(myPodLock.GetPtr()))
        return pod;
    if (myOwner.IsNull())
        return nullptr;
    // The caller supplies the locker so that the lock outlasts this call; the returned pod may be
    // used only while that locker lives.
    theTemporary.Lock(myOwner, myPart);
    return zPod::From(theTemporary.GetPtr());
}

bool zPodReader::OpenFor(bool theWriting)
{
    if (myStream)
        return true;
    if (myOwner.IsNull())
        return false;
    myPodLock.Lock(myOwner, myPart);
    auto* pod = zPod::From(myPodLock.GetPtr());
    if (!pod) {
        myPodLock.Unlock();
        return false;
    }
    try {
        if (theWriting) {
            // The cast is unchecked: theWriting may be true only when this object is a zPodWriter.
            if (!pod->AttachWriter(static_cast<zPodWriter&>(*this)))
                myPodLock.Unlock();
        } else {
            pod->AttachReader(*this);
        }
    } catch (...) {
        myPodLock.Unlock();
        throw;
    }
    return myStream != nullptr;
}

bool zPodReader::Open()
{
    return OpenFor(false);
}

void zPodReader::Close()
{
    if (myStream) {
        // The pod is told while the stream members are still set, and reached through the lock,
        // which therefore goes last.
        if (auto* pod = zPod::From(myPodLock.GetPtr()))
            pod->DetachReader(*this, false);
        myStream = nullptr;
        myOwnStream.reset();
        myIsSharing = false;
    }
    myPodLock.Unlock();
}

void zPodReader::SetPart(const zOID& theOwner, uint16_t thePart)
{
    if (!myOwner.IsNull())
        Close();
    // The new pod is only named here; it is not attached until Open is called.
    myOwner = theOwner;
    myPart = thePart;
    myPosition = 0;
}

void zPodReader::SetPart(const zItemLocker& theLockedPart)
{
    zStorable* object = theLockedPart.GetPtr();
    if (!object || object->GetzOID().IsNull())
        return;
    SetPart(object->GetzOID(), object->GetPartNumber());
}

uint32_t zPodReader::GetStreamPosition() const
{
    return myStream ? myStream->GetPosition() : myPosition;
}

void zPodReader::SyncStream()
{
    if (!myStream || myStream->GetPosition() == myPosition)
        return;
    // A stream given again by the pod (a writer came or went, the content moved to a file) starts
    // elsewhere, so the stream's own position is asked, never the handle's memory of it. Readers
    // land at most at the end.
    uint32_t target = myPosition;
    // A reader at 500 in 300 bytes of content puts the stream at 300, while myPosition stays 500.
    if (!IsWriter())
        target = std::min(target, myStream->GetLength());
    if (myStream->GetPosition() != target)
        myStream->Seek(target);
}

bool zPodReader::Read(uint32_t thePosition, uint32_t& theCount, void* theBuffer)
{
    if (!myStream) {
        theCount = 0;
        return false;
    }
    // The reader's seek even for a writer: reading never extends the content.
    if (GetStreamPosition() != thePosition || myPosition != thePosition)
        zPodReader::Seek(thePosition);
    // Seeking makes the pod refresh its size, and the pod has access to myStream, so the pointer
    // is checked again before use.
    if (!myStream) {
        theCount = 0;
        return false;
    }
    SyncStream();
    uint32_t count = theCount;
    const bool isRead = myStream->Read(theBuffer, count);
    theCount = isRead ? count : 0;
    if (!isRead)
        return false;
    myPosition += theCount;
    return true;
}

uint32_t zPodReader::GetSize()
{
    zItemLocker temporary;
    zPod* pod = FindPod(temporary);
    return pod ? pod->RefreshSize() : 0;
}

uint32_t zPodReader::Seek(uint32_t thePosition)
{
    zItemLocker temporary;
    zPod* pod = FindPod(temporary);
    // The answer differs from the request even for 0, where it wraps to 4294967295, so a caller
    // comparing the two notices the failure.
    if (!pod)
        return thePosition - 1;
    pod->RefreshSize();
    myPosition = thePosition;
    // On a closed handle the position is just remembered, without being limited to the content's
    // end.
    if (!myStream)
        return thePosition;
    SyncStream();
    return myStream->GetPosition();
}
