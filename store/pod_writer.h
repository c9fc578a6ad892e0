#pragma once
// zPodWriter: the handle through which code writes a pod's content. An in-memory pod moves to a
// file before a write (or a seek) would take it past its threshold; a seek past the end of the
// content fills the gap with zero bytes. At most one writer holds a file pod.

#include "store/pod_reader.h"

class zPodWriter : public zPodReader {
    OV_CLASS(zPodWriter, zPodReader)

    // Takes owner and part from the pod locked for the moment; a part that is not in the store
    // leaves the null id, so that Open fails. Not opened.
    zPodWriter(const zOID& theOwner, uint16_t thePart);
    ~zPodWriter() override;

    bool Open() override;
    // Tells the pod the writer has gone (the readers re-attach); the lock stays until destruction.
    void Close() override;
    // Writes at the stream's current position; theCount becomes the number written. The handle's
    // position stays.
    bool Write(const void* theBuffer, uint32_t& theCount);
    // Writes at thePosition; the handle's position becomes thePosition.
    bool WriteAt(const void* theBuffer, uint32_t& theCount, uint32_t thePosition);
    // Positions the writer; content shorter than thePosition is extended with zero bytes.
    uint32_t Seek(uint32_t thePosition) override;
    bool IsWriter() const override { return true; }

private:
    // The write itself, with the pod known; thePosition is where the bytes start.
    bool WriteTo(zPod& thePod, const void* theBuffer, uint32_t& theCount, uint32_t thePosition);
};
