/*
 * Lets an editor set three sort keys on a working copy and stores them in the results folder when
 * command 2 arrives. The constructor takes the starting keys from the query manager and shows them
 * before it runs the dialog. HandleCommand then updates the copy with each list choice or
 * direction button, so leaving by another command writes nothing to the folder.
 */
#include "query/editor_sort_override.h"

#include "items/transferable.h"
#include "platform/ui/list_box.h"
#include "query/list_helpers.h"
#include "query/query_manager.h"
#include "query/query_results_folder.h"

#include <utility>

zEditorSortOverride::zEditorSortOverride(cBureaucrat* theOwner, const zItemLocker& theQueryManager,
                                         const zItemLocker& theResults)
    : cDialogBox(theOwner, kTemplateID), myQueryManager(theQueryManager), myResultsFolder(theResults)
{
    // Read only: looking at the keys changes nothing to write back.
    if (const auto* theManager = myQueryManager.GetPtrAs<zQueryManager>())
        mySortCriteria = std::as_const(*theManager).GetSortCriteria();
    // Key 2, the last, uses list 10010 and direction buttons 10018 and 10019.
    for (uint16_t k = 0; k < zSortCriterion::kKeyCount; ++k)
        zAttributeIDHelper::ShowSortKey(*this, uint16_t(kFirstList + k), uint16_t(kFirstAscending + 3 * k),
                                        mySortCriteria[k], zAttributeIDHelper::Offer::Every);
    RunModal();
}

void zEditorSortOverride::KeyChosen(uint16_t theKey)
{
    if (cListBox* theList = GetListBox(uint16_t(kFirstList + theKey)))
        mySortCriteria[theKey].myAttribute = zAttributeIDHelper::GetSelectedID(*theList);
    EnableDirection(theKey);
}

void zEditorSortOverride::EnableDirection(uint16_t theKey)
{
    // Attribute 0 stands for no attribute; a direction means nothing without one.
    zAttributeIDHelper::EnableDirection(*this, uint16_t(kFirstAscending + 3 * theKey), mySortCriteria[theKey].myAttribute != 0);
}

int zEditorSortOverride::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    if (theCommand == kSelectionChanged) {
        for (uint16_t k = 0; k < zSortCriterion::kKeyCount; ++k)
            if (theArgument && theArgument == GetListBox(uint16_t(kFirstList + k)))
                KeyChosen(k);
        return 1;
    }
    for (uint16_t k = 0; k < zSortCriterion::kKeyCount; ++k) {
        const uint16_t theAscending = uint16_t(kFirstAscending + 3 * k);
        if (theCommand == theAscending || theCommand == theAscending + 1) {
            // Command 10016 is the second button of key 1 (10015 + 1), so that key gets direction
            // 1.
            mySortCriteria[k].myDirection = theCommand == theAscending ? 0 : 1;
            return 1;
        }
    }
    // The keys are stored before the base class handles the command; if the locker yields no
    // results folder, nothing is written.
    if (theCommand == 2)
        if (auto* theFolder = myResultsFolder.GetPtrAs<zQueryResultsFolder>())
            theFolder->SetSortCriteria(mySortCriteria);
    return cDialogBox::HandleCommand(theCommand, theArgument, theWord);
}
