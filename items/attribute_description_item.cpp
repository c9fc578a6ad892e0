/*
 * Stores the description of one attribute, exposes its fields as attributes 207 to 216, and
 * carries data both ways between the item and the attribute table. InitFromTable fills the item
 * from a table entry; RegisterExtendedAttribute goes the other way and runs when a description is
 * read in wire form. Changes to the extended flag go through SetExtended, which keeps the folder
 * of extended attributes in step with the flag. The setters mark the item as changed.
 */
#include "items/attribute_description_item.h"

#include "items/attribute_list.h"
#include "items/data_dictionary_p.h"
#include "items/db_constructors.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

#include <string>

namespace {

using Item = zAttributeDescriptionItem;
using Type = zAttributeDescriptor::ValueType;

// The cast is unchecked, so the accessors below may only be called on an object of this class.
Item& DescriptionOf(zStorable& o) { return static_cast<Item&>(o); }

// The member function is a template argument, so one plain function per field fits the row table
// without separate wrappers.
template <uint16_t (Item::*Get)() const>
zAttributeValue GetWord(zStorable& o, uint16_t) { return (DescriptionOf(o).*Get)(); }
template <void (Item::*Set)(uint16_t)>
void SetWord(zStorable& o, uint16_t, zAttributeValue v) { (DescriptionOf(o).*Set)(v.GetUShort()); }

template <uint16_t Bit>
zAttributeValue GetBit(zStorable& o, uint16_t) { return DescriptionOf(o).HasDescriptionFlag(Bit); }
template <uint16_t Bit>
void SetBit(zStorable& o, uint16_t, zAttributeValue v)
{
    // IsExtended also decides whether the item is filed in a folder, so it must not be set as a
    // bare bit; the other bits have no such effect.
    if constexpr (Bit == Item::kIsExtended)
        DescriptionOf(o).SetExtended(v.IsTrue());
    else
        DescriptionOf(o).SetDescriptionFlag(Bit, v.IsTrue());
}

zAttributeValue GetLegalValues(zStorable& o, uint16_t)
{
    Item& item = DescriptionOf(o);
    // release() ends the unique_ptr's ownership, so from here the returned value carries the only
    // pointer to the iterator.
    return item.GetWidgetLegalValues().CreateIterator(item.GetzOID(), kPrimaryIndex).release();
}

// Writing AttributeID runs InitFromTable, which for a registered id replaces the title, type and
// flags. A caller that sets several attributes must therefore write 207 first, or its other values
// are lost.
const zAttributeList::Row kRows[] = {
    {207, "AttributeID", Type::kInteger, 0, GetWord<&Item::GetAttributeID>, SetWord<&Item::SetAttributeID>},
    {208, "AttributeType", Type::kInteger, 0, GetWord<&Item::GetAttributeType>, SetWord<&Item::SetAttributeType>},
    {209, "WidgetType", Type::kInteger, 0, GetWord<&Item::GetWidgetType>, SetWord<&Item::SetWidgetType>},
    {210, "WidgetLegalValues", Type::kLegalValues, 0, GetLegalValues, zItem::ErrorSetAccessor},
    {211, "BookDesignToken", Type::kInteger, 0, GetWord<&Item::GetBookDesignToken>,
     SetWord<&Item::SetBookDesignToken>},
    {212, "IsPrimary", Type::kBoolean, 0, GetBit<Item::kIsPrimary>, SetBit<Item::kIsPrimary>},
    {213, "IsSecondary", Type::kBoolean, 0, GetBit<Item::kIsSecondary>, SetBit<Item::kIsSecondary>},
    {214, "IsEditorial", Type::kBoolean, 0, GetBit<Item::kIsEditorial>, SetBit<Item::kIsEditorial>},
    {215, "IsExtended", Type::kBoolean, 0, GetBit<Item::kIsExtended>, SetBit<Item::kIsExtended>},
    {216, "IsIndexed", Type::kBoolean, 0, GetBit<Item::kIsIndexed>, SetBit<Item::kIsIndexed>},
};

} // namespace

