#include "messaging/address_book.h"

#include "items/db_constructors.h"
#include "items/item_locker.h"
#include "items/system_folder_creation_p.h"
#include "platform/core/dyn_string.h"

zAddressBook::zAddressBook(const zOID& theID) : zLocalOnlySystemFolder(theID, kClassID)
{
    SetDesignID(kAddressBookDesign);
}

void zAddressBook::RegisterClass()
{
    RegisterStorableClass(zReadTransferable<zAddressBook>, kClassID, zDBConstructors::Origin::StoreOnly);
}

zOID zAddressBook::Create(uint16_t, const zOID& theID)
{
    const zOID theMade = AddSystemFolder(std::make_unique<zAddressBook>(theID));
    zItemLocker theLocker(theMade);
    if (auto* theBook = theLocker.GetPtrAs<zItem>()) {
        const bool isBusy = theBook->SetBusy();
        theBook->SetTitle(cDynString::FromResource(kTitleStrings, 0).View());
        if (isBusy)
            theBook->ClearBusy();
    }
    return theMade;
}

bool zAddressBook::AddChild(const zOID&, const zOID&, uint16_t)
{
    return false;
}
