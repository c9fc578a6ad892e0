/*
 * Adds a nickname and notes to the person fields of the base class. A nickname that is set becomes
 * the title and the address's display name, and a search tries it first; an empty one leaves all
 * three to the base class. Edits through the attribute rows end in the same setters as direct
 * calls, so the title follows either way.
 */
#include "messaging/addr_book_entry.h"

#include "items/attribute_ids.h"
#include "items/attribute_list.h"
#include "items/db_constructors.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

namespace {

using Type = zAttributeDescriptor::ValueType;

// The cast checks nothing, so the accessors below need an object that really is a zAddrBookEntry.
zAddrBookEntry& EntryOf(zStorable& theObject) { return static_cast<zAddrBookEntry&>(theObject); }

zAttributeValue GetNickname(zStorable& theObject, uint16_t)
{
    return const_cast<cDynString*>(&EntryOf(theObject).GetNickname());
}
void SetNickname(zStorable& theObject, uint16_t, zAttributeValue theValue)
{
    // A value that holds no string leaves the nickname as it is.
    if (auto* text = theValue.GetPointer<cString>())
        EntryOf(theObject).SetNickname(text->View());
}
zAttributeValue GetNotes(zStorable& theObject, uint16_t) { return const_cast<cDynString*>(&EntryOf(theObject).GetNotes()); }
void SetNotes(zStorable& theObject, uint16_t, zAttributeValue theValue)
{
    if (auto* text = theValue.GetPointer<cString>())
        EntryOf(theObject).SetNotes(text->View());
}

const zAttributeList::Row kRows[] = {
    {aidABENickName, "", Type::kText, zAttributeList::OnItem, GetNickname, SetNickname},
    {aidABENotes, "", Type::kText, zAttributeList::OnItem, GetNotes, SetNotes},
};

} // namespace

zAddrBookEntry::zAddrBookEntry(zDecompressor& theSource) : zPersonInfoEntry(theSource)
{
    // The read order must match Linearize: the base class takes the person fields first, then come
    // nickname and notes.
    theSource.ReadString(myNickname);
    theSource.ReadString(myNotes);
}

void zAddrBookEntry::RegisterClass()
{
    // Address-book entries are the user's own: none comes from the service.
    RegisterStorableClass(zReadTransferable<zAddrBookEntry>, kClassID, zDBConstructors::Origin::StoreOnly);
    zAttributeList::RegisterRows(kRows, &IsAccessorClass<zAddrBookEntry>, nullptr);
}

zOID zAddrBookEntry::Create(uint16_t theCatalog, uint16_t)
{
    zItem* made = zItem::AddNew(std::make_unique<zAddrBookEntry>(theCatalog), zItem::Secondary::Without);
    const zOID id = made->GetzOID();
    made->PostCreate();
    return id;
}

void zAddrBookEntry::Linearize(zLinearizer& theLinearizer)
{
    zPersonInfoEntry::Linearize(theLinearizer);
    theLinearizer.WriteString(myNickname.View());
    theLinearizer.WriteString(myNotes.View());
}

bool zAddrBookEntry::FindText(std::string_view theText, uint16_t& theAttribute) const
{
    // The whole nickname must match, apart from case: "bob" finds "Bob", "bo" does not. An empty
    // nickname is skipped, so an empty search text cannot match it.
    if (!myNickname.IsEmpty() && cString::CompareText(myNickname.View(), theText, cString::IgnoreCase) == 0) {
        theAttribute = aidABENickName;
        return true;
    }
    return zPersonInfoEntry::FindText(theText, theAttribute);
}

std::unique_ptr<zAddress> zAddrBookEntry::MakeAddress() const
{
    std::unique_ptr<zAddress> address = zPersonInfoEntry::MakeAddress();
    if (!myNickname.IsEmpty())
        address->SetDisplayName(zDisplayName(myNickname.View()));
    return address;
}

void zAddrBookEntry::UpdateTitle()
{
    if (myNickname.IsEmpty())
        zPersonInfoEntry::UpdateTitle();
    else
        SetTitle(myNickname.View());
}

void zAddrBookEntry::SetNickname(std::string_view theText)
{
    SetField(myNickname, theText, kMaxNickname);
    // The title depends on the nickname, so it is rebuilt here; clearing the nickname brings back
    // the base class's title.
    UpdateTitle();
}

void zAddrBookEntry::SetNotes(std::string_view theText) { SetField(myNotes, theText, kMaxNotes); }
