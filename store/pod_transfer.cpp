#include "store/pod_transfer.h"

#include "items/db_constructors.h"
#include "items/item.h"
#include "platform/frame/kes_general.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "store/linearizer_settings.h"
#include "store/pod.h"
#include "store/pod_reader.h"
#include "store/pod_writer.h"

#include <algorithm>
#include <string>

namespace {

[[noreturn]] void RaisePodError(const std::string& theWhat)
{
    throw xKesGeneral(zPodIO::kPodError, xKesGeneral::KeepRunning, theWhat);
}

std::string PartName(const zOID& theOwner, uint16_t thePart)
{
    return "pod " + std::to_string(thePart) + " of " + std::string(theOwner.FormatHex().View());
}

// The owner's content bit that a completed pod of theFlags sets, tested in this order.
uint32_t OwnerContentBit(uint16_t theFlags)
{
    for (uint16_t kind : {zPod::kDefaultKind, zPod::kFileKind, zPod::kKind400, zPod::kKind100})
        if (theFlags & kind)
            return uint32_t(kind) << 16;
    return 0;
}

// Parts are taken only while the receive that the first message began is going.
bool IsReceiving(const zPod& thePod)
{
    return (thePod.GetFlags() & zPod::kIncomplete) && thePod.GetTransfer() && thePod.GetTransfer()->IsWriter();
}

} // namespace

zPodIO::zPodIO(const zOID& theOwner, uint16_t thePart) : zStorable(theOwner), myPart(thePart)
{
    myHead.myPart = thePart;
    zItemLocker locker;
    zPod& pod = LockPod(locker);
    myTransfer = pod.GetTransferReader();
    if (!myTransfer)
        RaisePodError(PartName(theOwner, thePart) + " cannot be opened for a transfer");
    myHead.myPosition = myTransfer->GetPosition();
}

zPodIO::zPodIO(zDecompressor& theSource, zPodWire::Layout theLayout) : zStorable(theSource), myPart(0)
{
    zPodWire::ReadHead(theSource, theLayout, myHead);
    myPart = myHead.myPart;
}

zPod& zPodIO::LockPod(zItemLocker& theLocker) const { return LockPod(theLocker, GetzOID(), myPart); }

zPod& zPodIO::LockPod(zItemLocker& theLocker, const zOID& theOwner, uint16_t thePart)
{
    theLocker.Lock(theOwner, thePart);
    zPod* pod = zPod::From(theLocker.GetPtr());
    if (!pod)
        RaisePodError(PartName(theOwner, thePart) + " is not in the store");
    return *pod;
}

bool zPodIO::IsArriving(const zOID& theOwner, uint16_t thePart)
{
    zItemLocker locker(theOwner, thePart);
    const zPod* pod = zPod::From(locker.GetPtr());
    return pod && IsReceiving(*pod);
}

bool zPodIO::DefersWriteBack() const
{
    zItemLocker owner(GetzOID(), kPrimaryIndex);
    return owner && owner.GetPtr()->DefersWriteBack();
}

void zPodIO::Send(zWaiter* theWaiter, uint16_t theAnswerExpected) { zStorable::Send(theWaiter, theAnswerExpected); }

