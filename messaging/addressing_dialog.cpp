/*
 * Lets the user pick To and Cc recipients from the address book and hands them to the message on
 * OK. The dialog works on copies: FillLists makes them, the buttons add and remove them, and OnEnd
 * moves them into the message's lists through WriteBack. List and button events arrive in
 * HandleCommand, whose handlers keep a selection in at most one list and enable only the buttons
 * that fit it. Who deletes a line's address depends on the list, so each removal has to follow the
 * ownership set in the constructor.
 */
#include "messaging/addressing_dialog.h"

#include "items/item_locker.h"
#include "items/oid.h"
#include "messaging/address.h"
#include "messaging/address_book.h"
#include "platform/ui/list_box.h"
#include "platform/ui/push_button.h"

#include <memory>
#include <stdexcept>
#include <utility>

zAddressingDialog::zAddressingDialog(cBureaucrat* theOwner, ListOfzAddress& theTo, ListOfzAddress& theCc)
    : cDialogBox(theOwner, kTemplateID), myTo(theTo), myCc(theCc)
{
    myBookList = dynamic_cast<cListBox*>(FindSubview(kBookList));
    myToList = dynamic_cast<cListBox*>(FindSubview(kToList));
    myCcList = dynamic_cast<cListBox*>(FindSubview(kCcList));
    // The other methods use the three lists without testing them, so a template without one is
    // refused here.
    if (!myBookList || !myToList || !myCcList)
        throw std::logic_error("the Address dialog's template lacks one of its lists");
    // The book's lines are the dialog's; the recipients' copies pass to the message on OK.
    myBookList->SetOwnsLines(true);
    myToList->SetOwnsLines(false);
    myCcList->SetOwnsLines(false);
    // Nothing is selected yet, so there is nothing to add or remove.
    for (uint16_t id : {kAddTo, kAddCc, kRemoveTo, kRemoveCc})
        EnableButton(id, false);
    SetDefaultButton(kOk);
    FillLists();
}

zAddressingDialog::~zAddressingDialog()
{
    // The copies that did not pass to the message (Cancel, or no end at all) go with the dialog.
    for (cListBox* list : {myToList, myCcList})
        while (list && list->GetCount() > 0) {
            std::unique_ptr<cObject> address(list->GetItemAt(list->GetCount() - 1));
            list->DeleteAt(list->GetCount() - 1);
        }
}

void zAddressingDialog::FillLists()
{
    {
        ListOfzAddress book;
        zItemLocker locker(kPersonalAddressBookzOID);
        if (auto* addressBook = locker.GetPtrAs<zAddressBook>())
            addressBook->GetEntryAddresses(book);
        // release() gives each address to the list box, which owns its lines and deletes them
        // later. Without an address book in the store the list just stays empty.
        while (book.GetCount() > 0)
            myBookList->Add(book.RemoveAt(0).release());
    }
    for (auto [list, lines] : {std::pair{&myTo, myToList}, std::pair{&myCc, myCcList}})
        for (uint16_t at = 0; at < list->GetCount(); ++at)
            lines->Add(new zAddress(*list->Get(at)));
}

int zAddressingDialog::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case kAddTo:
        AddSelected(*myToList);
        return 1;
    case kAddCc:
        AddSelected(*myCcList);
        return 1;
    case kRemoveTo:
        RemoveSelection(*myToList, kRemoveTo);
        return 1;
    case kRemoveCc:
        RemoveSelection(*myCcList, kRemoveCc);
        return 1;
    case kDoubleClick:
        // A double click in the book adds to To, never to Cc. One anywhere else does nothing, but
        // still counts as handled and does not reach the base class.
        if (theArgument == myBookList)
            AddSelected(*myToList);
        return 1;
    case kSelectionChanged:
        if (theArgument == myBookList || theArgument == myToList || theArgument == myCcList) {
            // The cast holds because theArgument was just found to be one of the three list boxes.
            // Selection changes from other views go on to the base class.
            OnSelectionChange(*static_cast<cListBox*>(theArgument));
            return 1;
        }
        break;
    default:
        break;
    }
    return cDialogBox::HandleCommand(theCommand, theArgument, theWord);
}

void zAddressingDialog::AddSelected(cListBox& theTarget)
{
    // The same address may go in twice: the user sees both lines.
    for (int32_t line : myBookList->GetSelectedLines())
        if (auto* address = dynamic_cast<zAddress*>(myBookList->GetItemAt(line)))
            theTarget.Add(new zAddress(*address));
    if (theTarget.GetCount() > 0)
        theTarget.SelectRow(theTarget.GetCount() - 1);
    myBookList->ClearSelection();
    myBookList->Redraw();
    // With the book's selection gone there is nothing left to add, so Enter means OK again, as in
    // OnBookSelection.
    EnableButton(kAddTo, false);
    EnableButton(kAddCc, false);
    SetDefaultButton(kOk);
}

