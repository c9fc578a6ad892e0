#pragma once
// zPersonInfoEntry: a person the client knows: a name, a mail address with its service, and a
// few descriptive texts. The base of the address-book and member-directory entries, never stored
// by itself. The full name is rebuilt from the two names, never stored; the title is the name in
// sort form ("Last, First"), else the one name set, else the address.
//
// Stored form after the item's: first name, last name, address (strings), service (16),
// organization, state, country (strings). Read from the service's form the organization is
// emptied and the entry marked changed.

#include "items/item.h"
#include "messaging/address.h"

#include <cstdint>
#include <memory>
#include <string_view>

class zPersonInfoEntry : public zItem {
    OV_CLASS(zPersonInfoEntry, zItem)

    static constexpr uint16_t kEntryIcon = 11372;
    static constexpr uint32_t kMaxText = 256;

    zPersonInfoEntry(uint16_t theCatalog, bool theLocalOnly, uint16_t theItemType);
    explicit zPersonInfoEntry(zDecompressor& theSource);

    // Registers the person attributes (162 to 170, 171).
    static void RegisterAttributes();

    void Linearize(zLinearizer& theLinearizer) override;
    uint16_t GetIconID() const override { return 0; }
    bool HasSecondary() const override { return false; }

    // Whether theText equals one of the fields (letter case ignored) and which: the address (165),
    // the full name (164), the first (162) or the last name (163).
    virtual bool FindText(std::string_view theText, uint16_t& theAttribute) const;
    // The entry's address: its service and text, shown as the two names when both are set, else
    // as the title.
    virtual std::unique_ptr<zAddress> MakeAddress() const;
    void FillAddress(zAddress& theAddress) const;
    const cDynString& GetIDString() const { return GetTitle(); }
    virtual void UpdateTitle();
    // Copies the eight fields from another entry, then the title.
    void CopyFrom(const zPersonInfoEntry& theOther);
    // Opens the entry's inspector (the one of its kind), stepping through the list it was chosen in.
    void Inspect(int16_t theX, int16_t theY, int32_t theDesign, uint16_t theFlags) override;

    const cDynString& GetFirstName() const { return myFirstName; }
    void SetFirstName(std::string_view theText);
    const cDynString& GetLastName() const { return myLastName; }
    void SetLastName(std::string_view theText);
    const cDynString& GetFullName() const { return myFullName; }
    const cDynString& GetAddress() const { return myAddress; }
    void SetAddress(std::string_view theText);
    int16_t GetService() const { return myService; }
    void SetService(int16_t theCode);
    const cDynString& GetOrganization() const { return myOrganization; }
    void SetOrganization(std::string_view theText);
    const cDynString& GetState() const { return myState; }
    void SetState(std::string_view theText);
    const cDynString& GetCountry() const { return myCountry; }
    void SetCountry(std::string_view theText);

protected:
    // Stores theText cut to theMax and marks the entry changed.
    void SetField(cDynString& theField, std::string_view theText, uint32_t theMax);

private:
    void RebuildFullName();

    cDynString myFirstName;
    cDynString myLastName;
    cDynString myFullName;
    cDynString myAddress;
    int16_t myService = 1;
    cDynString myOrganization;
    cDynString myState;
    cDynString myCountry;
};