zAttributeDescriptionItem::zAttributeDescriptionItem() : zItem(kCatalog, false, kClassID) {}

zAttributeDescriptionItem::zAttributeDescriptionItem(zDecompressor& theSource) : zItem(theSource)
{
    // The order and widths must stay the same as in Linearize, since the stream carries no field
    // marks here.
    myAttributeID = theSource.ReadUShort();
    myAttributeType = theSource.ReadUShort();
    myWidgetType = theSource.ReadUShort();
    theSource.ReadObjectList(myLegalValues);
    myBookDesignToken = theSource.ReadUShort();
    myFlags = theSource.ReadUShort();
    if (!theSource.IsWireForm())
        return;
    // A description has no secondary record, so there is none to fetch.
    ChangeFlags(kSecondaryHeld, true);
    SetStateFlags(kChanged, true);
    // Comes last because it uses the id, type, flags and title, which must all have been read by
    // then.
    RegisterExtendedAttribute();
}

void zAttributeDescriptionItem::RegisterClass()
{
    RegisterStorableClass(zReadTransferable<zAttributeDescriptionItem>, kClassID, zDBConstructors::Origin::FromService);
    zAttributeList::RegisterRows(kRows, &IsAccessorClass<zAttributeDescriptionItem>, nullptr);
}

zOID zAttributeDescriptionItem::CreateNew()
{
    // AddNew takes over the item and answers a plain pointer to it. The id is copied out before
    // PostCreate, so the answer does not depend on the pointer afterwards.
    zItem* item = AddNew(std::make_unique<zAttributeDescriptionItem>(), Secondary::Without);
    const zOID id = item->GetzOID();
    item->PostCreate();
    return id;
}

void zAttributeDescriptionItem::Linearize(zLinearizer& theLinearizer)
{
    zItem::Linearize(theLinearizer);
    theLinearizer.WriteUShort(myAttributeID);
    theLinearizer.WriteUShort(myAttributeType);
    theLinearizer.WriteUShort(myWidgetType);
    theLinearizer.WriteObjectList(myLegalValues);
    theLinearizer.WriteUShort(myBookDesignToken);
    theLinearizer.WriteUShort(myFlags);
}

void zAttributeDescriptionItem::InitFromTable(uint16_t theID)
{
    // Covers the whole series of changes; the mark is cleared at the end only if it was set here,
    // so a caller's own busy mark stays.
    const bool marked = SetBusy();
    SetStateFlags(kMarkChanged, true);
    myAttributeID = theID;
    const zAttributeDescriptor* entry = theAttributeList ? theAttributeList->GetDescriptor(theID) : nullptr;
    // Also taken when there is no table at all. Id 300 without a registered entry gets the title
    // "Not Initialized, aid = 300", and the type and flags keep their earlier values.
    if (!entry || !entry->IsRegistered()) {
        SetTitle("Not Initialized, aid = " + std::to_string(theID));
    } else {
        const std::string_view name = entry->GetName().View();
        SetTitle(name.empty() ? "No Name, aid = " + std::to_string(theID) : std::string(name));
        myAttributeType = entry->GetValueType();
        SetDescriptionFlag(kIsPrimary, entry->HasFlags(zAttributeDescriptor::kPrimary));
        SetDescriptionFlag(kIsSecondary, entry->HasFlags(zAttributeDescriptor::kSecondary));
        SetDescriptionFlag(kIsEditorial, entry->HasFlags(zAttributeDescriptor::kEditorial));
        SetExtended(entry->HasFlags(zAttributeDescriptor::kExtended));
        SetDescriptionFlag(kIsIndexed, entry->HasFlags(zAttributeDescriptor::kIndexed));
    }
    if (marked)
        ClearBusy();
}