void zPodIO::LinearizeAs(zLinearizer& theLinearizer, zPodWire::Layout theLayout, zPodWire::Head& theHead)
{
    zStorable::Linearize(theLinearizer);
    if (!myTransfer) {
        theHead.myCount = 0;
        zPodWire::WriteHead(theLinearizer, theLayout, theHead);
        return;
    }
    const uint32_t size = myTransfer->GetSize();
    const uint32_t position = myTransfer->GetPosition();
    uint32_t count = zPodWire::ChunkSize(size, position);
    // Room for the head too; the linearizer never grows past its limit, so the count then shrinks
    // to what fits.
    const uint32_t head = zPodWire::HeadSize(theLayout, theHead);
    if (head + count > theLinearizer.GetFree())
        theLinearizer.Grow(head + count + zLinearizerSettings::Get().GetDefaultIncrease());
    count = std::min<uint32_t>(count, theLinearizer.GetFree() > head ? theLinearizer.GetFree() - head : 0);
    theHead.myCount = uint16_t(count);
    if (theLayout == zPodWire::kPodPart)
        theHead.myPosition = position;
    zPodWire::WriteHead(theLinearizer, theLayout, theHead);
    if (count > 0) {
        uint8_t bytes[zPodWire::kMaxChunk];
        uint32_t read = count;
        if (!myTransfer->Read(position, read, bytes) || read != count)
            RaisePodError(PartName(GetzOID(), myPart) + " gave fewer bytes than its size");
        theLinearizer.WriteBytes(bytes, count);
    }
    if (size <= myTransfer->GetPosition()) {
        zItemLocker locker;
        LockPod(locker).DestroyTransfer();
        myTransfer = nullptr;
    }
}

bool zPodIO::ReceiveBytes(zDecompressor& theSource, zPod& thePod, uint32_t theOffset, uint32_t theCount)
{
    zPodWriter* writer = thePod.GetTransferWriter();
    thePod.GatherWrites(true);
    if (theCount > 0) {
        // Written from the message where it lies; the skip is bounded by the message.
        const uint8_t* bytes = theSource.GetBuffer() + theSource.GetPosition();
        theSource.Skip(theCount);
        uint32_t written = theCount;
        if (!writer->WriteAt(bytes, written, theOffset) || written != theCount)
            RaisePodError(PartName(thePod.GetzOID(), thePod.GetPartNumber()) + " could not be written");
    }
    // The writes keep the content size: no need to measure the file for every part.
    if (thePod.GetExpectedSize() != 0 && thePod.GetInfo().myContentSize < thePod.GetExpectedSize())
        return false;
    // All of the content is in the file before the pod counts as whole.
    thePod.WriteGathered();
    Complete(thePod.GetzOID(), thePod.GetPartNumber());
    return true;
}

void zPodIO::Complete(const zOID& theOwner, uint16_t thePart)
{
    zItemLocker ownerLock(theOwner, kPrimaryIndex);
    zItemLocker podLock;
    zPod& pod = LockPod(podLock, theOwner, thePart);
    zItem* owner = ownerLock.GetPtrAs<zItem>();
    if (!owner)
        RaisePodError("the owner of " + PartName(theOwner, thePart) + " is not in the store");
    pod.CloseTransfer();
    pod.ClearFlags(zPod::kIncomplete);
    pod.SetStateFlags(kChangedLocally, false);
    if (!(pod.GetFlags() & zPod::kSetsOwnerContent))
        return;
    const uint32_t bit = OwnerContentBit(pod.GetFlags());
    // The setters of the first content bits also make a kept-updated item unread.
    if (bit == zItem::kContent200Held)
        owner->SetContentFlag200(true);
    else if (bit == zItem::kContent800Held)
        owner->SetContentFlag800(true);
    else if (bit && !owner->HasFlag(bit)) {
        owner->ChangeFlags(bit, true);
        owner->SetStateFlags(kChanged, true);
    }
}

zPodFirstPart::zPodFirstPart(const zOID& theOwner, uint16_t thePart) : zPodIO(theOwner, thePart)
{
    zItemLocker locker;
    zPod& pod = LockPod(locker);
    myHead.myTotalSize = pod.RefreshSize();
    myHead.myFlags = pod.GetFlags();
    myHead.myPosition = 0;
}

zPodFirstPart::zPodFirstPart(zDecompressor& theSource, zPodWire::Layout theLayout) : zPodIO(theSource, theLayout)
{
    CreateOrIgnore(theSource, theLayout);
}

