#pragma once
// zAddrBookEntry: an entry of the personal address book, made and edited here and kept only in
// the local store: a person entry with a nickname, which titles it and names its address when
// set, and notes.
//
// Stored form after the person entry's: nickname, notes (strings).

#include "messaging/person_info_entry.h"

class zAddrBookEntry : public zPersonInfoEntry {
    OV_CLASS(zAddrBookEntry, zPersonInfoEntry)

    static constexpr uint16_t kClassID = 125;
    static constexpr uint16_t kCatalog = 0x1014;
    static constexpr uint32_t kMaxNickname = 30;
    static constexpr uint32_t kMaxNotes = 1000;

    explicit zAddrBookEntry(uint16_t theCatalog = kCatalog) : zPersonInfoEntry(theCatalog, true, kClassID) {}
    explicit zAddrBookEntry(zDecompressor& theSource);

    // Registers the factory and the nickname and notes attributes.
    static void RegisterClass();
    // A new empty entry in the store; its id, the null id when it could not be made.
    static zOID Create(uint16_t theCatalog = kCatalog, uint16_t theValue = 0);

    uint32_t GetSize() const override { return sizeof(zAddrBookEntry); }
    void Linearize(zLinearizer& theLinearizer) override;
    uint16_t GetIconID() const override { return kEntryIcon; }

    // The nickname first (174), then the person fields.
    bool FindText(std::string_view theText, uint16_t& theAttribute) const override;
    std::unique_ptr<zAddress> MakeAddress() const override;
    void UpdateTitle() override;

    const cDynString& GetNickname() const { return myNickname; }
    void SetNickname(std::string_view theText);
    const cDynString& GetNotes() const { return myNotes; }
    void SetNotes(std::string_view theText);

private:
    cDynString myNickname;
    cDynString myNotes;
};
