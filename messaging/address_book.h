#pragma once
// zAddressBook: the personal address book, a folder kept only in the local store under the
// well-known local id 8, whose children are the user's address-book entries. Only what the
// services start-up object needs is here: the class, its factory and its creation.

#include "items/local_only_system_folder.h"

#include <string_view>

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
    // Only address-book entries belong here, and there are none of those yet.
    bool AddChild(const zOID& theChild, const zOID& thePosition, uint16_t theValue = 0) override;
};
