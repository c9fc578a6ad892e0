#include "localservice/item_pods.h"

#include "items/item.h"
#include "items/item_locker.h"
#include "items/storable.h"
#include "platform/comm/comm_frame.h"
#include "store/linearizer.h"
#include "store/pod.h"
#include "store/pod_reader.h"
#include "store/pod_wire.h"

#include <algorithm>
#include <map>
#include <memory>

namespace {

// The classes of content among which one pod is the last: 0x100 and 0x200 together, 0x400, 0x800.
uint16_t ContentClassOf(uint16_t theFlags)
{
    if (theFlags & (zPod::kKind100 | zPod::kDefaultKind))
        return zPod::kKind100 | zPod::kDefaultKind;
    return uint16_t(theFlags & (zPod::kKind400 | zPod::kFileKind));
}

// Pod part -> whether it should carry the held flag.
std::map<uint16_t, bool> HeldFlagsWanted(const zOID& theItem)
{
    std::map<uint16_t, bool> wanted;
    std::map<uint16_t, uint16_t> last;   // content class -> its last pod
    for (const uint16_t part : lsItemPods::Parts(theItem)) {
        zItemLocker locker(theItem, part);
        const uint16_t contentClass = ContentClassOf(locker.GetPtrAs<zPod>()->GetFlags());
        wanted[part] = false;
        if (contentClass)
            last[contentClass] = part;
    }
    for (const auto& [contentClass, part] : last)
        wanted[part] = true;
    return wanted;
}

} // namespace

std::vector<uint16_t> lsItemPods::Parts(const zOID& theItem)
{
    std::vector<uint16_t> parts;
    zItemLocker owner(theItem, kPrimaryIndex);
    auto* item = owner.GetPtrAs<zItem>();
    if (!item)
        return parts;
    for (uint32_t part = kFirstPodIndex; part <= item->GetLastPart(); ++part) {
        zItemLocker locker(theItem, uint16_t(part));
        if (locker.GetPtrAs<zPod>())
            parts.push_back(uint16_t(part));
    }
    return parts;
}

uint16_t lsItemPods::PresentExtents(const zOID& theItem)
{
    uint16_t extents = 0;
    for (const uint16_t part : Parts(theItem)) {
        zItemLocker locker(theItem, part);
        extents |= uint16_t(locker.GetPtrAs<zPod>()->GetFlags() & zPod::kKindBits);
    }
    return extents;
}

void lsItemPods::NormalizeHeldFlags(const zOID& theItem)
{
    for (const auto& [part, isHeld] : HeldFlagsWanted(theItem)) {
        zItemLocker locker(theItem, part);
        auto* pod = locker.GetPtrAs<zPod>();
        if (isHeld != ((pod->GetFlags() & zPod::kSetsOwnerContent) != 0)) {
            if (isHeld)
                pod->ChangeFlags(zPod::kSetsOwnerContent);
            else
                pod->ClearFlags(zPod::kSetsOwnerContent);
            pod->SetStateFlags(zStorable::kChanged, true);
        }
    }
}

bool lsItemPods::AreHeldFlagsNormal(const zOID& theItem)
{
    for (const auto& [part, isHeld] : HeldFlagsWanted(theItem)) {
        zItemLocker locker(theItem, part);
        if (isHeld != ((locker.GetPtrAs<zPod>()->GetFlags() & zPod::kSetsOwnerContent) != 0))
            return false;
    }
    return true;
}

std::vector<lsStreamScheduler::Message> lsItemPods::Messages(const zOID& theItem, uint16_t thePart, uint16_t theNumber)
{
    std::vector<lsStreamScheduler::Message> messages;
    zPodReader reader(theItem, thePart);
    if (!reader.IsOpen())
        return messages;
    uint16_t flags = 0;
    {
        zItemLocker locker(theItem, thePart);
        flags = locker.GetPtrAs<zPod>()->GetFlags();
    }
    const uint32_t size = reader.GetSize();
    const zPodWire::Layout first = (flags & zPod::kFileKind) ? zPodWire::kFilePod : zPodWire::kContentPod;
    messages.reserve(size / zPodWire::kMaxChunk + 1);
    // The content is read kReadBlock bytes at a time and cut into the messages' parts from there.
    constexpr uint32_t kReadBlock = 32 * zPodWire::kMaxChunk;
    const auto block = std::make_unique_for_overwrite<uint8_t[]>(kReadBlock);
    uint32_t blockAt = 0;
    uint32_t blockLength = 0;
    // One buffer for every message's head.
    zLinearizer out(cCommFrame::kMaxData, zLinearizer::WireForm);
    out.SetPriorityTag(false);
    uint32_t position = 0;
    do {
        const zPodWire::Layout layout = position == 0 ? first : zPodWire::kPodPart;
        zPodWire::Head head;
        head.myPart = thePart;
        head.myTotalSize = size;
        head.myFlags = uint16_t(flags & ~zPod::kIncomplete);
        head.myPosition = position;
        head.myCount = zPodWire::ChunkSize(size, position);
        if (position + head.myCount > blockAt + blockLength) {
            blockAt = position;
            blockLength = std::min(kReadBlock, size - position);
            if (!reader.Read(position, blockLength, block.get()) || blockLength < head.myCount)
                return {};
        }
        out.Reset(cCommFrame::kMaxData, zLinearizer::WireForm);
        out.WriteUShort(uint16_t(layout));
        out.WritezOID(theItem);
        out.WriteUShort(1);   // the storable part's version
        zPodWire::WriteHead(out, layout, head);
        // The content bytes follow the head as they are: they go from the block to the message.
        lsStreamScheduler::Message& message = messages.emplace_back();
        message.myBytes.reserve(out.GetLength() + head.myCount);
        message.myBytes.assign(out.GetBuffer(), out.GetBuffer() + out.GetLength());
        const uint8_t* content = block.get() + (position - blockAt);
        message.myBytes.insert(message.myBytes.end(), content, content + head.myCount);
        message.myClassID = uint16_t(layout);
        message.myNumber = theNumber;
        position += head.myCount;
    } while (position < size);
    return messages;
}
