// zItem: protection, held content and attached files.

#include "items/item.h"

#include "platform/frame/error_message.h"
#include "items/attachment_file_spec.h"
#include "items/item_locker.h"
#include "items/item_p.h"
#include "items/item_walk_p.h"
#include "items/list_folder.h"
#include "store/object_cache.h"
#include "store/pod.h"

#include <algorithm>
#include <exception>
#include <vector>

namespace {

constexpr uint16_t kFileNotFoundNotice = 13041;
constexpr uint16_t kExtentMask = 0x0FC0;

uint16_t Less(uint16_t theLevel, uint16_t theStep) { return theLevel > theStep ? uint16_t(theLevel - theStep) : 0; }

bool IsLocalCopy(const zStorable& thePart)
{
    return !thePart.HasState(zStorable::kFromService) || thePart.HasState(zStorable::kChangedLocally);
}

// Sets the flag of kind theKind (0 explicit, 1 inherited) to a level: 0 neither bit, 1 the
// protection bit, 2 both, 3 (inherited only) the LevelB bit alone.
void ApplyLevel(zItem& theItem, uint16_t theLevel, uint16_t theKind)
{
    if (theKind == 1) {
        // Clearing Inherited Protection clears its LevelB too, so LevelB is set after it.
        theItem.SetInheritedProtectionFlag(theLevel == 1 || theLevel == 2);
        theItem.SetInheritedLevelB(theLevel == 2 || theLevel == 3);
        return;
    }
    theItem.SetExplicitProtectionFlag(theLevel != 0);
    theItem.SetExplicitLevelB(theLevel == 2);
}

} // namespace

void zItem::SetExplicitProtection(bool theOn, bool theLevelB)
{
    const bool wasExplicit = IsExplicitProtection();
    if (theOn == wasExplicit && theLevelB == IsExplicitLevelB())
        return;
    zItemLocker list(kListFolderzOID);
    auto* theList = list.GetPtrAs<zListFolder>();
    if (theOn) {
        SetProtectionLevel({uint16_t(theLevelB ? 2 : 1), 0});
    } else {
        // Unprotecting can end the item's unread state: the parents' counts follow it.
        const bool wasUnread = IsUnread();
        const bool hadUnreadChildren = HasUnreadChildren();
        SetExplicitProtectionFlag(false);
        if (IsUnread() != wasUnread)
            PropagateStateToBranches(wasUnread, hadUnreadChildren);
    }
    // Kept out of the store's write-back while "The List" changes around it.
    const bool setBusy = SetBusy();
    if (theList) {
        if (theOn != wasExplicit) {
            if (theOn)
                theList->AddItem(GetzOID());
            else
                theList->RemoveItem(GetzOID());
        } else if (IsExplicitProtection()) {
            theList->RemoveItem(GetzOID());
            theList->AddItem(GetzOID());
        }
    }
    if (setBusy)
        ClearBusy();
}

zItem::ProtectionLevel zItem::SetProtectionLevel(const ProtectionLevel& theLevel)
{
    const bool wasUnread = IsUnread();
    const bool hadUnreadChildren = HasUnreadChildren();
    ApplyLevel(*this, theLevel.myLevel, theLevel.myKind == 1 ? 1 : 0);
    if (IsUnread() != wasUnread)
        PropagateStateToBranches(wasUnread, hadUnreadChildren);
    return theLevel;
}

uint16_t zItem::ComputeInheritedProtection()
{
    uint16_t best = 0;
    for (const zOID& id : ParentIDsOf(*this)) {
        zItemLocker parent(id);
        if (auto* item = parent.GetPtrAs<zItem>())
            best = std::max(best, item->GetProtectionForChild(0));
        if (best > 1)
            break;
    }
    return best;
}

uint16_t zItem::GetProtectionForChild(uint16_t theSteps)
{
    const uint16_t step = GetProtectionStep();
    if (IsExplicitProtection())
        return Less(GetProtectionLevel(0), step);
    const uint16_t steps = uint16_t(theSteps + step);
    if (steps >= 2)
        return 0;
    static zItemWalk::Path thePath;
    const zItemWalk visit(thePath, GetzOID());
    if (!visit)
        return 0;
    uint16_t best = 0;
    for (const zOID& id : ParentIDsOf(*this)) {
        zItemLocker parent(id);
        if (auto* item = parent.GetPtrAs<zItem>())
            best = std::max(best, item->GetProtectionForChild(steps));
        if (best >= 2)
            break;
    }
    return Less(best, step);
}

uint16_t zItem::GetProtectionSurplus()
{
    return Less(uint16_t(GetProtectionLevel(0) | GetProtectionLevel(1)), GetProtectionStep());
}

