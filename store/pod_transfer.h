#pragma once
// The transfer objects that carry a pod's content between the client and the service, at most
// 2048 bytes a message (layouts in store/pod_wire.h): a first message, zContentPod or, for a pod
// that holds a file (kind 0x0800), zFilePod, then zPodPart messages at stated offsets.
//
// Sending: the objects read through the pod's transfer reader, which lives in the pod across the
// messages of one upload, so each part starts where the last stopped; when the last byte has been
// taken the reader goes and HasSentAll answers true.
//
// Receiving: a first message for a part below 3 or for the null id is refused (kPodError), as no
// pod can be there; otherwise it makes the pod (incomplete while bytes are missing) unless that part
// is in the store already and complete, in which case it is ignored; a stored pod that is still
// incomplete (its receive broke off) is replaced. A part is taken only for a pod that is
// incomplete and still has the receive of its first message going (its transfer writer), only at
// an offset within what has arrived, and never past the total size: a part could otherwise
// overwrite a complete local pod, or grow a file far past its size, or count a gap as arrived.
// Such a part is ignored; a part for a pod not in the store is the store's error. A pod file
// gathers the parts and writes them 64 KB at a time (store/pod_file_stream.h), and the last of
// them before the pod loses its incomplete flag: a receive that breaks off leaves it incomplete.

#include "items/item_locker.h"
#include "items/storable.h"
#include "platform/core/dyn_string.h"
#include "store/pod_wire.h"

#include <cstdint>

class zPod;

class zPodIO : public zStorable {
    OV_CLASS(zPodIO, zStorable)

    // The program's error for a pod or owner that a step needs and that is not in the store.
    static constexpr uint16_t kPodError = 13164;

    // Whether the pod part is in the store, incomplete, and still has the receive of its first
    // message going: further parts can only be taken then.
    static bool IsArriving(const zOID& theOwner, uint16_t thePart);

    uint16_t GetPartNumber() const override { return myPart; }
    uint16_t GetMessageNumber() const override { return 0; }
    bool DefersWriteBack() const override;
    bool MayHoldTemporaryzOIDs() const override { return false; }
    // Sends as every transferable does.
    void Send(zWaiter* theWaiter, uint16_t theAnswerExpected) override;
    // Whether the last message took the pod's last byte (the transfer reader is gone): the upload
    // asks after each send whether to send another part.
    bool HasSentAll() const { return myTransfer == nullptr; }

protected:
    // Sending side: takes the pod's transfer reader; kPodError when the pod is not in the store.
    zPodIO(const zOID& theOwner, uint16_t thePart);
    // Receiving side, after the storable part: the head of theLayout.
    zPodIO(zDecompressor& theSource, zPodWire::Layout theLayout);

    // The storable part, then the head with the count chosen here, then the bytes.
    void LinearizeAs(zLinearizer& theLinearizer, zPodWire::Layout theLayout, zPodWire::Head& theHead);
    // The pod locked in theLocker; kPodError when absent.
    zPod& LockPod(zItemLocker& theLocker) const;
    static zPod& LockPod(zItemLocker& theLocker, const zOID& theOwner, uint16_t thePart);
    // Writes the bytes of the message at theOffset into the pod; completes the pod when all has
    // arrived and answers whether it did.
    static bool ReceiveBytes(zDecompressor& theSource, zPod& thePod, uint32_t theOffset, uint32_t theCount);
    static void Complete(const zOID& theOwner, uint16_t thePart);

    zPodWire::Head myHead;

private:
    uint16_t myPart;
    zPodReader* myTransfer = nullptr;   // the pod's, not owned
};

class zPodFirstPart : public zPodIO {
    OV_CLASS(zPodFirstPart, zPodIO)

    static constexpr uint16_t kClassID = 1025;

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetTotalSize() const { return myHead.myTotalSize; }
    uint16_t GetFlags() const { return myHead.myFlags; }

protected:
    // Sending side: the pod's refreshed size and its flags.
    zPodFirstPart(const zOID& theOwner, uint16_t thePart);
    // Receiving side: reads the head, then makes the pod or ignores the message.
    zPodFirstPart(zDecompressor& theSource, zPodWire::Layout theLayout);

private:
    void CreateOrIgnore(zDecompressor& theSource, zPodWire::Layout theLayout);
    bool IsIncompleteInStore() const;
};

class zContentPod : public zPodFirstPart {
    OV_CLASS(zContentPod, zPodFirstPart)

    static constexpr uint16_t kClassID = zPodWire::kContentPod;

    zContentPod(const zOID& theOwner, uint16_t thePart) : zPodFirstPart(theOwner, thePart) {}
    explicit zContentPod(zDecompressor& theSource) : zPodFirstPart(theSource, zPodWire::kContentPod) {}

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return 32; }
    void Linearize(zLinearizer& theLinearizer) override { LinearizeAs(theLinearizer, zPodWire::kContentPod, myHead); }
};

class zFilePod : public zPodFirstPart {
    OV_CLASS(zFilePod, zPodFirstPart)

    static constexpr uint16_t kClassID = zPodWire::kFilePod;

    // The name goes out empty; a name that arrives is read and not used.
    zFilePod(const zOID& theOwner, uint16_t thePart) : zPodFirstPart(theOwner, thePart) {}
    explicit zFilePod(zDecompressor& theSource) : zPodFirstPart(theSource, zPodWire::kFilePod) {}

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return 303; }
    void Linearize(zLinearizer& theLinearizer) override { LinearizeAs(theLinearizer, zPodWire::kFilePod, myHead); }
};

class zPodPart : public zPodIO {
    OV_CLASS(zPodPart, zPodIO)

    static constexpr uint16_t kClassID = zPodWire::kPodPart;

    // A part read where it lies, without making the object: the read entry takes the parts of a
    // pod that is arriving on its circuit this way. ReadHead reads what follows the class id (the
    // storable part and the head); Take then hands the bytes to the pod, as the reading
    // constructor does. A local id, or a count over 2048, is the decoder's error.
    struct Arrival {
        zOID myOwner;
        uint16_t myPart = 0;
        uint32_t myOffset = 0;
        uint32_t myCarried = 0;   // the bytes the message really carries
    };
    enum class Taken : uint8_t {
        kWritten,      // the bytes are in; more are awaited
        kCompleted,    // they were the last: the pod is whole
        kNotArriving,  // the pod is not being received (complete, local, or its receive ended)
        kOutOfPlace,   // past what has arrived or past the total size: ignored
    };
    static Arrival ReadHead(zDecompressor& theSource);
    // kPodError when the pod is not in the store.
    static Taken Take(zDecompressor& theSource, const Arrival& theArrival);

    // Starts at the transfer reader's position.
    zPodPart(const zOID& theOwner, uint16_t thePart);
    explicit zPodPart(zDecompressor& theSource);

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return 30; }
    void Linearize(zLinearizer& theLinearizer) override { LinearizeAs(theLinearizer, zPodWire::kPodPart, myHead); }
    uint32_t GetOffset() const { return myHead.myPosition; }
};

// Registers the reading constructors of 1026, 1027 and 1124 as classes that come from the service.
void RegisterPodTransferClasses();
