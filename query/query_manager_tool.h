#pragma once
// zQueryManagerToolDlgDir: the "Creating Query Manager" dialog, the editorial tool in which a
// designer sets up a search form: its name, the attributes the Find dialog offers (each set up in
// the Add Attributes dialog), their order, and the three sort keys of its results. Opening a query
// manager runs it. The constructor runs it over the query manager, which it edits in place (so
// that Test shows the form as it stands); Ok checks that no attribute is offered twice and commits
// it, Cancel puts back what it held at opening (a new one is abandoned).

#include "items/item_locker.h"
#include "platform/core/dyn_string.h"
#include "platform/ui/dialog_box.h"
#include "query/attribute_manager.h"
#include "query/sort_criterion.h"

#include <cstdint>

class cEntryListBox;
class zQueryManager;

class zQueryManagerToolDlgDir : public cDialogBox {
    OV_CLASS(zQueryManagerToolDlgDir, cDialogBox)

    static constexpr uint16_t kTemplateID = 9722;
    enum Control : uint16_t {
        kAttributeList = 9723,
        kNameField = 9724,
        kAddButton = 9726,
        kEditButton = 9727,
        kDeleteButton = 9728,
        kTestButton = 9729,
        kUpButton = 9730,
        kDownButton = 9731,
        kFirstSortList = 9732,
    };
    // Key k (from 0): the sort list kFirstSortList + k and the buttons "Asc" kFirstAscending + 3k
    // and "Dec" one after it.
    static constexpr uint16_t kFirstAscending = 9987;
    static constexpr uint16_t kTextChanged = 12, kSelectionChanged = 17;

    zQueryManagerToolDlgDir(cBureaucrat* theOwner, const zOID& theQueryManager);
    ~zQueryManagerToolDlgDir() override;

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;

    // The first two attribute managers, in list order, that search one attribute: "A has the same
    // Attribute ID as B"; empty when there are none.
    static std::string FindDuplicate(const ListOfzAttributeManager& theManagers);

private:
    zQueryManager* GetQueryManager() const;
    cEntryListBox* GetAttributeList() const;
    void UpdateButtons();
    void UpdateUpDown();
    void OnAdd();
    void OnEdit();
    void OnDelete();
    void OnTest();
    void OnMove(bool theIsUp);
    void OnSortKeyChosen(uint16_t theKey);
    void OnOk();
    // Puts back the attributes, keys and title of the opening; a new query manager is abandoned.
    void OnCancel();

    zItemLocker myQueryManager;
    // What the query manager held at opening, for Cancel.
    ListOfzAttributeManager myOpeningManagers;
    zSortCriterion::Keys myOpeningKeys{};
    cDynString myOpeningTitle;
};
