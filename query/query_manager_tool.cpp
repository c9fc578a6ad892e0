/*
 * Runs the modal dialog in which a search form's attributes, sort keys and name are designed.
 * Changes to attributes and sort keys go straight into the stored zQueryManager, while the name is
 * written only on OK. The constructor therefore copies the managers and keys first, and OnCancel
 * puts those copies back. The attribute list shows pointers to the form's own elements, so rows
 * and elements must stay in the same order, and a row has to go before its element does.
 * HandleCommand routes the commands and refreshes the buttons after each change.
 */
#include "query/query_manager_tool.h"

#include "items/item_creation_context.h"
#include "items/transferable.h"
#include "platform/ui/cursor.h"
#include "platform/ui/entry_list_box.h"
#include "platform/ui/show_message.h"
#include "query/attribute_manager_tool.h"
#include "query/domain.h"
#include "query/list_helpers.h"
#include "query/query_manager.h"
#include "query/query_results_folder.h"

#include <utility>

namespace {

// Makes theTarget a deep copy: each element is cloned, so later edits to one list don't reach the
// other. What theTarget held before is deleted, so no row may still show those elements. It serves
// both ways, to take the opening copy and to restore it.
void CopyManagers(const ListOfzAttributeManager& theSource, ListOfzAttributeManager& theTarget)
{
    theTarget.DeleteAll();
    for (uint16_t i = 0; i < theSource.GetCount(); ++i)
        theTarget.Append(std::make_unique<zAttributeManager>(*theSource.Get(i)));
}

} // namespace

// Doesn't return until the dialog has ended, because RunModal is called at its end. The form is
// looked up by id here and again in each handler instead of being held by pointer.
zQueryManagerToolDlgDir::zQueryManagerToolDlgDir(cBureaucrat* theOwner, const zOID& theQueryManager)
    : cDialogBox(theOwner, kTemplateID), myQueryManager(theQueryManager)
{
    zQueryManager* theManager = GetQueryManager();
    if (!theManager) {
        // Ends with the same code as Cancel and returns before RunModal, so the dialog isn't run
        // without a form.
        EndDialog(3);
        return;
    }
    // Has to come before the controls are filled and the dialog runs, as the handlers change the
    // form itself and this copy is what Cancel goes back to.
    CopyManagers(theManager->GetAttributeManagers(), myOpeningManagers);
    myOpeningKeys = std::as_const(*theManager).GetSortCriteria();
    myOpeningTitle = theManager->GetTitle();
    if (cEntryListBox* theList = GetAttributeList()) {
        for (uint16_t i = 0; i < theManager->GetAttributeManagerCount(); ++i)
            theList->AddEntry(theManager->GetAttributeManagers().Get(i));
        if (theList->GetCount() != 0)
            theList->SelectRow(0);
    }
    SetControlText(kNameField, theManager->GetTitle().View());
    if (cView* theName = FindSubview(kNameField))
        theName->SetFocus();
    // Controls are found by arithmetic: the lists have consecutive ids, while the ascending
    // buttons are 3 apart with descending right after each. Key 1 thus uses kFirstSortList + 1,
    // kFirstAscending + 3 and kFirstAscending + 4.
    for (uint16_t k = 0; k < zSortCriterion::kKeyCount; ++k)
        zAttributeIDHelper::ShowSortKey(*this, uint16_t(kFirstSortList + k), uint16_t(kFirstAscending + 3 * k),
                                        myOpeningKeys[k], zAttributeIDHelper::Offer::Sound);
    UpdateButtons();
    RunModal();
}

zQueryManagerToolDlgDir::~zQueryManagerToolDlgDir() = default;

zQueryManager* zQueryManagerToolDlgDir::GetQueryManager() const { return myQueryManager.GetPtrAs<zQueryManager>(); }

cEntryListBox* zQueryManagerToolDlgDir::GetAttributeList() const { return GetEntryList(kAttributeList); }

// Gives the message for the first clash found, or an empty string when the ids are all different.
// If elements 0 and 2 share an id, the search stops at i = 0, j = 2, so the earlier element's
// label comes first.
std::string zQueryManagerToolDlgDir::FindDuplicate(const ListOfzAttributeManager& theManagers)
{
    for (uint16_t i = 0; i < theManagers.GetCount(); ++i)
        for (uint16_t j = 0; j < theManagers.GetCount(); ++j)
            if (i != j && theManagers.Get(i)->GetAttributeID() == theManagers.Get(j)->GetAttributeID())
                return theManagers.Get(i)->GetLabel().Std() + " has the same Attribute ID as " + theManagers.Get(j)->GetLabel().Std();
    return {};
}

