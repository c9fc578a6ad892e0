#pragma once
// zAddressBook: the personal address book, a folder kept only in the local store under the
// well-known local id 8, whose children are the user's address-book entries, always in the order
// of their titles. It makes entries from addresses and from other person entries, and looks typed
// names up for mail sending, keeping for each name only the matches on the best-ranked field.

#include "items/local_only_system_folder.h"
#include "messaging/address.h"

#include <string_view>
#include <vector>

class zPersonInfoEntry;

class zAddressBook : public zLocalOnlySystemFolder {
    OV_CLASS(zAddressBook, zLocalOnlySystemFolder)

    static constexpr uint16_t kClassID = 122;
    static constexpr int32_t kAddressBookDesign = 22;
    static constexpr uint16_t kTitleStrings = 12811;

    zAddressBook(const zOID& theID);
    explicit zAddressBook(zDecompressor& theSource) : zLocalOnlySystemFolder(theSource) {}

    static void RegisterClass();
    // The book under theID, titled "Personal Address Book"; its id, or the null id when it could
    // not be made. theValue is the caller's word and changes nothing.
    static zOID Create(uint16_t theValue, const zOID& theID);

    uint32_t GetSize() const override { return sizeof(zAddressBook); }
    // Takes only address-book entries, at their place in title order (after equal titles); the
    // position given is ignored.
    bool AddChild(const zOID& theChild, const zOID& thePosition, uint16_t theValue = 0) override;
    // New Address Book Entry and Search Member Directory are offered here.
    void FilterCommands(cObjectList& theCommands) override;

    // A new entry made from theAddress (two-part names as first and last name, any other as the
    // nickname) or from a person entry; its title goes to theName when given. The null id when
    // none was made.
    zOID AddAddressEntry(const zAddress& theAddress, cDynString* theName = nullptr);
    zOID AddEntryFromItem(const zPersonInfoEntry& theEntry, cDynString* theName = nullptr);
    // A new entry in the personal address book from each person entry of theEntries that is in
    // the store, in order. Another editor's busy mark on the book does not keep them out; only a
    // mark set here is cleared. Nothing when the store has no address book.
    static void AddCopiesOf(const std::vector<zOID>& theEntries);
    // Each entry's title, and each entry's address, in book order.
    void GetEntryNames(std::vector<cDynString>& theNames);
    void GetEntryAddresses(ListOfzAddress& theAddresses);
    // For each name, the entries that matched it on the best-ranked field (nickname above address,
    // full, last and first name), in book order.
    std::vector<std::vector<zOID>> FindEntries(const std::vector<cDynString>& theNames);
    std::vector<zOID> FindEntriesForName(std::string_view theName);
    // Moves an entry to its place after its title changed; false when it is no child.
    bool Resort(const zOID& theEntry);

private:
    zOID FindInsertPosition(const cDynString& theTitle);
    zOID AddEntry(const zOID& theEntry, cDynString* theName);
};
