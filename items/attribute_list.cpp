/*
 * Owns the one attribute table and answers lookups by attribute id. Classes fill it through
 * RegisterRows or RegisterAttribute, which mark their entries built-in; RegisterExtended then
 * refuses to touch those entries. The table must exist before any class registers its rows, since
 * RegisterRows does nothing without it. The lookups go through GetDescriptor, which holds the
 * bound check.
 */
#include "items/attribute_list.h"

#include "items/item_secondary.h"
#include "platform/core/string.h"
#include "store/decompressor.h"

#include <memory>
#include <string>

zAttributeList* theAttributeList = nullptr;

namespace {

// Owns the table; theAttributeList is a plain pointer to the same object, and the two are set and
// cleared together.
std::unique_ptr<zAttributeList> theOwnedList;

} // namespace

bool zAttributeList::CreateGlobal()
{
    if (theOwnedList)
        return false;
    theOwnedList = std::make_unique<zAttributeList>();
    theAttributeList = theOwnedList.get();
    return true;
}

void zAttributeList::DestroyGlobal()
{
    // Cleared before the table is deleted, so the global pointer never refers to a destroyed
    // table.
    theAttributeList = nullptr;
    theOwnedList.reset();
}

bool zAttributeList::RegisterAttribute(uint16_t theID, std::string_view theName, uint16_t theValueType,
                                       uint16_t theAccessorFlag, zAttributeGetter theGetter, zAttributeSetter theSetter,
                                       zAttributeClassTest theClass)
{
    zAttributeDescriptor* descriptor = GetDescriptor(theID);
    if (!descriptor)
        return false;
    descriptor->SetName(theName);
    descriptor->SetValueType(theValueType);
    // The property accessors take any secondary record: a property is held under its id whatever
    // class registered the id.
    descriptor->SetAccessors(theGetter, theSetter, theGetter == &zItemSecondary::PropertyGetter ? nullptr : theClass);
    descriptor->AddFlags(zAttributeDescriptor::kRegistered);
    // From here on RegisterExtended answers false for this id, so a stored descriptor cannot
    // replace the class's accessors.
    descriptor->SetBuiltIn(true);
    switch (theAccessorFlag) {
    case OnItem:
        descriptor->AddFlags(zAttributeDescriptor::kPrimary);
        break;
    case OnSecondary:
        descriptor->AddFlags(zAttributeDescriptor::kSecondary);
        break;
    default:
        return false;
    }
    // The getter's address alone tells a property from an attribute with accessors of its own; the
    // setter is not looked at.
    if (theGetter == &zItemSecondary::PropertyGetter)
        descriptor->AddFlags(zAttributeDescriptor::kExtended);
    return true;
}

bool zAttributeList::RegisterExtended(uint16_t theID, const zAttributeDescriptor& theDescriptor)
{
    zAttributeDescriptor* descriptor = GetDescriptor(theID);
    if (!descriptor || descriptor->IsBuiltIn())
        return false;
    descriptor->SetName(theDescriptor.GetName().View());
    descriptor->SetValueType(theDescriptor.GetValueType());
    // SetFlags replaces the whole word, so this must follow SetValueType, and the descriptor's own
    // flags decide whether kIndexed is set. Flags of 0x28 become 0x3D.
    descriptor->SetFlags(uint16_t(theDescriptor.GetFlags() | zAttributeDescriptor::kRegistered |
                                  zAttributeDescriptor::kSecondary | zAttributeDescriptor::kExtended));
    // Leaving out the class test resets it to null, so the property accessors run for any object.
    descriptor->SetAccessors(&zItemSecondary::PropertyGetter, &zItemSecondary::PropertySetter);
    return true;
}

zAttributeDescriptor* zAttributeList::GetDescriptor(uint16_t theID)
{
    // The array has 261 entries, so 260 is the last valid index and 261 answers null.
    return theID <= kLastID ? &myDescriptors[theID] : nullptr;
}

const zAttributeDescriptor* zAttributeList::GetDescriptor(uint16_t theID) const
{
    return theID <= kLastID ? &myDescriptors[theID] : nullptr;
}

uint16_t zAttributeList::GetValueType(uint16_t theID) const
{
    const zAttributeDescriptor* descriptor = GetDescriptor(theID);
    // 0 is also kNoType, so an id outside the table and an entry without a type look the same to
    // the caller.
    return descriptor ? descriptor->GetValueType() : 0;
}

zAttributeGetter zAttributeList::GetGetter(uint16_t theID) const
{
    const zAttributeDescriptor* descriptor = GetDescriptor(theID);
    return descriptor ? descriptor->GetGetter() : nullptr;
}

zAttributeSetter zAttributeList::GetSetter(uint16_t theID) const
{
    const zAttributeDescriptor* descriptor = GetDescriptor(theID);
    return descriptor ? descriptor->GetSetter() : nullptr;
}

bool zAttributeList::IsItemAccessor(uint16_t theID) const
{
    const zAttributeDescriptor* descriptor = GetDescriptor(theID);
    return descriptor && descriptor->HasFlags(zAttributeDescriptor::kPrimary);
}

bool zAttributeList::IsSecondaryAccessor(uint16_t theID) const
{
    const zAttributeDescriptor* descriptor = GetDescriptor(theID);
    return descriptor && descriptor->HasFlags(zAttributeDescriptor::kSecondary);
}

bool zAttributeList::IsRegistered(uint16_t theID) const
{
    const zAttributeDescriptor* descriptor = GetDescriptor(theID);
    return descriptor && descriptor->IsRegistered();
}

// Takes 32 bits so that a wide id is checked before it is narrowed: 65537 is refused here, but cut
// to 16 bits it would pass as 1. Id 0 has a table entry, yet is refused in data.
void zAttributeList::CheckID(uint32_t theID, std::string_view theWhere)
{
    if (theID < 1 || theID > kLastID)
        zDecompressor::RaiseMalformed(std::string(theWhere) + " names the attribute id " + std::to_string(theID) +
                                      ", outside 1..260");
}

void zAttributeList::RegisterRows(std::span<const Row> theRows, zAttributeClassTest theItemClass,
                                  zAttributeClassTest theSecondaryClass)
{
    if (!theAttributeList)
        return;
    for (const Row& row : theRows)
        theAttributeList->RegisterAttribute(row.myID, row.myName, row.myType, row.myFlag, row.myGetter, row.mySetter,
                                            row.myFlag == OnSecondary ? theSecondaryClass : theItemClass);
}

// The view points into the cString that the value refers to, so it must not outlive that object or
// a change to its text.
std::string_view AttributeText(zAttributeValue theValue)
{
    const cString* text = theValue.GetPointer<const cString>();
    return text ? text->View() : std::string_view();
}