void zAddressingDialog::RemoveSelection(cListBox& theList, uint16_t theRemoveButton)
{
    const std::vector<int32_t> lines = theList.GetSelectedLines();
    // Lines are removed from the back, which relies on GetSelectedLines giving them in ascending
    // order. With 1 and 3 selected, 3 goes first and 1 keeps its number; from the front, removing
    // 1 would turn 3 into 2 and the wrong line would go.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        std::unique_ptr<cObject> address(theList.GetItemAt(*line));
        theList.DeleteAt(*line);
    }
    theList.Redraw();
    EnableButton(theRemoveButton, false);
}

void zAddressingDialog::OnSelectionChange(const cListBox& theList)
{
    // The last branch takes whatever is left as the Cc list, which holds because HandleCommand
    // lets only the three lists through.
    if (&theList == myBookList)
        OnBookSelection();
    else if (&theList == myToList)
        OnRecipientSelection(*myToList, kRemoveTo, *myCcList, kRemoveCc);
    else
        OnRecipientSelection(*myCcList, kRemoveCc, *myToList, kRemoveTo);
}

void zAddressingDialog::OnBookSelection()
{
    // An empty selection changes only the book's own buttons and leaves the recipient lists alone.
    // Otherwise clearing this list because another was selected would undo that other selection.
    if (myBookList->GetSelectionCount() == 0) {
        SetDefaultButton(kOk);
        EnableButton(kAddTo, false);
        EnableButton(kAddCc, false);
        return;
    }
    for (auto [list, remove] : {std::pair{myToList, kRemoveTo}, std::pair{myCcList, kRemoveCc}}) {
        list->ClearSelection();
        EnableButton(remove, false);
    }
    EnableButton(kAddTo, true);
    EnableButton(kAddCc, true);
    SetDefaultButton(kAddTo);
}

void zAddressingDialog::OnRecipientSelection(cListBox& theList, uint16_t theRemoveButton, cListBox& theOther,
                                             uint16_t theOtherRemoveButton)
{
    // The same rule as for the book: an empty selection only switches off this list's own Remove
    // button, and a real one clears the other two lists along with their buttons.
    if (theList.GetSelectionCount() == 0) {
        EnableButton(theRemoveButton, false);
        return;
    }
    theOther.ClearSelection();
    EnableButton(theOtherRemoveButton, false);
    myBookList->ClearSelection();
    EnableButton(kAddTo, false);
    EnableButton(kAddCc, false);
    EnableButton(theRemoveButton, true);
}

void zAddressingDialog::DefaultAction()
{
    // A focused button of this dialog takes precedence over the default one. Otherwise the enabled
    // state of the To button decides, and it is enabled only while book lines are selected.
    if (auto* focused = dynamic_cast<cPushButton*>(cView::GetFocus()); focused && IsChild(focused)) {
        focused->Press();
        return;
    }
    auto* add = dynamic_cast<cPushButton*>(FindSubview(kAddTo));
    SendCommand(add && add->IsEnabled() ? kAddTo : kOk);
}

void zAddressingDialog::OnEnd(int theIsAccepting)
{
    // Otherwise the message's lists stay as they were and the copies go with the dialog.
    if (!theIsAccepting)
        return;
    WriteBack(*myToList, myTo);
    WriteBack(*myCcList, myCc);
}

void zAddressingDialog::WriteBack(cListBox& theLines, ListOfzAddress& theList)
{
    // The old addresses can go because the lines hold copies, not the message's own objects.
    theList.DeleteAll();
    for (int32_t line = 0; line < theLines.GetCount(); ++line)
        if (auto* address = dynamic_cast<zAddress*>(theLines.GetItemAt(line)))
            theList.Append(std::unique_ptr<zAddress>(address));
    // The message's list owns the addresses now; the lines only go.
    while (theLines.GetCount() > 0)
        theLines.DeleteAt(theLines.GetCount() - 1);
}

void zAddressingDialog::EnableButton(uint16_t theId, bool theOn)
{
    // A button the template lacks is passed over, unlike a missing list, which stops the
    // constructor.
    if (cView* button = FindSubview(theId))
        button->Enable(theOn ? 1 : 0);
}
