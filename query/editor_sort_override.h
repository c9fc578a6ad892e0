#pragma once
// zEditorSortOverride: the "Sort By" dialog of the editorial Find dialog: three sort keys, each an
// attribute (or none) and a direction, that OK writes into the results folder. It starts from the
// query manager's keys and holds both items locked while it lives.

#include "items/item_locker.h"
#include "platform/ui/dialog_box.h"
#include "query/sort_criterion.h"

#include <cstdint>

class zEditorSortOverride : public cDialogBox {
    OV_CLASS(zEditorSortOverride, cDialogBox)

    static constexpr uint16_t kTemplateID = 10007;
    // Key k (from 0) has the list kFirstList + k and, in the group kFirstGroup + 3k, the buttons
    // kFirstAscending + 3k and kFirstAscending + 3k + 1.
    static constexpr uint16_t kFirstList = 10008, kFirstGroup = 10011, kFirstAscending = 10012;
    static constexpr uint16_t kSelectionChanged = 17;

    zEditorSortOverride(cBureaucrat* theOwner, const zItemLocker& theQueryManager, const zItemLocker& theResults);

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;

    const zSortCriterion::Keys& GetSortCriteria() const { return mySortCriteria; }

private:
    void KeyChosen(uint16_t theKey);
    // Key theKey's direction buttons are for a key that names an attribute.
    void EnableDirection(uint16_t theKey);

    zSortCriterion::Keys mySortCriteria{};
    zItemLocker myQueryManager;
    zItemLocker myResultsFolder;
};
