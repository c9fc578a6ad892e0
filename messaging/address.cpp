/*
 * Turns typed recipient text into address objects, and copies, compares and stores them.
 * SplitAddressText cuts a line into tokens, and MergeAddressTokens fits those to an existing list,
 * calling ParseAddressText for the ones it cannot match; JoinAddressDisplayNames goes the other
 * way, back to text. A display name marks its two parts by one stored length, which the getters
 * check against the text at each use. Names and addresses are read in the field order in which
 * Linearize writes them, so each such pair must change together.
 */
#include "messaging/address.h"

#include "items/property.h"
#include "messaging/service_info.h"
#include "platform/frame/app_holders.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

#include <string>

zDisplayName& zDisplayName::operator=(const zDisplayName& theOther)
{
    // The length has to travel with the text, since a mark left from the old text would split the
    // new one at the wrong place.
    if (this != &theOther) {
        Assign(theOther.View());
        myFirstNameLength = theOther.myFirstNameLength;
    }
    return *this;
}

void zDisplayName::Read(zDecompressor& theSource)
{
    theSource.ReadString(*this);
    // The length is taken as it comes. GetFirstNameLength checks it against the text, so a length
    // too large for the text makes the name single-part.
    myFirstNameLength = theSource.ReadUShort();
}

void zDisplayName::Linearize(zLinearizer& theTarget) const
{
    theTarget.WriteString(View());
    theTarget.WriteUShort(myFirstNameLength);
}

uint16_t zDisplayName::GetFirstNameLength() const
{
    // "Ann Lee" with mark 3 has length 7, more than 3 + 1, so the answer is 3. With only "Ann "
    // the length is 4, nothing follows the blank, and the answer is 0. The sum is taken in 32
    // bits, so a mark of 0xFFFF does not wrap to 0.
    return GetLength() > uint32_t(myFirstNameLength) + 1 ? myFirstNameLength : 0;
}

cDynString zDisplayName::GetFirstName() const
{
    return HasTwoParts() ? cDynString(Mid(0, myFirstNameLength)) : cDynString();
}

cDynString zDisplayName::GetLastName() const
{
    // Skips the first name and its blank: for "Ann Lee" with mark 3 the last name starts at 4.
    return HasTwoParts() ? cDynString(Mid(uint32_t(myFirstNameLength) + 1)) : cDynString();
}

void zDisplayName::SetNames(std::string_view theFirst, std::string_view theLast)
{
    if (!theFirst.empty() && !theLast.empty()) {
        Assign(std::string(theFirst) + " " + std::string(theLast));
        // A first name beyond 16 bits cannot be marked: the text is then one part.
        myFirstNameLength = theFirst.size() <= 0xFFFE ? uint16_t(theFirst.size()) : 0;
        return;
    }
    // With one part empty the other becomes the whole text, without a blank; with both empty the
    // text is empty too.
    Assign(theFirst.empty() ? theLast : theFirst);
    myFirstNameLength = 0;
}

void zDisplayName::SetFirstName(std::string_view theFirst)
{
    // A copy, because SetNames overwrites the text the last name comes from. A single-part text
    // has no last name to keep, so theFirst then replaces it whole.
    const cDynString last = GetLastName();
    SetNames(theFirst, last.View());
}

void zDisplayName::SetLastName(std::string_view theLast)
{
    if (HasTwoParts()) {
        const cDynString first = GetFirstName();
        SetNames(first.View(), theLast);
        return;
    }
    // The old text is copied before SetNames assigns over it. "Ann" given the last name "Lee"
    // becomes "Ann Lee" with mark 3, so it has two parts from then on.
    const cDynString whole(View());
    SetNames(whole.View(), theLast);
}

cDynString zDisplayName::GetSortName() const
{
    if (!HasTwoParts())
        return cDynString(View());
    return JoinLastFirst(GetLastName().View(), GetFirstName().View());
}

zAddress& zAddress::operator=(const zAddress& theOther)
{
    if (this != &theOther) {
        myCode = theOther.GetType();
        myAddress = theOther.GetAddress();
        myDisplayName = theOther.GetDisplayName();
    }
    return *this;
}

void zAddress::Linearize(zLinearizer& theTarget) const
{
    // Negative codes survive the unsigned form: -2 is written as 65534, and the cast in Read makes
    // it -2 again.
    theTarget.WriteUShort(uint16_t(myCode));
    theTarget.WriteString(myAddress.View());
    myDisplayName.Linearize(theTarget);
}

