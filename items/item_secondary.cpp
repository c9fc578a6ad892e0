/*
 * Keeps an item's creator and properties and moves them through the store's reader and writer,
 * where the order must match on both sides: storable part, creator, properties. The static
 * accessors receive a plain zStorable, find the record by dynamic_cast and go through GetProperty
 * and SetProperty, which search by attribute id. The record shares its item's zOID, so it reaches
 * the item by locking the primary part under its own id.
 */
#include "items/item_secondary.h"

#include "platform/core/dyn_string.h"
#include "items/attribute_ids.h"
#include "items/attribute_list.h"
#include "items/db_constructors.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

zItemSecondary::zItemSecondary(const zOID& theOwner) : zStorable(theOwner) {}

zItemSecondary::zItemSecondary(zDecompressor& theSource) : zStorable(theSource)
{
    myCreator = theSource.ReadULong();
    myProperties.Read(theSource);
    // A record read back from the store ends here and leaves the item's flags as they are.
    if (!theSource.IsWireForm())
        return;
    // The record came from the service: its item now holds extent 0x80.
    zItemLocker owner(GetzOID(), kPrimaryIndex);
    if (zItem* item = owner.GetPtrAs<zItem>()) {
        item->ChangeFlags(zItem::kSecondaryHeld, true);
        item->SetStateFlags(kChanged, true);
    }
}

zItemSecondary::~zItemSecondary() = default;

void zItemSecondary::RegisterClass()
{
    RegisterStorableClass(zReadTransferable<zItemSecondary>, kDefaultClassID, zDBConstructors::Origin::FromService);
}

void zItemSecondary::Linearize(zLinearizer& theLinearizer)
{
    zStorable::Linearize(theLinearizer);
    theLinearizer.WriteULong(myCreator);
    myProperties.Write(theLinearizer);
}

bool zItemSecondary::DefersWriteBack() const
{
    zItemLocker owner(GetzOID(), kPrimaryIndex);
    const zItem* item = owner.GetPtrAs<zItem>();
    return item && item->IsBusy();
}

zAttributeValue zItemSecondary::GetProperty(uint16_t theID)
{
    const zProperty* property = myProperties.Find(theID);
    if (!property)
        return 0;
    // The attribute list decides the type when there is one; without it the property's own type is
    // used.
    const uint16_t type = theAttributeList ? theAttributeList->GetValueType(theID) : property->GetValueType();
    return property->Answer(type, GetzOID());
}

void zItemSecondary::SetProperty(zAttributeValue theValue, uint16_t theID)
{
    zProperty* property = myProperties.Find(theID);
    if (!property)
        property = &myProperties.InsertFirst(theID);
    property->SetValue(theValue);
}

const cDynString* zItemSecondary::GetKeywords()
{
    return GetProperty(aidKeywords).GetPointer<const cDynString>();
}

void zItemSecondary::SetKeywords(std::string_view theKeywords)
{
    // SetProperty sets no state flag, so the change is marked here.
    SetStateFlags(kMarkChanged, true);
    // A local is enough, because the property copies the string before this method returns.
    const cDynString text(theKeywords);
    SetProperty(&text, aidKeywords);
}

// The accessors may be registered for the wrong object (an item-side flag); they answer 0 then.
zAttributeValue zItemSecondary::PropertyGetter(zStorable& theObject, uint16_t theID)
{
    auto* record = dynamic_cast<zItemSecondary*>(&theObject);
    return record ? record->GetProperty(theID) : zAttributeValue();
}

void zItemSecondary::PropertySetter(zStorable& theObject, uint16_t theID, zAttributeValue theValue)
{
    // An object of another class is left unchanged.
    if (auto* record = dynamic_cast<zItemSecondary*>(&theObject))
        record->SetProperty(theValue, theID);
}

zAttributeValue zItemSecondary::CreatorGetter(zStorable& theObject, uint16_t)
{
    auto* record = dynamic_cast<zItemSecondary*>(&theObject);
    return record ? record->GetCreatorValue() : 0u;
}
