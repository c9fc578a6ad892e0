#pragma once
// zPodReader: the handle through which code reads a pod's content at 32-bit byte positions. It
// names its pod by (owner zOID, part number), keeps the pod locked in the store while it is open,
// and gets its stream from the pod's reader registry; handles that share one stream each keep
// their own position and seek before they use it.

#include "platform/core/object.h"
#include "items/item_locker.h"
#include "items/oid.h"
#include "store/forward.h"

#include <cstdint>
#include <memory>

class cStream;
class zPod;

class zPodReader : public cObject {
    OV_CLASS(zPodReader, cObject)

    // Not opened, naming no pod.
    zPodReader();
    // Name the pod and open at once (check IsOpen).
    zPodReader(const zOID& theOwner, uint16_t thePart);
    // The same pod as theOther, at position 0.
    zPodReader(const zPodReader& theOther);
    // The locked object's zOID and part number.
    explicit zPodReader(const zItemLocker& theLockedPart);
    zPodReader& operator=(const zPodReader&) = delete;
    ~zPodReader() override;

    // Attaches to the pod (for reading; a writer for writing). True at once when open; false when
    // the pod is not in the store or refuses the handle.
    virtual bool Open();
    // Detaches from the pod and lets the lock go.
    virtual void Close();
    // Names another pod, closing first when this one names a pod.
    void SetPart(const zOID& theOwner, uint16_t thePart);
    // The locked object's pod; nothing happens for an empty locker.
    void SetPart(const zItemLocker& theLockedPart);

    // Reads up to theCount bytes at thePosition; theCount becomes the number read. False without a
    // stream or when nothing could be read. The position advances by what was read.
    bool Read(uint32_t thePosition, uint32_t& theCount, void* theBuffer);
    // The pod's refreshed content size; 0 when the pod is not available.
    uint32_t GetSize();
    // Positions the handle (a reader lands at most at the end): answers the stream's position, or
    // thePosition - 1 when the pod is not available.
    virtual uint32_t Seek(uint32_t thePosition);

    uint32_t GetPosition() const { return myPosition; }
    // Where the handle's stream stands now (the handle's own position without a stream).
    uint32_t GetStreamPosition() const;
    const zOID& GetOwner() const { return myOwner; }
    uint16_t GetPart() const { return myPart; }
    bool IsOpen() const { return myStream != nullptr; }
    cStream* GetStream() const { return myStream; }
    // Whether the handle shares the pod's shared stream (else it has one of its own, or none).
    bool IsSharing() const { return myIsSharing; }
    virtual bool IsWriter() const { return false; }

protected:
    // The pod, through the handle's lock while it holds one, else through theTemporary.
    zPod* FindPod(zItemLocker& theTemporary) const;
    // Seeks the stream to the handle's position when it stands elsewhere.
    void SyncStream();
    // Takes the lock and attaches for reading or writing.
    bool OpenFor(bool theWriting);

    uint32_t myPosition = 0;
    zItemLocker myPodLock;   // held while open

private:
    friend class zPod;

    cStream* myStream = nullptr;
    std::unique_ptr<cStream> myOwnStream;   // a stream of the handle's own, given by the pod
    bool myIsSharing = false;
    zOID myOwner;
    uint16_t myPart = 0;
};