void zAddress::Read(zDecompressor& theSource)
{
    myCode = int16_t(theSource.ReadUShort());
    theSource.ReadString(myAddress);
    myDisplayName.Read(theSource);
    if (myDisplayName.IsEmpty())
        myDisplayName = zDisplayName(myAddress.View());
}

int zAddress::Compare(const cObject& theOther) const
{
    auto* other = dynamic_cast<const zAddress*>(&theOther);
    if (!other)
        return -1;
    // The codes are subtracted as int, so the difference cannot overflow. The mark between first
    // and last name plays no part in this order, while operator== does compare it; two addresses
    // may therefore give 0 here and still be unequal there.
    if (myCode != other->myCode)
        return myCode - other->myCode;
    if (const int byText = myAddress.CompareText(other->myAddress.View()); byText != 0)
        return byText;
    return myDisplayName.CompareText(other->myDisplayName.View());
}

void ListOfzAddress::Write(zLinearizer& theTarget) const
{
    theTarget.WriteObjectList(*this);
}

void ListOfzAddress::Read(zDecompressor& theSource)
{
    // The stream is read into a separate list first, so the old addresses are still in place if
    // reading throws. The elements are then moved over one by one, from the front to the end,
    // which keeps their order.
    ListOfzAddress read;
    theSource.ReadObjectList(read);
    DeleteAll();
    while (read.GetCount() != 0)
        InsertAt(GetCount(), read.RemoveAt(0));
}

void ListOfzAddress::CopyFrom(const ListOfzAddress& theOther)
{
    // Without this check DeleteAll would empty the source before anything was copied.
    if (this == &theOther)
        return;
    DeleteAll();
    for (uint16_t at = 0; at < theOther.GetCount(); ++at)
        Append(std::make_unique<zAddress>(*theOther.Get(at)));
}

std::unique_ptr<cObject> ListOfzAddress::ReadElement(zDecompressor& theSource)
{
    return std::make_unique<zAddress>(theSource);
}

void ListOfzAddress::WriteElement(zLinearizer& theTarget, const cObject& theElement) const
{
    static_cast<const zAddress&>(theElement).Linearize(theTarget);
}

std::unique_ptr<zAddress> ParseAddressText(std::string_view theText)
{
    zServiceInfo services;
    const zDisplayName shown(theText);
    const cDynString separator = services.GetPrefixSeparator();
    // Searching for an empty separator would succeed at position 0, so an empty one counts as not
    // found.
    const size_t at = separator.IsEmpty() ? std::string_view::npos : theText.find(separator.View());
    if (at == std::string_view::npos) {
        const int16_t code = services.HasInternetSeparator(theText) ? zServiceInfo::kInternet : zServiceInfo::kUnresolved;
        return std::make_unique<zAddress>(code, theText, shown);
    }
    // With the separator ":", "AB:joe" is found at 2: "AB" is looked up, the address becomes "joe"
    // from position 3 on, and the display name stays "AB:joe". Only the first separator counts, so
    // later ones remain in the address.
    const int16_t code = services.LookupServiceByCodeText(theText.substr(0, at));
    if (code == zServiceInfo::kNoService)
        return std::make_unique<zAddress>(code, theText, shown);
    return std::make_unique<zAddress>(code, theText.substr(at + separator.GetLength()), shown);
}

std::vector<cDynString> SplitAddressText(std::string_view theText, std::string_view theSeparator)
{
    std::vector<cDynString> tokens;
    auto keep = [&](std::string_view thePiece) {
        cDynString token(thePiece);
        token.Trim();
        if (!token.IsEmpty())
            tokens.push_back(std::move(token));
    };
    // An empty separator is found at every position and would never move from forward, so the loop
    // below would not end. The whole text is one token instead.
    if (theSeparator.empty()) {
        keep(theText);
        return tokens;
    }
    // For "a; b;;c" split at ";" the pieces are "a", " b", "" and "c"; the empty one is dropped
    // and the others are kept trimmed. The piece after the last separator is handled behind the
    // loop.
    size_t from = 0;
    for (size_t at = theText.find(theSeparator); at != std::string_view::npos; at = theText.find(theSeparator, from)) {
        keep(theText.substr(from, at - from));
        from = at + theSeparator.size();
    }
    keep(theText.substr(from));
    return tokens;
}

