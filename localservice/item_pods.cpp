#include "localservice/item_pods.h"

#include "items/item.h"
#include "items/item_locker.h"
#include "items/storable.h"
#include "platform/comm/comm_frame.h"
#include "platform/core/stream.h"
#include "store/linearizer.h"
#include "store/pod.h"
#include "store/pod_reader.h"
#include "store/pod_wire.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

namespace {

// A pod's messages, made from its content as they are taken. The content is read in steps into
// a window of one step, with room before it, as the messages before it have gone; each message's head
// is written just before the part's bytes (over the end of the part before, which has gone out by
// then), so a message is never copied to be made. Only a Settle takes all the rest at once.
class cPodMessages final : public lsMessageSource {
public:
    // The head of a first message (storable part and pod fields, without a name) fits this.
    static constexpr uint32_t kHeadRoom = 64;
    // Read when the request is handled: little, so that the first messages go at once.
    static constexpr uint32_t kFirstStep = 4 * zPodWire::kMaxChunk;
    // How far the window reaches past what has gone: what the session's output window takes.
    static constexpr uint32_t kStep = 32 * zPodWire::kMaxChunk;

    // theReader is open; what its stream holds is the content (its length asked of the open
    // stream, not of the file by name again).
    cPodMessages(const zOID& theItem, uint16_t thePart, uint16_t theFlags, std::unique_ptr<zPodReader> theReader)
        : myItem(theItem), myPart(thePart), myFlags(theFlags), mySize(theReader->GetStream()->GetLength()),
          myReader(std::move(theReader)), myHead(cCommFrame::kMaxData, zLinearizer::WireForm)
    {
        myHead.SetPriorityTag(false);
    }

    // Reads the first step; false when it cannot be read.
    bool Begin()
    {
        ReadUpTo(std::min(mySize, kFirstStep));
        return !myHasFailed;
    }

    // The next step is read once the messages ready have gone: an answer waiting behind others
    // holds no more than its first step.
    bool ReadMore() override
    {
        if (myIsAtEnd || myHasFailed || IsReady())
            return false;
        const uint32_t end = uint32_t(std::min<uint64_t>(mySize, uint64_t(myPosition) + kStep));
        return myReader && end > myRead && ReadUpTo(end);
    }

    void Settle() override
    {
        if (myReader)
            ReadUpTo(mySize);
    }

    bool IsReady() const override
    {
        return myHasFailed || myIsAtEnd || myPosition + zPodWire::ChunkSize(mySize, myPosition) <= myRead;
    }

    std::span<const uint8_t> Next(uint16_t& theClassID) override
    {
        if (myIsAtEnd || myHasFailed || !IsReady()) {
            myIsAtEnd = true;
            return {};
        }
        const zPodWire::Layout layout = myPosition != 0 ? zPodWire::kPodPart
                                        : (myFlags & zPod::kFileKind) ? zPodWire::kFilePod
                                                                      : zPodWire::kContentPod;
        zPodWire::Head head;
        head.myPart = myPart;
        head.myTotalSize = mySize;
        head.myFlags = uint16_t(myFlags & ~zPod::kIncomplete);
        head.myPosition = myPosition;
        head.myCount = zPodWire::ChunkSize(mySize, myPosition);
        myHead.Reset(cCommFrame::kMaxData, zLinearizer::WireForm);
        myHead.WriteUShort(uint16_t(layout));
        myHead.WritezOID(myItem);
        myHead.WriteUShort(1);   // the storable part's version
        zPodWire::WriteHead(myHead, layout, head);
        uint8_t* const content = myBuffer.data() + kHeadRoom + (myPosition - myBase);
        const uint32_t headLength = myHead.GetLength();
        if (headLength > kHeadRoom + (myPosition - myBase)) {
            myIsAtEnd = true;
            return {};
        }
        std::memcpy(content - headLength, myHead.GetBuffer(), headLength);
        myPosition += head.myCount;
        myIsAtEnd = myPosition >= mySize;
        theClassID = uint16_t(layout);
        return {content - headLength, headLength + head.myCount};
    }

    bool IsAtEnd() const override { return myIsAtEnd; }

    size_t GetLeft() const override
    {
        if (myIsAtEnd)
            return 0;
        return std::max<size_t>(1, (size_t(mySize - myPosition) + zPodWire::kMaxChunk - 1) / zPodWire::kMaxChunk);
    }

    size_t GetHeldBytes() const override { return myBuffer.capacity(); }

    std::string Describe() const override
    {
        return "pod " + std::to_string(myPart) + " of " + std::string(myItem.FormatHex().View());
    }

private:
    // Reads the content from where the window ends up to theEnd; once it is whole, or a read
    // fails, the reader goes, and with it the pod's lock. True when something was read.
    bool ReadUpTo(uint32_t theEnd)
    {
        uint32_t count = theEnd - myRead;
        if (count != 0) {
            // What has gone out makes room: the bytes still to go move to the window's start.
            if (myPosition > myBase) {
                const size_t kept = myRead - myPosition;
                std::memmove(myBuffer.data() + kHeadRoom, myBuffer.data() + kHeadRoom + (myPosition - myBase), kept);
                myBuffer.resize(kHeadRoom + kept);
                myBase = myPosition;
            }
            const size_t at = kHeadRoom + (myRead - myBase);
            if (myBuffer.capacity() < at + count) {
                std::vector<uint8_t> larger;
                larger.reserve(at + count);
                larger.assign(myBuffer.begin(), myBuffer.end());
                myBuffer.swap(larger);
            }
            myBuffer.resize(at + count);
            if (!myReader->Read(myRead, count, myBuffer.data() + at) || count != theEnd - myRead) {
                myHasFailed = true;
                myReader.reset();
                return false;
            }
            myRead = theEnd;
        }
        if (myRead == mySize)
            myReader.reset();
        return count != 0;
    }

    zOID myItem;
    uint16_t myPart;
    uint16_t myFlags;
    uint32_t mySize;
    // kHeadRoom, then the content from myBase up to myRead.
    std::vector<uint8_t> myBuffer = std::vector<uint8_t>(kHeadRoom);
    // Open from the first step until the content is whole in the buffer, which is before the
    // service handles a request that could change the pod (Settle): the answer is the pod as it
    // was when asked for.
    std::unique_ptr<zPodReader> myReader;
    uint32_t myBase = 0;                    // the content offset at the window's start
    uint32_t myRead = 0;                    // where the content read so far ends
    uint32_t myPosition = 0;                // where the next message's bytes begin
    bool myIsAtEnd = false;
    bool myHasFailed = false;
    zLinearizer myHead;                     // one buffer for every message's head
};

} // namespace

std::shared_ptr<lsMessageSource> lsItemPods::Messages(const zOID& theItem, uint16_t thePart)
{
    auto reader = std::make_unique<zPodReader>(theItem, thePart);
    if (!reader->IsOpen())
        return nullptr;
    uint16_t flags = 0;
    {
        zItemLocker locker(theItem, thePart);
        flags = locker.GetPtrAs<zPod>()->GetFlags();
    }
    auto messages = std::make_shared<cPodMessages>(theItem, thePart, flags, std::move(reader));
    if (!messages->Begin())
        return nullptr;
    return messages;
}
