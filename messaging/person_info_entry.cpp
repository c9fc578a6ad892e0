/*
 * Keeps a person's names, address, service and descriptive texts in step with two derived texts,
 * the full name and the title. The name and address setters store through SetField, which cuts the
 * text and marks the entry changed, and then rebuild whichever derived text depends on the field.
 * A table of attribute rows routes generic attribute access to the same getters and setters. The
 * stream constructor and Linearize must handle the fields in one identical order.
 */
#include "messaging/person_info_entry.h"

#include "items/attribute_ids.h"
#include "items/attribute_list.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

namespace {

using Type = zAttributeDescriptor::ValueType;
using Setter = void (zPersonInfoEntry::*)(std::string_view);
using Getter = const cDynString& (zPersonInfoEntry::*)() const;

zPersonInfoEntry& EntryOf(zStorable& theObject) { return static_cast<zPersonInfoEntry&>(theObject); }

// The getter is a template argument, so one function body serves each text row of the table. It
// passes the address of the entry's own string; the const_cast is there because the attribute
// value is built from a non-const pointer.
template <Getter theGet>
zAttributeValue GetText(zStorable& theObject, uint16_t)
{
    return const_cast<cDynString*>(&(EntryOf(theObject).*theGet)());
}
template <Setter theSet>
void SetText(zStorable& theObject, uint16_t, zAttributeValue theValue)
{
    // A value that carries no string leaves the field as it is, without an error.
    if (auto* text = theValue.GetPointer<cString>())
        (EntryOf(theObject).*theSet)(text->View());
}
zAttributeValue GetTitleText(zStorable& theObject, uint16_t)
{
    return const_cast<cDynString*>(&EntryOf(theObject).GetIDString());
}
zAttributeValue GetService(zStorable& theObject, uint16_t) { return EntryOf(theObject).GetService(); }
void SetService(zStorable& theObject, uint16_t, zAttributeValue theValue)
{
    EntryOf(theObject).SetService(int16_t(theValue.GetShort()));
}

// The full name and the id string are derived texts, so their rows refuse to be set; they change
// through the names and the address instead.
const zAttributeList::Row kRows[] = {
    {aidPIEFirstName, "", Type::kText, zAttributeList::OnItem, GetText<&zPersonInfoEntry::GetFirstName>,
     SetText<&zPersonInfoEntry::SetFirstName>},
    {aidPIELastName, "", Type::kText, zAttributeList::OnItem, GetText<&zPersonInfoEntry::GetLastName>,
     SetText<&zPersonInfoEntry::SetLastName>},
    {aidPIEFullName, "", Type::kText, zAttributeList::OnItem, GetText<&zPersonInfoEntry::GetFullName>,
     &zItem::ErrorSetAccessor},
    {aidPIEIDString, "", Type::kText, zAttributeList::OnItem, GetTitleText, &zItem::ErrorSetAccessor},
    {aidPIEAddress, "", Type::kText, zAttributeList::OnItem, GetText<&zPersonInfoEntry::GetAddress>,
     SetText<&zPersonInfoEntry::SetAddress>},
    {aidPIEService, "", Type::kInteger, zAttributeList::OnItem, GetService, SetService},
    {aidPIEOrganization, "", Type::kText, zAttributeList::OnItem, GetText<&zPersonInfoEntry::GetOrganization>,
     SetText<&zPersonInfoEntry::SetOrganization>},
    {aidPIEState, "", Type::kText, zAttributeList::OnItem, GetText<&zPersonInfoEntry::GetState>,
     SetText<&zPersonInfoEntry::SetState>},
    {aidPIECountry, "", Type::kText, zAttributeList::OnItem, GetText<&zPersonInfoEntry::GetCountry>,
     SetText<&zPersonInfoEntry::SetCountry>},
};

// An empty field matches nothing, so searching for an empty text does not hit an entry with unset
// fields.
bool IsSameText(const cDynString& theField, std::string_view theText)
{
    return !theField.IsEmpty() && cString::CompareText(theField.View(), theText, cString::IgnoreCase) == 0;
}

} // namespace

zPersonInfoEntry::zPersonInfoEntry(uint16_t theCatalog, bool theLocalOnly, uint16_t theItemType)
    : zItem(theCatalog, theLocalOnly, theItemType)
{
}

// Reads in the order Linearize writes. The full name is not in the stream and is rebuilt once both
// names are known.
zPersonInfoEntry::zPersonInfoEntry(zDecompressor& theSource) : zItem(theSource)
{
    theSource.ReadString(myFirstName);
    theSource.ReadString(myLastName);
    theSource.ReadString(myAddress);
    myService = int16_t(theSource.ReadUShort());
    theSource.ReadString(myOrganization);
    theSource.ReadString(myState);
    theSource.ReadString(myCountry);
    RebuildFullName();
    if (theSource.IsWireForm()) {
        // The organization is emptied after it has been read, not skipped, so that the state and
        // country behind it are still read from the right place.
        myOrganization.Clear();
        SetStateFlags(kChanged, true);
    }
}

