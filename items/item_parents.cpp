// zItem: the folders that hold the item and its read state.

#include "items/item.h"

#include "items/folder.h"
#include "items/item_creation_context.h"
#include "items/item_locker.h"
#include "items/item_p.h"
#include "items/item_walk_p.h"
#include "store/to_be_deleted_list.h"

#include <algorithm>

namespace {

// Level 3 is a half step: 0 below 3 below 1 below 2.
int Rank(uint16_t theLevel)
{
    switch (theLevel) {
    case 3:
        return 1;
    case 1:
        return 2;
    case 2:
        return 3;
    default:
        return 0;
    }
}

} // namespace

bool zItem::AddParent(const zOID& theFolder)
{
    if (myParents.IndexOf(theFolder) >= 0)
        return false;
    // A new parent can only raise the inherited level.
    if (!IsExplicitProtection() && GetProtectionLevel(1) != 2) {
        zItemLocker parent(theFolder);
        if (auto* folder = parent.GetPtrAs<zItem>()) {
            const uint16_t m = folder->GetProtectionLevel(2);
            const uint16_t candidate = m == 0 ? 0 : m == 1 ? 3 : 1;
            if (Rank(candidate) > Rank(GetProtectionLevel(1)))
                SetProtectionLevel({candidate, 1});
        }
    }
    myParents.Append(theFolder);
    SetStateFlags(kChanged, true);
    const bool unread = IsUnread();
    const bool unreadChildren = HasUnreadChildren();
    if (unread || unreadChildren) {
        zItemLocker parent(theFolder);
        if (auto* folder = parent.GetPtrAs<zFolder>())
            folder->AdjustUnreadCounts(unread ? 1 : 0, unreadChildren ? 1 : 0, GetzOID());
    }
    return true;
}

bool zItem::RemoveParent(const zOID& theFolder)
{
    const bool removed = RemoveParentEntry(theFolder);
    SetStateFlags(kChanged, true);
    if (!removed)
        return true;
    const bool unread = IsUnread();
    const bool unreadChildren = HasUnreadChildren();
    if (unread || unreadChildren) {
        zItemLocker parent(theFolder);
        if (auto* folder = parent.GetPtrAs<zFolder>())
            folder->AdjustUnreadCounts(unread ? -1 : 0, unreadChildren ? -1 : 0, GetzOID());
    }
    // Only a removal that left the item in no folder deletes it: a stray call, a well-known object
    // or an item still being made for its folder keeps it.
    if (!myParents.GetCount() && !IsWellKnownID(GetzOID()) && !zItemCreationContextCollection::IsBeingCreated(GetzOID())) {
        zItemLocker list(kRemoveListzOID);
        if (auto* deletions = list.GetPtrAs<zToBeDeletedList>())
            deletions->Add(GetzOID(), 0);
    }
    return true;
}

bool zItem::IsDescendantOf(const zOID& theTarget, bool theRestrict)
{
    {
        zItemLocker target(theTarget);
        if (!target.GetPtrAs<zFolder>())
            return false;
    }
    if (GetzOID() == theTarget)
        return true;
    static zItemWalk::Path thePath;
    const zItemWalk visit(thePath, GetzOID());
    if (!visit)
        return false;
    for (const zOID& id : ParentIDsOf(*this)) {
        if (id == theTarget)
            return true;
        zItemLocker parent(id);
        auto* item = parent.GetPtrAs<zItem>();
        if (!item)
            continue;
        if (theRestrict && !item->IsSubscribed() && id.GetKind() != zOID::kLocalKind)
            continue;
        if (item->IsDescendantOf(theTarget, theRestrict))
            return true;
    }
    return false;
}

uint16_t zItem::GetLocalDepth()
{
    if (IsServiceOrTemporary(GetzOID()))
        return 0;
    static zItemWalk::Path thePath;
    const zItemWalk visit(thePath, GetzOID());
    if (!visit)
        return 0;
    uint16_t deepest = 0;
    for (const zOID& id : ParentIDsOf(*this)) {
        zItemLocker parent(id);
        if (auto* item = parent.GetPtrAs<zItem>())
            deepest = std::max(deepest, item->GetLocalDepth());
    }
    return uint16_t(deepest + 1);
}

uint16_t zItem::GetLocalHeight()
{
    if (IsServiceOrTemporary(GetzOID()) || zItemCreationContextCollection::IsBeingCreated(GetzOID()))
        return 0;
    const std::vector<zOID> children = GetChildIDs();
    if (children.empty())
        return 0;
    static zItemWalk::Path thePath;
    const zItemWalk visit(thePath, GetzOID());
    if (!visit)
        return 0;
    uint16_t highest = 0;
    for (const zOID& id : children) {
        zItemLocker child(id);
        if (auto* item = child.GetPtrAs<zItem>())
            highest = std::max(highest, item->GetLocalHeight());
    }
    return uint16_t(highest + 1);
}

void zItem::CopyStateTo(zStorable& theOther) const
{
    zStorable::CopyStateTo(theOther);
    auto* other = dynamic_cast<zItem*>(&theOther);
    if (!other)
        return;
    other->myParents = myParents;
    other->myFlags |= myFlags & 0xFFFF0000u;
    if (!IsSurrogate())
        other->myFlags |= kFreshCopy;
    // The copy is the service's current one.
    other->myFlags &= ~uint32_t(kDiscontinued | kOutOfDate);
}

void zItem::SetOutOfDate(bool theOn)
{
    if (HasFlag(kOutOfDate) == theOn)
        return;
    ChangeFlags(kOutOfDate, theOn);
    SetStateFlags(kChanged, true);
}

void zItem::SetRead(bool theRead)
{
    const bool wasUnread = IsUnread();
    const bool hadUnreadChildren = HasUnreadChildren();
    if (HasFlag(kRead) != theRead) {
        ChangeFlags(kRead, theRead);
        SetStateFlags(kChanged, true);
    }
    if (IsUnread() != wasUnread)
        PropagateStateToBranches(wasUnread, hadUnreadChildren);
}

bool zItem::MarkRead()
{
    if (HasFlag(kRead))
        return false;
    ChangeFlags(kRead, true);
    SetStateFlags(kChanged, true);
    return true;
}

void zItem::MarkDiscontinued()
{
    if (IsDiscontinued())
        return;
    ChangeFlags(kDiscontinued, true);
    SetStateFlags(kChanged, true);
    myTitle.Append(" (Discontinued)");
}

void zItem::PropagateStateToBranches(bool theOldUnread, bool theOldUnreadChildren)
{
    const int16_t unreadDelta = int16_t(int(IsUnread()) - int(theOldUnread));
    const int16_t unreadChildrenDelta = int16_t(int(HasUnreadChildren()) - int(theOldUnreadChildren));
    if (unreadDelta == 0 && unreadChildrenDelta == 0)
        return;
    // A folder among its own ancestors would pass the change round for ever.
    static zItemWalk::Path thePath;
    const zItemWalk visit(thePath, GetzOID());
    if (!visit)
        return;
    for (const zOID& id : ParentIDsOf(*this)) {
        zItemLocker parent(id);
        if (auto* folder = parent.GetPtrAs<zFolder>())
            folder->AdjustUnreadCounts(unreadDelta, unreadChildrenDelta, GetzOID());
    }
}