void MergeAddressTokens(ListOfzAddress& theList, const std::vector<cDynString>& theTokens)
{
    // The result follows the order of the tokens, not that of the old list. A matched address
    // leaves theList at once, so a token typed twice takes a second matching address or is parsed
    // anew, and no address is used twice.
    ListOfzAddress merged;
    for (const cDynString& token : theTokens) {
        bool isKept = false;
        for (uint16_t at = 0; at < theList.GetCount(); ++at)
            if (theList.Get(at)->GetDisplayName().View() == token.View()) {
                std::unique_ptr<cObject> kept = theList.RemoveAt(at);
                merged.InsertAt(merged.GetCount(), std::move(kept));
                isKept = true;
                break;
            }
        if (!isKept)
            merged.Append(ParseAddressText(token.View()));
    }
    // What is still in theList matched no token. It has to go before the merged addresses move in.
    theList.DeleteAll();
    while (merged.GetCount() != 0)
        theList.InsertAt(theList.GetCount(), merged.RemoveAt(0));
}

cDynString JoinAddressDisplayNames(const ListOfzAddress* theList, std::string_view theSeparator)
{
    cDynString text;
    for (uint16_t at = 0; theList && at < theList->GetCount(); ++at) {
        if (at != 0)
            text.Append(theSeparator);
        text.Append(theList->Get(at)->GetDisplayName().View());
    }
    return text;
}

cDynString JoinLastFirst(std::string_view theLast, std::string_view theFirst)
{
    cDynString text(theLast);
    text.Append(", ");
    text.Append(theFirst);
    return text;
}

const zAddress& GetMyAddress()
{
    static zAddress theAddress;
    static std::string theBuiltFor;
    // Needed for the first call without a user: the empty name already equals theBuiltFor, and
    // without the flag the address would keep its default code instead of kNetwork. The returned
    // reference is to the one static object, so its content changes when a later call finds
    // another user.
    static bool isBuilt = false;
    // Built once per user: a later login as another member must not keep sending as the first.
    const cAppUser* user = GetAppUser();
    const std::string name = user ? user->GetUserName() : std::string();
    if (!isBuilt || name != theBuiltFor) {
        theAddress = zAddress(zServiceInfo::kNetwork, name);
        theBuiltFor = name;
        isBuilt = true;
    }
    return theAddress;
}

void RegisterAddressValueClasses()
{
    zProperty::ValueClass address;
    address.myMake = [](zAttributeValue theValue) -> std::unique_ptr<cObject> {
        // A value that carries an address is copied, so the property gets an object of its own;
        // without one it starts as a default address.
        if (auto* source = theValue.GetPointer<zAddress>())
            return std::make_unique<zAddress>(*source);
        return std::make_unique<zAddress>();
    };
    address.myRead = [](zDecompressor& theSource) -> std::unique_ptr<cObject> { return std::make_unique<zAddress>(theSource); };
    address.myWrite = [](zLinearizer& theTarget, const cObject& theObject) {
        static_cast<const zAddress&>(theObject).Linearize(theTarget);
    };
    address.myAnswer = [](cObject& theObject, const zOID&) { return zAttributeValue(&theObject); };
    zProperty::RegisterValueClass(21, address);

    zProperty::ValueClass list;
    list.myMake = [](zAttributeValue theValue) -> std::unique_ptr<cObject> {
        return std::make_unique<ListOfzAddress>(theValue.GetUShort());
    };
    list.myRead = [](zDecompressor& theSource) -> std::unique_ptr<cObject> {
        auto made = std::make_unique<ListOfzAddress>();
        made->Read(theSource);
        return made;
    };
    list.myWrite = [](zLinearizer& theTarget, const cObject& theObject) {
        static_cast<const ListOfzAddress&>(theObject).Write(theTarget);
    };
    // An address answers with a pointer to itself, a list with a new iterator made for the owner
    // given.
    list.myAnswer = [](cObject& theObject, const zOID& theOwner) {
        return zAttributeValue(new IterOfzAddress(static_cast<ListOfzAddress&>(theObject), theOwner, kSecondaryIndex));
    };
    zProperty::RegisterValueClass(22, list);
}