void zPersonInfoEntry::RegisterAttributes()
{
    zAttributeList::RegisterRows(kRows, &IsAccessorClass<zPersonInfoEntry>, nullptr);
}

void zPersonInfoEntry::Linearize(zLinearizer& theLinearizer)
{
    zItem::Linearize(theLinearizer);
    theLinearizer.WriteString(myFirstName.View());
    theLinearizer.WriteString(myLastName.View());
    theLinearizer.WriteString(myAddress.View());
    theLinearizer.WriteUShort(uint16_t(myService));
    theLinearizer.WriteString(myOrganization.View());
    theLinearizer.WriteString(myState.View());
    theLinearizer.WriteString(myCountry.View());
}

bool zPersonInfoEntry::FindText(std::string_view theText, uint16_t& theAttribute) const
{
    // The order decides which attribute is reported when several fields hold the same text. With
    // first name "Ann" and no last name the full name is "Ann" too, so a search for "ann" reports
    // the full name. theAttribute is untouched when nothing matches.
    const std::pair<const cDynString*, uint16_t> fields[] = {
        {&myAddress, aidPIEAddress}, {&myFullName, aidPIEFullName}, {&myFirstName, aidPIEFirstName}, {&myLastName, aidPIELastName}};
    for (const auto& [field, attribute] : fields)
        if (IsSameText(*field, theText)) {
            theAttribute = attribute;
            return true;
        }
    return false;
}

void zPersonInfoEntry::FillAddress(zAddress& theAddress) const
{
    theAddress.SetType(myService);
    theAddress.SetAddress(myAddress.View());
    // With one name or none, the title stands in, which UpdateTitle sets to that name or else to
    // the address.
    if (!myFirstName.IsEmpty() && !myLastName.IsEmpty())
        theAddress.SetDisplayName(zDisplayName(myFirstName.View(), myLastName.View()));
    else
        theAddress.SetDisplayName(zDisplayName(GetTitle().View()));
}

std::unique_ptr<zAddress> zPersonInfoEntry::MakeAddress() const
{
    auto address = std::make_unique<zAddress>();
    FillAddress(*address);
    return address;
}

// The title follows the names and the address, so each setter of one of these must call this after
// storing.
void zPersonInfoEntry::UpdateTitle()
{
    if (!myFirstName.IsEmpty() && !myLastName.IsEmpty())
        SetTitle(JoinLastFirst(myLastName.View(), myFirstName.View()).View());
    else if (!myFirstName.IsEmpty())
        SetTitle(myFirstName.View());
    else if (!myLastName.IsEmpty())
        SetTitle(myLastName.View());
    else
        SetTitle(myAddress.View());
}

void zPersonInfoEntry::CopyFrom(const zPersonInfoEntry& theOther)
{
    myFirstName = theOther.myFirstName;
    myLastName = theOther.myLastName;
    myAddress = theOther.myAddress;
    myService = theOther.myService;
    myOrganization = theOther.myOrganization;
    myState = theOther.myState;
    myCountry = theOther.myCountry;
    // The fields are assigned directly rather than through the setters, so the derived texts are
    // rebuilt once, after both names are in place. UpdateTitle is virtual, so a derived entry's
    // own title rule applies here.
    RebuildFullName();
    UpdateTitle();
    SetStateFlags(kChanged, true);
}

void zPersonInfoEntry::SetField(cDynString& theField, std::string_view theText, uint32_t theMax)
{
    // A longer text is cut without notice; a shorter one is stored whole, since substr stops at
    // the end of the text. The entry is marked changed even when the new text equals the old.
    theField = theText.substr(0, theMax);
    SetStateFlags(kChanged, true);
}

void zPersonInfoEntry::SetFirstName(std::string_view theText)
{
    SetField(myFirstName, theText, kMaxText);
    RebuildFullName();
    UpdateTitle();
}

void zPersonInfoEntry::SetLastName(std::string_view theText)
{
    SetField(myLastName, theText, kMaxText);
    RebuildFullName();
    UpdateTitle();
}

void zPersonInfoEntry::SetAddress(std::string_view theText)
{
    SetField(myAddress, theText, kMaxText);
    // The full name does not depend on the address. The title does when both names are empty.
    UpdateTitle();
}

void zPersonInfoEntry::SetService(int16_t theCode)
{
    myService = theCode;
    SetStateFlags(kChanged, true);
}

void zPersonInfoEntry::SetOrganization(std::string_view theText) { SetField(myOrganization, theText, kMaxText); }
void zPersonInfoEntry::SetState(std::string_view theText) { SetField(myState, theText, kMaxText); }
void zPersonInfoEntry::SetCountry(std::string_view theText) { SetField(myCountry, theText, kMaxText); }

void zPersonInfoEntry::RebuildFullName()
{
    if (!myFirstName.IsEmpty() && !myLastName.IsEmpty()) {
        myFullName = myFirstName;
        myFullName.Append(cDynString::FromResource(12811, 1).View());
        myFullName.Append(myLastName.View());
    } else {
        // With a single name set the full name is that name, without a separator; with neither set
        // it becomes empty.
        myFullName = myFirstName.IsEmpty() ? myLastName : myFirstName;
    }
}