void zItem::PruneContent()
{
    const uint16_t kept = GetProtectionLevel(2) >= 1 ? 0x2C0 : 0x40;
    const uint16_t dropped = uint16_t(kExtentMask & ~kept);
    zHashTable* table = zHashTable::GetTable();
    if (!table)
        return;
    // The parts to drop: the secondary record by its extent, the pods by theirs.
    std::vector<uint16_t> parts;
    if ((dropped & 0x80) && GetzOID().IsInStore(kSecondaryIndex))
        parts.push_back(kSecondaryIndex);
    for (uint16_t part = kFirstPodIndex; part <= GetLastPart(); ++part) {
        if (!GetzOID().IsInStore(part))
            continue;
        zItemLocker locker(GetzOID(), part);
        auto* pod = locker.GetPtrAs<zPod>();
        if (pod && (pod->GetFlags() & kExtentMask & dropped))
            parts.push_back(part);
    }
    for (uint16_t part : parts)
        if (GetzOID().GetLockCount(part) + GetzOID().GetReferenceCount(part) != 0)
            return;
    for (uint16_t part : parts)
        table->DeletePart(GetzOID(), part);
    const uint32_t held = uint32_t(dropped & 0xF80) << 16;
    if (myFlags & held) {
        myFlags &= ~held;
        SetStateFlags(kChanged, true);
    }
}

uint16_t zItem::GetContentToUpload() const
{
    uint16_t extents = IsLocalCopy(*this) ? 0x40 : 0;
    for (uint16_t part = kSecondaryIndex; part <= GetLastPart(); ++part) {
        if (part == kSecondaryIndex + 1 || !GetzOID().IsInStore(part))
            continue;
        zItemLocker locker(GetzOID(), part);
        const zStorable* stored = locker.GetPtr();
        if (!stored || !IsLocalCopy(*stored))
            continue;
        if (part == kSecondaryIndex)
            extents |= 0x80;
        else if (const auto* pod = dynamic_cast<const zPod*>(stored))
            extents |= uint16_t(pod->GetFlags() & kExtentMask);
    }
    return extents;
}

void zItem::SetContentFlag200(bool theOn) { SetContentHeld(kContent200Held, theOn); }

void zItem::SetContentFlag800(bool theOn) { SetContentHeld(kContent800Held, theOn); }

void zItem::SetContentHeld(uint32_t theBit, bool theOn)
{
    if (HasFlag(theBit) == theOn)
        return;
    ChangeFlags(theBit, theOn);
    SetStateFlags(kChanged, true);
    // New content makes a protected item unread.
    if (theOn)
        SetRead(false);
}

void zItem::SetContentKind(uint16_t theKind)
{
    const uint16_t kind = theKind & zPod::kKindBits;
    if (kind == 0)
        ChangeFlags(kContentKinds, false);
    else
        ChangeFlags(uint32_t(kind) >> 2, true);
    SetStateFlags(kMarkChanged, true);
}

bool zItem::AttachFileSpec(zAttachmentFileSpec& theSpec)
{
    zPod* pod = zPod::Create(GetzOID(), zPod::kCompressedFile);
    zItemLocker locker(GetzOID(), pod->GetPartNumber());
    pod->Unlock();
    pod->ChangeFlags(zPod::kFileKind);
    SetContentKind(zPod::kFileKind);
    theSpec.TakeFileProperties();
    {
        zItemLocker secondary(GetzOID(), kSecondaryIndex);
        if (zStorable* record = secondary.GetPtr())
            record->SetStateFlags(kMarkChanged, true);
    }
    theSpec.SetPodPart(pod->GetPartNumber());
    try {
        pod->ImportFile(theSpec);
    } catch (const std::exception&) {
        // The file could not be read: the pod stays, empty, for the caller to report.
        return false;
    }
    return true;
}

bool zItem::ExportFileSpec(const zAttachmentFileSpec& theSpec)
{
    zItemLocker locker(GetzOID(), theSpec.GetPodPart());
    auto* pod = locker.GetPtrAs<zPod>();
    if (!pod || theSpec.GetPodPart() < kFirstPodIndex) {
        cErrorMessage notice(kFileNotFoundNotice);
        return false;
    }
    if (FindFilePod() != 0)
        return pod->ExportToFileSpec(theSpec);
    // Claimed file content that is not there is no longer claimed.
    ChangeFlags(kFilePodKind, false);
    SetStateFlags(kMarkChanged, true);
    cErrorMessage notice(kFileNotFoundNotice);
    return false;
}

uint16_t zItem::FindFilePod()
{
    for (uint16_t part = kFirstPodIndex; part <= GetLastPart(); ++part) {
        if (!GetzOID().IsAvailable(part))
            continue;
        zItemLocker locker(GetzOID(), part);
        auto* pod = locker.GetPtrAs<zPod>();
        if (!pod)
            continue;
        pod->RefreshSize();
        if (pod->GetFileForm() == zPod::kCompressedFile)
            return part;
    }
    return 0;
}
