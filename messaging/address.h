#pragma once
// zAddress: one sender or recipient of mail: the service code that says which mail service carries
// it (1 a member of the network, 2 the Internet and the other gateways, 0 a prefix no table knows,
// -1 removed before sending, -2 a name still to be looked up), the address text within that
// service, and the display name the user sees. zDisplayName is either one part (a typed address,
// a member name) or a first name, one blank and a last name. ListOfzAddress owns its addresses.
//
// Stored form: code (16, signed), address text (string), display-name text (string), first-name
// length (16); a list is a 16-bit count and its addresses.

#include "items/pointer_list.h"
#include "platform/core/dyn_string.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class zDisplayName : public cDynString {
    OV_CLASS(zDisplayName, cDynString)

    zDisplayName() = default;
    explicit zDisplayName(std::string_view theText) : cDynString(theText) {}
    zDisplayName(std::string_view theFirst, std::string_view theLast) { SetNames(theFirst, theLast); }
    zDisplayName(const zDisplayName&) = default;
    zDisplayName& operator=(const zDisplayName& theOther);

    void Read(zDecompressor& theSource);
    void Linearize(zLinearizer& theTarget) const;

    // The two parts; empty for a single-part text.
    cDynString GetFirstName() const;
    cDynString GetLastName() const;
    void SetNames(std::string_view theFirst, std::string_view theLast);
    void SetFirstName(std::string_view theFirst);
    // On a single-part text a last name makes the text the old text, a blank and the name.
    void SetLastName(std::string_view theLast);
    // The first name's length while the text is two-part (longer than it and the blank), else 0.
    uint16_t GetFirstNameLength() const;
    bool HasTwoParts() const { return GetFirstNameLength() != 0; }
    // "Last, First" for a two-part text, the text itself otherwise.
    cDynString GetSortName() const;

    friend bool operator==(const zDisplayName& a, const zDisplayName& b)
    {
        return &a == &b || (a.View() == b.View() && a.myFirstNameLength == b.myFirstNameLength);
    }

private:
    uint16_t myFirstNameLength = 0;
};

class zAddress : public cObject {
    OV_CLASS(zAddress, cObject)

    zAddress() = default;
    // The display name is the text, single part.
    zAddress(int16_t theCode, std::string_view theText) : myCode(theCode), myAddress(theText), myDisplayName(theText) {}
    zAddress(int16_t theCode, std::string_view theText, const zDisplayName& theName)
        : myCode(theCode), myAddress(theText), myDisplayName(theName)
    {
    }
    zAddress(const zAddress& theOther) = default;
    zAddress& operator=(const zAddress& theOther);
    // Reads the stored form; an empty display name is made from the address text.
    explicit zAddress(zDecompressor& theSource) { Read(theSource); }

    void Linearize(zLinearizer& theTarget) const;
    void Read(zDecompressor& theSource);

    int16_t GetType() const { return myCode; }
    void SetType(int16_t theCode) { myCode = theCode; }
    const cDynString& GetAddress() const { return myAddress; }
    void SetAddress(std::string_view theText) { myAddress = theText; }
    const zDisplayName& GetDisplayName() const { return myDisplayName; }
    void SetDisplayName(const zDisplayName& theName) { myDisplayName = theName; }

    // -1 for anything but an address; else by code, then address text, then display name.
    int Compare(const cObject& theOther) const override;
    bool IsEqual(const cObject& theOther) const override { return Compare(theOther) == 0; }
    friend bool operator==(const zAddress& a, const zAddress& b)
    {
        return &a == &b
               || (a.myCode == b.myCode && a.myAddress.View() == b.myAddress.View() && a.myDisplayName == b.myDisplayName);
    }

private:
    int16_t myCode = 0;
    cDynString myAddress;
    zDisplayName myDisplayName;
};

class ListOfzAddress : public zPointerListOf<zAddress> {
    OV_CLASS(ListOfzAddress, zPointerList)
    using zPointerListOf::zPointerListOf;

    // The writer makes room for this much per address before writing them.
    static constexpr uint32_t kBytesPerAddress = 44;
    uint32_t GetElementSize() const override { return kBytesPerAddress; }

    // A 16-bit count and the addresses.
    void Write(zLinearizer& theTarget) const;
    // Replaces the list with the one in the stream.
    void Read(zDecompressor& theSource);
    // Deletes the addresses and takes copies of theOther's.
    void CopyFrom(const ListOfzAddress& theOther);

protected:
    std::unique_ptr<cObject> ReadElement(zDecompressor& theSource) override;
    void WriteElement(zLinearizer& theTarget, const cObject& theElement) const override;
};

class IterOfzAddress : public zPointerListIterator {
    OV_CLASS(IterOfzAddress, zPointerListIterator)
    using zPointerListIterator::zPointerListIterator;

    zAddress* Current() const { return static_cast<zAddress*>(GetCurrent()); }
};

// One typed address: "PREFIX:text" by the prefix's service (code 0 and the whole text for a prefix
// no table knows), a text with "@" an Internet address, anything else a name to look up. The
// display name is the whole typed text.
std::unique_ptr<zAddress> ParseAddressText(std::string_view theText);
// The text split at every theSeparator, each token trimmed of white space, empty ones dropped.
std::vector<cDynString> SplitAddressText(std::string_view theText, std::string_view theSeparator);
// theList rebuilt from the tokens: an address whose display name is exactly a token is kept (so
// what an earlier resolution set survives an edit), any other token is parsed anew, and the
// addresses whose line went are deleted.
void MergeAddressTokens(ListOfzAddress& theList, const std::vector<cDynString>& theTokens);
// The display names of theList joined by theSeparator.
cDynString JoinAddressDisplayNames(const ListOfzAddress* theList, std::string_view theSeparator);
// theLast, ", ", theFirst.
cDynString JoinLastFirst(std::string_view theLast, std::string_view theFirst);

// The user's own address: a member address of the current user's name. Built again when the user
// that is logged in is another than the one it was built for.
const zAddress& GetMyAddress();

// Registers the property forms of address (21) and address-list (22) values.
void RegisterAddressValueClasses();