void zAttributeDescriptionItem::SetExtended(bool theOn)
{
    // The old state is read before the bit changes, because the folder is touched only on a real
    // change: turning the flag on twice files the item once. With a null folder id or no folder to
    // lock, the bit is still set and only the filing is left out.
    const bool wasOn = HasDescriptionFlag(kIsExtended);
    SetDescriptionFlag(kIsExtended, theOn);
    if (wasOn == theOn || kDDExtendedAttributeszOID.IsNull())
        return;
    zItemLocker locker(kDDExtendedAttributeszOID);
    auto* folder = locker.GetPtrAs<zFolder>();
    if (!folder)
        return;
    if (theOn)
        folder->AddChild(GetzOID(), kNullzOID, 1);
    else
        folder->RemoveChild(GetzOID());
}

bool zAttributeDescriptionItem::IsAttributeRegistered() const
{
    return theAttributeList && theAttributeList->IsRegistered(myAttributeID);
}

void zAttributeDescriptionItem::RegisterExtendedAttribute()
{
    // Only secondary, extended, non-primary descriptions define anything: flags 0x0A pass, while
    // 0x08 lacks the secondary bit and 0x0B has the primary one.
    if (HasDescriptionFlag(kIsPrimary) || !HasDescriptionFlag(kIsSecondary) || !HasDescriptionFlag(kIsExtended))
        return;
    if (!theAttributeList || myAttributeID == 0)
        return;
    const zAttributeDescriptor* entry = theAttributeList->GetDescriptor(myAttributeID);
    // Rebinding a class's own entry would hand its accessors the wrong object.
    if (!entry || entry->IsBuiltIn())
        return;
    // An unregistered entry is free to take. A registered one may be redefined only if it is
    // extended and not primary, so an ordinary attribute keeps its definition.
    if (entry->IsRegistered() &&
        (!entry->HasFlags(zAttributeDescriptor::kExtended) || entry->HasFlags(zAttributeDescriptor::kPrimary)))
        return;
    // Works on a copy, so the table's entry is not altered before RegisterExtended accepts the
    // description. Flags are only added, so those already in the entry remain.
    zAttributeDescriptor described = *entry;
    described.AddFlags(zAttributeDescriptor::kSecondary | zAttributeDescriptor::kExtended);
    if (HasDescriptionFlag(kIsEditorial))
        described.AddFlags(zAttributeDescriptor::kEditorial);
    if (HasDescriptionFlag(kIsIndexed))
        described.AddFlags(zAttributeDescriptor::kIndexed);
    described.SetName(GetTitle().View());
    described.SetValueType(myAttributeType);
    if (!theAttributeList->RegisterExtended(myAttributeID, described))
        return;
    // The store writes the list again, so that the next start knows the attribute.
    zItemLocker list(kExtendedAttributeListzOID);
    // When the list object cannot be locked, the attribute stays registered in the table, but
    // nothing is marked for writing.
    if (auto* stored = list.GetPtrAs<zStorable>())
        stored->SetStateFlags(kChanged, true);
}

void zAttributeDescriptionItem::SetAttributeType(uint16_t theType)
{
    SetStateFlags(kMarkChanged, true);
    myAttributeType = theType;
}

void zAttributeDescriptionItem::SetWidgetType(uint16_t theType)
{
    SetStateFlags(kMarkChanged, true);
    myWidgetType = theType;
}

void zAttributeDescriptionItem::SetBookDesignToken(uint16_t theToken)
{
    SetStateFlags(kMarkChanged, true);
    myBookDesignToken = theToken;
}

void zAttributeDescriptionItem::SetDescriptionFlag(uint16_t theBit, bool theOn)
{
    SetStateFlags(kMarkChanged, true);
    // The complement is computed as int, hence the cast back to 16 bits. Clearing 0x08 in 0x0A
    // leaves 0x02; the other bits are untouched.
    myFlags = uint16_t(theOn ? myFlags | theBit : myFlags & ~theBit);
}