void zQueryManagerToolDlgDir::UpdateButtons()
{
    const zQueryManager* theManager = GetQueryManager();
    // Edit, Delete and Test depend on the form having attributes, not on a row being selected. OK
    // (command 2) also needs a name, which is read from the field because the form's title isn't
    // updated while the user types.
    const bool hasAttributes = theManager && theManager->GetAttributeManagerCount() != 0;
    for (uint16_t theId : {uint16_t(kEditButton), uint16_t(kDeleteButton), uint16_t(kTestButton)})
        EnableCommand(theId, hasAttributes ? 1 : 0);
    cDynString theName;
    GetControlText(kNameField, theName);
    EnableCommand(2, hasAttributes && !theName.IsEmpty() ? 1 : 0);
    UpdateUpDown();
}

void zQueryManagerToolDlgDir::UpdateUpDown() { EnableMoveButtons(*this, GetAttributeList(), kUpButton, kDownButton); }

void zQueryManagerToolDlgDir::OnAdd()
{
    zQueryManager* theManager = GetQueryManager();
    cEntryListBox* theList = GetAttributeList();
    if (!theManager || !theList)
        return;
    // The new element stays outside the form while its own dialog runs; unless that ends with 2,
    // it is freed on return and the form is unchanged.
    auto theNew = std::make_unique<zAttributeManager>();
    {
        cWaitCursor theBusy;
        zAttributeManagerToolDlgDir theDialog(this, *theNew);
        if (theDialog.GetEndCode() != 2)
            return;
    }
    // The pointer is taken before the move, which leaves theNew empty; the list row needs the
    // address of the element that the form now owns.
    zAttributeManager* theAdded = theNew.get();
    theManager->GetAttributeManagers().Append(std::move(theNew));
    theList->SelectRow(theList->AddEntry(theAdded));
}

void zQueryManagerToolDlgDir::OnEdit()
{
    cEntryListBox* theList = GetAttributeList();
    auto* theSelected = theList ? dynamic_cast<zAttributeManager*>(theList->GetSelectedEntry()) : nullptr;
    if (!theSelected)
        return;
    // The dialog works on a copy so that cancelling it leaves the element alone. On OK the copy is
    // assigned into the existing element, which keeps its address, and so the list row's pointer
    // stays valid.
    zAttributeManager theCopy(*theSelected);
    zAttributeManagerToolDlgDir theDialog(this, theCopy);
    if (theDialog.GetEndCode() != 2)
        return;
    *theSelected = theCopy;
    theList->RedrawEntry(theList->GetSelectedIndex());
}

void zQueryManagerToolDlgDir::OnDelete()
{
    zQueryManager* theManager = GetQueryManager();
    cEntryListBox* theList = GetAttributeList();
    const int32_t theIndex = theList ? theList->GetSelectedIndex() : cListBox::kNone;
    if (!theManager || theIndex == cListBox::kNone)
        return;
    // The list shows the manager's own elements in its order: the row is the element's index.
    theList->DeleteAt(theIndex);
    // The row is already gone at this point, so the list never shows an element that has left the
    // form.
    theManager->GetAttributeManagers().RemoveAt(uint16_t(theIndex));
    if (theList->GetCount() != 0)
        theList->SelectRow(0);
}

void zQueryManagerToolDlgDir::OnMove(bool theIsUp)
{
    zQueryManager* theManager = GetQueryManager();
    cEntryListBox* theList = GetAttributeList();
    const int32_t theIndex = theList ? theList->GetSelectedIndex() : cListBox::kNone;
    if (!theManager || theIndex == cListBox::kNone)
        return;
    const int32_t theOther = theIsUp ? theIndex - 1 : theIndex + 1;
    if (theOther < 0 || theOther >= theList->GetCount())
        return;
    // The list moves first, and the form follows only if that succeeded, which keeps row numbers
    // and element indexes equal.
    if (!(theIsUp ? theList->MoveUp(theIndex) : theList->MoveDown(theIndex)))
        return;
    ListOfzAttributeManager& theManagers = theManager->GetAttributeManagers();
    // The removal happens before the insertion, so theOther counts in the shortened list. Moving B
    // down in A, B, C removes index 1, leaving A, C, and inserts at 2: A, C, B.
    theManagers.InsertAt(uint16_t(theOther), theManagers.RemoveAt(uint16_t(theIndex)));
}

void zQueryManagerToolDlgDir::OnTest()
{
    zQueryManager* theManager = GetQueryManager();
    if (!theManager)
        return;
    // The trial search gets the form's id, and the form already holds the attributes and sort keys
    // as edited so far; the name typed in the field is not in it yet.
    const zOID theResults = zQueryResultsFolder::Create(zQueryResultsFolder::kNoBase, 0, theManager->GetzOID());
    if (!theResults.IsNull())
        zQueryResultsFolder::OpenSearchDialog(theResults, zOID(), zDomainList(), 0, false);
}

