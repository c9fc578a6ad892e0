/*
 * Answers for a folder by way of the first entry in its child list. The id of that entry is not
 * copied anywhere: each query reads it from the list anew and locks the item for the length of the
 * call, so a change at the front of the list takes effect at once. SetKeyItem exchanges the entry
 * and keeps the count and the parent links in step with it. OnRequestComplete records whether a
 * fetch brought enough, and IsContentHeld consults that record before it asks the key item.
 */
#include "items/package.h"

#include "items/attribute_ids.h"
#include "items/attribute_list.h"
#include "items/db_constructors.h"
#include "items/item_locker.h"
#include "items/item_services.h"
#include "items/transferable.h"
#include "protocol/request_context.h"

namespace {

// The package's own values, whatever its key item says.
bool IsOwnAttribute(uint16_t theID)
{
    switch (theID) {
    case aidRealzOID:
    case aidRealTitle:
    case aidRealIconID:
    case aidChildren:
    case aidNumChildren:
    case aidRead:
        return true;
    default:
        return false;
    }
}

// The icon variants lie 48, 97 and 145 above the base icons.
uint16_t BaseIcon(uint16_t theIcon)
{
    // The highest range must be tested first, since its icons would pass the lower tests too.
    // Icons 11518, 11470 and 11421 lose 145, 97 and 48 and all come back to 11373.
    if (theIcon >= 11509)
        return uint16_t(theIcon - zItem::kIconSubscribedNotAvailable);
    if (theIcon >= 11461)
        return uint16_t(theIcon - zItem::kIconSubscribed);
    if (theIcon >= 11412)
        return uint16_t(theIcon - zItem::kIconNotAvailable);
    return theIcon;
}

// The key item's entry in the list itself, so that the value stays valid while the list does.
zAttributeValue GetKeyItemValue(zStorable& o, uint16_t)
{
    // An empty list gives the address of the constant null id, so a reader always gets a pointer
    // it can follow.
    const auto ids = static_cast<zPackage&>(o).GetChildList().GetIDs();
    return ids.empty() ? &kNullzOID : &ids.front();
}

void SetKeyItemValue(zStorable& o, uint16_t, zAttributeValue v)
{
    const zOID* id = v.GetPointer<const zOID>();
    static_cast<zPackage&>(o).SetKeyItem(id ? *id : zOID());
}

} // namespace

void zPackage::RegisterClass()
{
    RegisterStorableClass(zReadTransferable<zPackage>, kPackageType, zDBConstructors::Origin::FromService);
}

void zPackage::RegisterAttributes()
{
    RegisterClass();
    // Without an attribute list the class is still registered, and only the attribute is left out.
    if (theAttributeList)
        theAttributeList->RegisterAttribute(aidPackageKeyItem, "Key Item", zAttributeDescriptor::ValueType::kzOID, 0,
                                            GetKeyItemValue, SetKeyItemValue, &IsAccessorClass<zPackage>);
}

zOID zPackage::CreateNew(Secondary theSecondary, uint16_t theCatalog, bool theLocalOnly)
{
    zItem* package = AddNew(std::make_unique<zPackage>(theCatalog, theLocalOnly), theSecondary);
    const zOID id = package->GetzOID();
    package->PostCreate();
    return id;
}

zOID zPackage::CreateWithzOID(Secondary theSecondary, const zOID& theID)
{
    zItem* package = AddNew(std::make_unique<zPackage>(theID), theSecondary);
    package->PostCreate();
    return theID;
}

zOID zPackage::GetKeyItem() const
{
    const auto ids = GetChildList().GetIDs();
    return ids.empty() ? zOID() : ids.front();
}

void zPackage::SetKeyItem(const zOID& theID)
{
    // Setting the same key item again must not mark the package as changed or touch the parent
    // links.
    const zOID old = GetKeyItem();
    if (old == theID)
        return;
    zSimplezOIDList& children = GetChildListForChange();
    zSimplezOIDListIterator it(children);
    it.First();
    // An empty list has nothing to take out, and the insertion then makes the first entry.
    // Otherwise a list A, B given C becomes C, B.
    if (!it.IsDone())
        it.RemoveCurrent();
    it.Insert(theID);
    // The count stays the list's length, and the parents lists agree with the list.
    SetChildCount(children.GetCount());
    SetStateFlags(kMarkChanged, true);
    // The old key item may also stand further down the list. From A, B, A with C set, the list is
    // C, B, A, so A is still a child and must keep its parent link.
    if (!old.IsNull() && !HasChild(old)) {
        zItemLocker item(old);
        if (auto* oldItem = item.GetPtrAs<zItem>())
            oldItem->RemoveParent(GetzOID());
    }
    zItemLocker item(theID);
    if (auto* newItem = item.GetPtrAs<zItem>())
        newItem->AddParent(GetzOID());
}