void zPodFirstPart::CreateOrIgnore(zDecompressor& theSource, zPodWire::Layout theLayout)
{
    // Pods live at part 3 and up of an item with an id. Made at the record's or the secondary's
    // part, a pod would be its own owner, and asking the owner whether its write-back waits would
    // ask the pod itself for ever; the null id names no item to own one.
    if (GetzOID().IsNull() || GetPartNumber() < kFirstPodIndex)
        RaisePodError(PartName(GetzOID(), GetPartNumber()) + " cannot hold a pod");
    const uint32_t carried = zPodWire::CarriedBytes(theSource, myHead);
    if (GetzOID().IsInStore(GetPartNumber())) {
        // A pod whose receive broke off (the line went in the middle) is taken anew: left as it
        // is, it could never be completed. A complete stored pod stays.
        if (!IsIncompleteInStore()) {
            theSource.Skip(carried);
            return;
        }
        GetzOID().DeletePartFromStore(GetPartNumber());
    }
    uint16_t flags = myHead.myFlags;
    if (carried < myHead.myTotalSize)
        flags |= zPod::kIncomplete;
    const uint16_t form = theLayout == zPodWire::kFilePod ? zPod::kCompressedFile : zPod::kPlainContent;
    std::unique_ptr<zPod> pod = zPod::CreateReceived(GetzOID(), GetPartNumber(), form, flags, nullptr, myHead.myTotalSize);
    zStorable* stored = zStorable::AddToStore(std::move(pod));
    struct cUnlock {
        zStorable* myObject;
        ~cUnlock() { myObject->Unlock(); }
    } unlock{stored};
    ReceiveBytes(theSource, static_cast<zPod&>(*stored), 0, carried);
}

bool zPodFirstPart::IsIncompleteInStore() const
{
    zItemLocker locker(GetzOID(), GetPartNumber());
    const auto* pod = locker.GetPtrAs<zPod>();
    return pod && (pod->GetFlags() & zPod::kIncomplete);
}

zPodPart::zPodPart(const zOID& theOwner, uint16_t thePart) : zPodIO(theOwner, thePart) {}

zPodPart::zPodPart(zDecompressor& theSource) : zPodIO(theSource, zPodWire::kPodPart)
{
    Take(theSource, {GetzOID(), GetPartNumber(), myHead.myPosition, zPodWire::CarriedBytes(theSource, myHead)});
}

zPodPart::Arrival zPodPart::ReadHead(zDecompressor& theSource)
{
    Arrival arrival;
    uint16_t version = 0;
    zStorable::ReadHead(theSource, arrival.myOwner, version);
    zPodWire::Head head;
    zPodWire::ReadHead(theSource, zPodWire::kPodPart, head);
    arrival.myPart = head.myPart;
    arrival.myOffset = head.myPosition;
    arrival.myCarried = zPodWire::CarriedBytes(theSource, head);
    return arrival;
}

zPodPart::Taken zPodPart::Take(zDecompressor& theSource, const Arrival& theArrival)
{
    zItemLocker locker;
    zPod& pod = LockPod(locker, theArrival.myOwner, theArrival.myPart);
    const bool isReceiving = IsReceiving(pod);
    const bool fits = theArrival.myOffset <= pod.GetInfo().myContentSize &&
                      uint64_t(theArrival.myOffset) + theArrival.myCarried <= pod.GetExpectedSize();
    if (!isReceiving || !fits) {
        theSource.Skip(theArrival.myCarried);
        return isReceiving ? Taken::kOutOfPlace : Taken::kNotArriving;
    }
    return ReceiveBytes(theSource, pod, theArrival.myOffset, theArrival.myCarried) ? Taken::kCompleted : Taken::kWritten;
}

void RegisterPodTransferClasses()
{
    RegisterStorableClass(zReadTransferable<zContentPod>, zContentPod::kClassID, zDBConstructors::Origin::FromService);
    RegisterStorableClass(zReadTransferable<zFilePod>, zFilePod::kClassID, zDBConstructors::Origin::FromService);
    RegisterStorableClass(zReadTransferable<zPodPart>, zPodPart::kClassID, zDBConstructors::Origin::FromService);
}
