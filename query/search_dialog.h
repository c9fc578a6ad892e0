#pragma once
// zSearchDialogDir: the Find dialog. The user describes a search in rows of terms (attribute,
// operator, value), picks where to search in the "Search in" list of domains, and presses Find,
// which writes the query text, a readable description, the rows' states and the domain into the
// results folder and opens it (its listing sends the query); Count sends the query at once and
// shows how many items match. The dialog keeps the query manager (whose attributes the rows
// offer) and the results folder locked while it is open.
//
// Refining (searching within earlier results) offers the earlier results as a domain; choosing
// another domain keeps the user's terms aside and shows those of the earlier search. When the
// domain's folders name another query manager, the terms it offers are carried over and the
// others parked, to come back when a later domain offers them again.
//
// zFindDialogOpener opens it for the results folders; the application installs it.

#include "items/item_locker.h"
#include "items/oid.h"
#include "platform/ui/dialog_box.h"
#include "query/attribute_state_manager.h"
#include "query/forward.h"
#include "query/search_dialog_opener.h"

#include <cstdint>
#include <vector>

class cEntryListBox;
class zDomain;
class zQueryManager;
class zQueryResultsFolder;
class zTerm;
class zWaiter;

class zSearchDialogDir : public cDialogBox {
    OV_CLASS(zSearchDialogDir, cDialogBox)

    static constexpr uint16_t kTemplateID = 9710;
    // Editorial mode's, with Sort By and the limit.
    static constexpr uint16_t kEditorialTemplateID = 10020;
    enum Control : uint16_t {
        kMainPane = 9711,
        kTermPane = 9712,
        kFindButton = 9714,
        kCountButton = 9715,
        kAddTermButton = 9716,
        kDomainList = 9718,
        kStatusText = 9719,
        kLowerPane = 9720,
        kSortByButton = 10029,
        kLimitBox = 10031,
        kLimitField = 10032,
        kItemsText = 10046,
    };
    enum Command : uint16_t {
        kSelectionChanged = 17,
        kCountAnswered = 9721,
        kDomainFolderArrived = 10051,
        kMoreSearchOptions = 9694,
    };
    // Add Term makes at most this many rows; saved terms are shown again up to the same number.
    static constexpr uint16_t kMaxRows = 7;
    static constexpr uint16_t kDefaultSearchLimit = 100;
    static constexpr uint16_t kCountFailedNotice = 13523;

    // Opens and runs the dialog: the query manager (null: the default one), the results folder
    // it fills, the results folder refined (null when not refining), the domains (kept by the
    // caller) and the one to select.
    zSearchDialogDir(cBureaucrat* theOwner, const zOID& theQueryManager, const zOID& theResults, const zOID& theSource,
                     const zDomainList& theDomains, int32_t theFirstDomain, bool theIsRefinement);
    ~zSearchDialogDir() override;

    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override;
    void UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord) override;

    uint16_t GetSearchFull() const { return mySearchFull; }
    void SetSearchFull(uint16_t theValue) { mySearchFull = theValue; }
    const zOID& GetResultsFolderzOID() const { return myResultsFolder; }
    // Both items are locked: the dialog did not cancel itself while opening.
    bool IsReady() const;
    const std::vector<zTerm*>& GetTermRows() const { return myTermRows; }

    // The rows' states, each as the row would save it, replacing theStates' elements.
    void SaveTermStates(ListOfzAttributeStateManager& theStates);
    // Writes the query of the rows into the results folder (used by Find and Count).
    void BuildQuery();

    // The query manager that all of theFolders name; the default one when they differ, when the
    // first is not stored or when it names none.
    static zOID QueryManagerForFolders(const zSimplezOIDList& theFolders);
    // Makes the built-in default query manager: five text entries, sorted by title.
    static void BuildDefaultQueryManager();

private:
    zQueryManager* GetQueryManager();
    zQueryResultsFolder* GetResults();
    cEntryListBox* GetDomainListBox() const;
    const zDomain* GetSelectedDomain() const;

    // Locks the default query manager; without one (and UseDefaultDefault off) says so and
    // cancels the dialog. False when no query manager is locked.
    bool LockDefaultQueryManager();
    // Takes the query manager's book design and sort keys into the results folder.
    void TakeQueryManagerDesign();
    void SetDomains(const zDomainList& theDomains, int32_t theIndex);
    void OnDomainSelected();
    void OnDomainFolderArrived();
    void ChangeDomain();
    void ShowQueryManagerName();

    zTerm* CreateTermRow();
    void FillAttributeList(zTerm& theRow, const zAttributeStateManager* theState);
    void UpdateAddTermButton();
    void AddTerm();
    void RestoreTerms(const ListOfzAttributeStateManager& theStates);
    void DeleteTermRows();
    void LayOutRows();

    void OnFind();
    void OnCount();
    void OnCountAnswered(zWaiter* theWaiter);
    void OnCancel();
    void OnSortBy();
    void OnLimitChecked();
    // The number of results to ask for: the editorial limit when its box is checked and it holds
    // a number from 1 to 65535, else [Preferences] SearchLimit.
    uint16_t GetLimit() const;
    // The date fields of the rows hold dates; false (after the field said so) when one does not.
    bool CheckDateFields();
    void ClearStatus();
    bool IsSourceOnly(const zDomain& theDomain) const;

    zItemLocker myQueryManagerLocker;
    zItemLocker myResultsFolderLocker;
    zOID myResultsFolder;
    zOID mySourcezOID;
    uint16_t myTermCount = 0;
    uint32_t myQueryScope = 0;
    std::vector<zTerm*> myTermRows;   // views of the term pane
    ListOfzAttributeStateManager myOwnStates;
    ListOfzAttributeStateManager myParkedStates;
    zDomainList myDomains;            // the "Search in" list's entries
    bool myRefine = false;
    bool myAlwaysShowFind = false;
    bool mySerf = false;
    bool myIsCounting = false;
    bool myEditorialMode = false;
    uint16_t mySearchFull = 0;
    uint16_t myShowQueryManagerName = 0;
    int32_t myRowHeight = 0;
    cRect myLowerPaneRect;            // as loaded, with no rows
    cRect myDialogRect;
};

class zFindDialogOpener : public zSearchDialogOpener {
public:
    void Open(const zOID& theFolder, const zOID& theParent, const zDomainList& theDomains, int32_t theFirstDomain,
              bool theIsRefinement) override;
    bool OpenQueryManagerTool(const zOID& theQueryManager) override;
};