void zQueryManagerToolDlgDir::OnSortKeyChosen(uint16_t theKey)
{
    zQueryManager* theManager = GetQueryManager();
    cListBox* theList = GetListBox(uint16_t(kFirstSortList + theKey));
    if (!theManager || !theList)
        return;
    zSortCriterion& theCriterion = theManager->GetSortCriteria()[theKey];
    // Choosing the blank row stores 0, which disables both direction buttons; the key's direction
    // itself is left as it was.
    theCriterion.myAttribute = zAttributeIDHelper::GetSelectedID(*theList);
    zAttributeIDHelper::EnableDirection(*this, uint16_t(kFirstAscending + 3 * theKey), theCriterion.myAttribute != 0);
}

void zQueryManagerToolDlgDir::OnOk()
{
    zQueryManager* theManager = GetQueryManager();
    if (!theManager)
        return;
    // Checked before anything is written: on a clash the message is shown and the dialog stays
    // open, with title and changed mark untouched.
    if (const std::string theDuplicate = FindDuplicate(theManager->GetAttributeManagers()); !theDuplicate.empty()) {
        ShowMessage(theDuplicate, "Duplicate Error", 0);
        return;
    }
    cDynString theName;
    GetControlText(kNameField, theName);
    // Title and changed mark are set before Commit, so that the form is handed on with its new
    // name.
    theManager->SetTitle(theName.View());
    theManager->SetStateFlags(zStorable::kMarkChanged, true);
    // Through the system task list: the form goes up to the service as soon as it can.
    theManager->Commit(kSystemTaskManagerzOID);
    EndDialog(2);
}

void zQueryManagerToolDlgDir::OnCancel()
{
    zQueryManager* theManager = GetQueryManager();
    if (!theManager)
        return;
    // The list shows the elements that go now.
    if (cEntryListBox* theList = GetAttributeList())
        theList->Clear();
    CopyManagers(myOpeningManagers, theManager->GetAttributeManagers());
    // Sort keys are changed in the form as soon as the user picks them, so they need restoring
    // just as the managers do.
    theManager->GetSortCriteria() = myOpeningKeys;
    // A new one (still under creation) goes; an existing one is as it was, and was never marked
    // changed, so nothing is written.
    if (!zItemCreationContextCollection::Find(theManager->GetzOID()).IsNullEntry())
        theManager->Revert(true);
}

int zQueryManagerToolDlgDir::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    // The direction buttons are handled ahead of the switch because their ids are computed for
    // each key. The ascending button stores 0 and the one after it 1.
    for (uint16_t k = 0; k < zSortCriterion::kKeyCount; ++k) {
        const uint16_t theAscending = uint16_t(kFirstAscending + 3 * k);
        if (theCommand == theAscending || theCommand == theAscending + 1) {
            if (zQueryManager* theManager = GetQueryManager())
                theManager->GetSortCriteria()[k].myDirection = theCommand == theAscending ? 0 : 1;
            return 1;
        }
    }
    switch (theCommand) {
    case kAddButton: OnAdd(); UpdateButtons(); return 1;
    case kEditButton: OnEdit(); UpdateButtons(); return 1;
    case kDeleteButton: OnDelete(); UpdateButtons(); return 1;
    case kTestButton: OnTest(); return 1;
    // A move changes neither the number of attributes nor the name, so refreshing Up and Down is
    // enough.
    case kUpButton: OnMove(true); UpdateUpDown(); return 1;
    case kDownButton: OnMove(false); UpdateUpDown(); return 1;
    case kSelectionChanged:
        // The sender is recognised by comparing its pointer with each list. The null test matters:
        // without it, a null argument would match a list that wasn't found.
        for (uint16_t k = 0; k < zSortCriterion::kKeyCount; ++k)
            if (theArgument && theArgument == GetListBox(uint16_t(kFirstSortList + k)))
                OnSortKeyChosen(k);
        if (theArgument && theArgument == GetAttributeList())
            UpdateUpDown();
        return 1;
    case kTextChanged:
        UpdateButtons();
        return 1;
    case 2:
        // Not passed on to the base class: OnOk ends the dialog itself, and must be able to keep
        // it open after a duplicate.
        OnOk();
        return 1;
    case 3:
        // The form is restored before the base class handles the command.
        OnCancel();
        return cDialogBox::HandleCommand(theCommand, theArgument, theWord);
    default:
        return cDialogBox::HandleCommand(theCommand, theArgument, theWord);
    }
}