zAttributeValue zPackage::GetAttribute(uint16_t theID)
{
    zItemLocker key(GetKeyItem());
    auto* item = key.GetPtrAs<zItem>();
    // These are answered before the key item is considered, so they work for an empty package too.
    if (IsOwnAttribute(theID))
        return zItem::GetAttribute(theID);
    if (!item) {
        // Without a key item the folder's own values show only in editorial mode, and even there
        // the branch count and the id read 0.
        if (!zItemServices::Get().IsEditorialMode() || theID == aidNumBranches || theID == aidTheZOID)
            return 0;
        return zItem::GetAttribute(theID);
    }
    if (theID == aidIconID) {
        const bool available = IsConnected() || IsContentHeld();
        uint16_t offset;
        if (IsExplicitProtection())
            offset = available ? kIconSubscribed : kIconSubscribedNotAvailable;
        else
            offset = available ? 0 : kIconNotAvailable;
        // The key item's icon may already be a variant, so it is brought back to its base before
        // the package's own state is added. A key icon of 11421 becomes 11373, and an explicitly
        // protected, available package then shows 11373 + 97 = 11470.
        const uint16_t base = BaseIcon(uint16_t(item->GetAttribute(aidIconID).GetLong()));
        return uint16_t(base + offset);
    }
    return item->GetAttribute(theID);
}

zAttributeValue zPackage::GetBranches()
{
    zItemLocker key(GetKeyItem());
    auto* item = key.GetPtrAs<zItem>();
    return item ? item->GetBranches() : zAttributeValue();
}

bool zPackage::IsDynamic() const
{
    zItemLocker key(GetKeyItem());
    auto* item = key.GetPtrAs<zItem>();
    return item && item->IsDynamic();
}

bool zPackage::IsContentHeld() const
{
    // A failed list request outranks the key item: the package is not held even if that item is.
    if (HasFlag(kListRequestFailed))
        return false;
    zItemLocker key(GetKeyItem());
    auto* item = key.GetPtrAs<zItem>();
    return item && item->IsContentHeld();
}

void zPackage::PruneContent()
{
    // Each part of the package by its own rules; the package keeps its list.
    ForEachPresentChild([](zItem& theChild) { theChild.PruneContent(); });
}

uint16_t zPackage::DoItemCommand(uint16_t theCode, uint16_t theMode, cObject* theState)
{
    // Only this command is passed on; without a key item it falls through to the folder like the
    // others.
    if (theCode == 100) {
        zItemLocker key(GetKeyItem());
        if (auto* item = key.GetPtrAs<zItem>())
            return item->DoItemCommand(theCode, theMode, theState);
    }
    return zFolder::DoItemCommand(theCode, theMode, theState);
}

void zPackage::OnRequestComplete(const zRequestContext& theContext)
{
    zFolder::OnRequestComplete(theContext);
    // Children fetched without their content do not make the package held.
    const bool success = theContext.IsSuccess() && (GetHeldChildExtents() & 0x2C0) == 0x2C0;
    // All three bits of 0x2C0 are needed: extents of 0x240 count as failed, 0x3C0 as success. This
    // comes after the folder's own handling, so the flag set here is the one that stands.
    SetListRequestFailed(!success);
}

uint16_t zPackage::CanAddChild(const zOID& theChild)
{
    // A package cannot become the key item of another package.
    if (GetKeyItem().IsNull()) {
        // Tested only while the list has no key item, because the next child would take that
        // place. Later packages are left to the folder's rules.
        zItemLocker child(theChild);
        if (child.GetPtrAs<zPackage>())
            return kAlreadyChild;
    }
    return zFolder::CanAddChild(theChild);
}
