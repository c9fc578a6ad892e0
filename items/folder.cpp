#include "items/folder.h"

#include "items/db_constructors.h"
#include "items/item_locker.h"
#include "items/item_walk_p.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

zFolder::zFolder(zDecompressor& theSource) : zItem(theSource)
{
    if (!theSource.IsWireForm()) {
        myFolderSession = theSource.ReadUShort();
        myUnreadCount = theSource.ReadUShort();
        myUnreadChildrenCount = theSource.ReadUShort();
    }
    theSource.ReadzOIDList(myChildren);
}

void zFolder::RegisterClass()
{
    RegisterStorableClass(zReadTransferable<zFolder>, kFolderType, zDBConstructors::Origin::FromService);
}

zOID zFolder::CreateWithzOID(Secondary theSecondary, const zOID& theID, uint16_t theItemType)
{
    zItem* folder = AddNew(std::make_unique<zFolder>(theID, theItemType), theSecondary);
    folder->PostCreate();
    return theID;
}

void zFolder::Linearize(zLinearizer& theLinearizer)
{
    zItem::Linearize(theLinearizer);
    if (!theLinearizer.IsWireForm()) {
        theLinearizer.WriteUShort(myFolderSession);
        theLinearizer.WriteUShort(myUnreadCount);
        theLinearizer.WriteUShort(myUnreadChildrenCount);
    }
    theLinearizer.WritezOIDList(myChildren);
}

void zFolder::ChangeChildList(const std::function<void(zSimplezOIDList&)>& theChange)
{
    theChange(myChildren);
    SetStateFlags(kMarkChanged, true);
}

void zFolder::AddChild(const zOID& theChild, const zOID& thePosition)
{
    if (myChildren.Contains(theChild))
        return;
    zSimplezOIDListIterator it(myChildren);
    if (thePosition.IsNull() || !it.Find(thePosition))
        it.ToEnd();
    it.Insert(theChild);
    SetStateFlags(kMarkChanged, true);
}

bool zFolder::RemoveChild(const zOID& theChild)
{
    zSimplezOIDListIterator it(myChildren);
    if (!it.Find(theChild))
        return false;
    it.RemoveCurrent();
    SetStateFlags(kMarkChanged, true);
    return true;
}

void zFolder::AdoptChild(const zOID& theChild, const zOID& thePosition)
{
    AddChild(theChild, thePosition);
    zItemLocker child(theChild);
    if (auto* item = child.GetPtrAs<zItem>())
        item->AddParent(GetzOID());
}

std::vector<zOID> zFolder::GetChildIDs() { return {myChildren.GetIDs().begin(), myChildren.GetIDs().end()}; }

void zFolder::AdjustUnreadCounts(int16_t theUnreadDelta, int16_t theUnreadChildrenDelta, const zOID&)
{
    SetStateFlags(kChanged, true);
    const bool wasUnread = IsUnread();
    const bool hadUnreadChildren = HasUnreadChildren();
    myUnreadCount = uint16_t(myUnreadCount + theUnreadDelta);
    myUnreadChildrenCount = uint16_t(myUnreadChildrenCount + theUnreadChildrenDelta);
    PropagateStateToBranches(wasUnread, hadUnreadChildren);
}

void zFolder::SetUnreadCounts(uint16_t theUnread, uint16_t theUnreadChildren)
{
    myUnreadCount = theUnread;
    myUnreadChildrenCount = theUnreadChildren;
    SetStateFlags(kMarkChanged, true);
}

bool zFolder::IsUnread()
{
    // A folder that holds its first or file content counts as unread while a child is.
    if (myUnreadCount != 0 && HasFlag(0x01000000 | kContent800Held))
        return true;
    return zItem::IsUnread();
}

bool zFolder::MarkRead()
{
    static zItemWalk::Path thePath;
    const zItemWalk visit(thePath, GetzOID());
    if (!visit || !IsUnread())
        return false;
    for (const zOID& id : GetChildIDs()) {
        zItemLocker child(id);
        if (auto* item = child.GetPtrAs<zItem>())
            item->MarkRead();
    }
    myUnreadCount = 0;
    myUnreadChildrenCount = 0;
    return true;
}

void zFolder::SetFolderSession(uint16_t theSession)
{
    if (myFolderSession == theSession)
        return;
    myFolderSession = theSession;
    SetStateFlags(kChanged, true);
}

void zFolder::CopyStateTo(zStorable& theOther) const
{
    zItem::CopyStateTo(theOther);
    auto* other = dynamic_cast<zFolder*>(&theOther);
    if (!other)
        return;
    other->myFolderSession = myFolderSession;
    other->myUnreadCount = myUnreadCount;
    other->myUnreadChildrenCount = myUnreadChildrenCount;
}

void zFolder::ReleaseAsNew()
{
    zItem::ReleaseAsNew();
    myChildren.Clear();
    myUnreadCount = 0;
    myUnreadChildrenCount = 0;
    myFolderSession = 0;
    SetStateFlags(kChanged, true);
}
