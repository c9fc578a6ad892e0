/*
 * Lists the caller's candidate addresses, all selected, and on an accepting end files those still
 * selected in the personal address book. The selection notice only drives the button; the adding
 * waits for OnEnd, so the selection is read once, at the end.
 */
#include "messaging/copy_addr_to_pab_dialog.h"

#include "items/item_locker.h"
#include "items/oid.h"
#include "messaging/address.h"
#include "messaging/address_book.h"
#include "platform/ui/cursor.h"
#include "platform/ui/list_box.h"

#include <stdexcept>

zCopyAddrToPABDlg::zCopyAddrToPABDlg(cBureaucrat* theOwner, const ListOfzAddress& theCandidates)
    : cDialogBox(theOwner, kTemplateID)
{
    myList = dynamic_cast<cListBox*>(FindSubview(kList));
    if (!myList)
        throw std::logic_error("the Save Addresses dialog's template lacks its list");
    // The lines point at the caller's address objects, so the list must not delete them.
    myList->SetOwnsLines(false);
    for (uint16_t at = 0; at < theCandidates.GetCount(); ++at)
        myList->Add(theCandidates.Get(at));
    myList->SelectAll();
}

int zCopyAddrToPABDlg::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    if (theCommand == kSelectionChanged && theArgument == myList) {
        if (cView* add = FindSubview(kAdd))
            add->Enable(myList->GetSelectionCount() > 0 ? 1 : 0);
        return 1;
    }
    return cDialogBox::HandleCommand(theCommand, theArgument, theWord);
}

void zCopyAddrToPABDlg::OnEnd(int theIsAccepting)
{
    if (theIsAccepting)
        AddSelected();
}

void zCopyAddrToPABDlg::AddSelected()
{
    cWaitCursor wait;
    zItemLocker locker(kPersonalAddressBookzOID);
    // Null when the address book cannot be had; nothing is added then.
    auto* book = locker.GetPtrAs<zAddressBook>();
    if (!book)
        return;
    for (int32_t line : myList->GetSelectedLines())
        if (auto* address = dynamic_cast<zAddress*>(myList->GetItemAt(line)))
            book->AddAddressEntry(*address);
}
