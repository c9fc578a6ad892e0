/*
 * Runs the dialog in which a user sets up a search as term rows over a chosen domain, and writes
 * the rows into a results folder as query text, title and saved states. The constructor does the
 * whole job: it locks a query manager and the results folder, fills the controls and then goes
 * modal, after which commands come in through HandleCommand. The query manager decides which
 * attributes the rows offer, so a domain with a different manager has the rows rebuilt. Row
 * contents outlive a rebuild as attribute states, in myOwnStates or, when the new manager has no
 * place for them, in myParkedStates. Count and Find both go through BuildQuery first; Count then
 * asks only for the number, while Find opens the folder.
 */
#include "query/search_dialog.h"

#include "items/folder.h"
#include "items/item_services.h"
#include "items/transferable.h"
#include "platform/frame/app_holders.h"
#include "platform/frame/error_message.h"
#include "platform/ui/check_box.h"
#include "platform/ui/command_status.h"
#include "platform/ui/cursor.h"
#include "platform/ui/date_field.h"
#include "platform/ui/entry_list_box.h"
#include "platform/ui/pane.h"
#include "platform/ui/show_message.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/win_constants.h"
#include "protocol/circuit_manager.h"
#include "protocol/response_waiter.h"
#include "protocol/waiter_notifyee.h"
#include "items/attribute_ids.h"
#include "query/attribute_manager.h"
#include "query/date_widget_manager.h"
#include "query/domain.h"
#include "query/editor_parse_override.h"
#include "query/editor_sort_override.h"
#include "query/query_manager.h"
#include "query/query_manager_tool.h"
#include "query/query_messages.h"
#include "query/query_results_folder.h"
#include "query/term_row.h"
#include "query/text_widget_manager.h"

#include <string>

namespace {

constexpr const char* kSearch = "SEARCH";
constexpr const char* kPreferences = "Preferences";
// The margin between the term rows and the controls below them, in pixels.
constexpr int32_t kRowGap = 4;

// GetKeyState sets the high bit of its 16-bit result while the key is down, which makes the value
// negative; the low bit is only the toggle state and must not count.
bool IsKeyDown(uint16_t theKey) { return GetKeyState(theKey) < 0; }

// Whether theManager offers theAttribute.
bool Offers(const zQueryManager* theManager, uint16_t theAttribute)
{
    return theManager && theManager->FindAttributeManager(theAttribute) != nullptr;
}

// Builds a fresh state from the id, state word and value, because a list takes ownership of what
// is appended and the same object must not end up in two lists.
std::unique_ptr<zAttributeStateManager> CopyOf(const zAttributeStateManager& theState)
{
    return std::make_unique<zAttributeStateManager>(theState.GetAttributeID(), theState.GetState(),
                                                    theState.GetValue().View());
}

} // namespace

zSearchDialogDir::zSearchDialogDir(cBureaucrat* theOwner, const zOID& theQueryManager, const zOID& theResults,
                                   const zOID& theSource, const zDomainList& theDomains, int32_t theFirstDomain,
                                   bool theIsRefinement)
    : cDialogBox(theOwner, zItemServices::Get().IsEditorialMode() ? kEditorialTemplateID : kTemplateID),
      myResultsFolder(theResults), mySourcezOID(theSource), myRefine(theIsRefinement)
{
    // Taken from the template that was really loaded, so that the flag agrees with the controls
    // present even if the service's mode were to change meanwhile.
    myEditorialMode = GetTemplateId() == kEditorialTemplateID;
    mySearchFull = uint16_t(ReadAppProfileInt(kSearch, "SearchFull", 0));
    myShowQueryManagerName = uint16_t(ReadAppProfileInt(kSearch, "ShowQueryManagerName", 0));
    if (auto* theLower = FindSubview(kLowerPane))
        myLowerPaneRect = theLower->GetRect();
    // This rectangle and the lower pane's are taken before the first row exists. LayOutRows moves
    // and resizes both, and it computes from these original sizes each time, so the growth does
    // not add up from row to row.
    myDialogRect = GetClientRect();
    myRowHeight = DialogUnitsToPixels(cRect(0, 0, 0, 44)).GetHeight();

    // A null id means the default manager. When the id given yields no query manager,
    // LockDefaultQueryManager tries the default and ends the dialog itself if that fails too, so
    // nothing more may run here.
    myQueryManagerLocker.Lock(theQueryManager.IsNull() ? kDefaultQueryManagerzOID : theQueryManager);
    if (!myQueryManagerLocker.GetPtrAs<zQueryManager>() && !LockDefaultQueryManager())
        return;   // cancelled: the results folder stays as it was
    myResultsFolderLocker.Lock(theResults);
    zQueryResultsFolder* theFolder = GetResults();
    if (!theFolder) {
        myQueryManagerLocker.Unlock();
        EndDialog(3);
        return;
    }
    theFolder->SetTitle(" ");
    TakeQueryManagerDesign();
    // Both flags have to be known before SetDomains, which uses them to decide on naming the
    // second domain and on disabling the list. myAlwaysShowFind can be true only together with
    // mySerf.
    if (myRefine && !mySourcezOID.IsNull()) {
        zItemLocker theSourceLocker(mySourcezOID);
        if (auto* theSource = theSourceLocker.GetPtrAs<zQueryResultsFolder>()) {
            mySerf = theSource->IsSerf();
            myAlwaysShowFind = mySerf && theSource->IsAlwaysShowFindDialog();
        }
    }
    SetDomains(theDomains, theFirstDomain);
    AddTerm();
    // Comes after TakeQueryManagerDesign, so that the source's own sort keys replace the
    // manager's. The source's terms replace the blank row just added, but only for a search that
    // always asks again; the maximum copied here is the one OnFind then leaves alone.
    if (mySerf) {
        zItemLocker theSourceLocker(mySourcezOID);
        if (auto* theSource = theSourceLocker.GetPtrAs<zQueryResultsFolder>()) {
            if (myAlwaysShowFind)
                RestoreTerms(theSource->GetAttributeStates());
            theFolder->SetSortCriteria(theSource->GetSortCriteria());
            theFolder->SetMaxRequested(theSource->GetMaxRequested());
        }
    }
    // Without a connection only counting is barred; Find stays available.
    if (!IsConnected())
        EnableCommand(kCountButton, 0);
    if (myEditorialMode) {
        // Once, not for every row added: the editor's own limit stays while rows come and go.
        SetControlText(kLimitField, "100");
        OnLimitChecked();
    }
    // Stays here until the dialog closes, so everything the commands rely on must be set up above
    // this line.
    RunModal();
}

zSearchDialogDir::~zSearchDialogDir()
{
    // Always: a Count answer that comes after the dialog went reaches nobody.
    if (zCircuitManager* theManager = zCircuitManager::Get())
        theManager->ForgetBureaucrat(this);
}

zQueryManager* zSearchDialogDir::GetQueryManager() { return myQueryManagerLocker.GetPtrAs<zQueryManager>(); }

zQueryResultsFolder* zSearchDialogDir::GetResults() { return myResultsFolderLocker.GetPtrAs<zQueryResultsFolder>(); }

bool zSearchDialogDir::IsReady() const
{
    return myQueryManagerLocker.GetPtr() != nullptr && myResultsFolderLocker.GetPtr() != nullptr;
}

cEntryListBox* zSearchDialogDir::GetDomainListBox() const { return GetEntryList(kDomainList); }

const zDomain* zSearchDialogDir::GetSelectedDomain() const
{
    cEntryListBox* theList = GetDomainListBox();
    return theList ? dynamic_cast<const zDomain*>(theList->GetSelectedEntry()) : nullptr;
}

// Locks the default manager, building one first if the profile permits it. On false the user has
// been told and the dialog has been ended with 3, so a caller must return without touching the
// manager.
bool zSearchDialogDir::LockDefaultQueryManager()
{
    myQueryManagerLocker.Lock(kDefaultQueryManagerzOID);
    if (myQueryManagerLocker.GetPtrAs<zQueryManager>())
        return true;
    if (ReadAppProfileInt(kSearch, "UseDefaultDefault", 0) != 0) {
        BuildDefaultQueryManager();
        myQueryManagerLocker.Lock(kDefaultQueryManagerzOID);
        if (myQueryManagerLocker.GetPtrAs<zQueryManager>())
            return true;
    }
    myQueryManagerLocker.Unlock();
    ShowMessage("There is no Default Query Manager on this port!", "Unable To Search", 0);
    EndDialog(3);
    return false;
}

// Makes a stand-by manager with five text attributes. It reports no failure:
// LockDefaultQueryManager finds out by locking the id a second time.
void zSearchDialogDir::BuildDefaultQueryManager()
{
    cWaitCursor theBusy;
    const zOID theID = zQueryManager::CreateWithzOID(kDefaultQueryManagerzOID);
    zItemLocker theLocker(theID);
    auto* theManager = theLocker.GetPtrAs<zQueryManager>();
    if (!theManager)
        return;
    const struct {
        const char* myLabel;
        uint16_t myAttribute;
    } kAttributes[] = {
        {"(Default Default!) Title", aidTitle},
        {"(Default Default!) Key Words ", aidKeywords},
        {"(Default Default!)  Author", aidCreator},
        {"(Default Default!)  Publication", aidPublication},
        {"<Quenta Only!> Publisher ", aidIndexText1},
    };
    for (const auto& theAttribute : kAttributes)
        theManager->GetAttributeManagers().Append(std::make_unique<zAttributeManager>(
            theAttribute.myLabel, theAttribute.myAttribute, std::make_unique<zTextWidgetManager>()));
    // Fills each sort key, not just the first, with the title attribute and direction 0.
    for (zSortCriterion& theKey : theManager->GetSortCriteria())
        theKey = zSortCriterion{aidTitle, 0};
    // The managers and keys above were changed in place, so the item has to be marked changed by
    // hand.
    theManager->SetStateFlags(zStorable::kMarkChanged, true);
}

void zSearchDialogDir::TakeQueryManagerDesign()
{
    zQueryManager* theManager = GetQueryManager();
    zQueryResultsFolder* theFolder = GetResults();
    if (!theManager || !theFolder)
        return;
    theFolder->SetDesignID(theManager->GetDesignID());
    theFolder->SetSortCriteria(theManager->GetSortCriteria());
}

// Copies the domains, since the dialog renames some of them and the list box shows the copies by
// pointer; myDomains must therefore keep them while the list does. An empty list changes nothing,
// and an index out of range selects the first domain.
void zSearchDialogDir::SetDomains(const zDomainList& theDomains, int32_t theIndex)
{
    if (theDomains.empty())
        return;
    myDomains.clear();
    for (const auto& theDomain : theDomains)
        myDomains.push_back(std::make_unique<zDomain>(theDomain->GetName().View(), theDomain->GetFolders()));
    // The domain of the earlier results gets a name when it came without one.
    if (myRefine && !mySerf && myDomains.size() > 1 && myDomains[1]->GetName().IsEmpty()) {
        zDomain& theEarlier = *myDomains[1];
        const zSimplezOIDList& theFolders = theEarlier.GetFolders();
        // Three folders give "3 selected items", a single one its own title. A folder that is not
        // in the store yet gets a placeholder, which OnDomainFolderArrived replaces with the
        // title.
        if (theFolders.GetCount() > 1)
            theEarlier.SetName(std::to_string(theFolders.GetCount()) + " selected items");
        else if (theFolders.GetCount() == 1) {
            zItemLocker theLocker(theFolders[0]);
            auto* theItem = theLocker.GetPtrAs<zItem>();
            theEarlier.SetName(theItem ? theItem->GetTitle().View() : std::string_view("Original Domain"));
        }
    }
    cEntryListBox* theList = GetDomainListBox();
    if (!theList)
        return;
    theList->Clear();
    for (const auto& theDomain : myDomains)
        theList->AddEntry(theDomain.get());
    theList->SelectRow(theIndex >= 0 && size_t(theIndex) < myDomains.size() ? theIndex : 0);
    if (const zDomain* theDomain = GetSelectedDomain())
        if (zQueryResultsFolder* theFolder = GetResults())
            theFolder->SetDomain(*theDomain);
    // A search that always asks again keeps its scope: the user may alter the terms but not the
    // domain.
    if (myAlwaysShowFind)
        theList->Enable(0);
    if (!mySourcezOID.IsNull()) {
        zItemLocker theSourceLocker(mySourcezOID);
        if (auto* theSource = theSourceLocker.GetPtrAs<zQueryResultsFolder>())
            myQueryScope = theSource->GetQueryScope();
        if (zQueryResultsFolder* theFolder = GetResults())
            theFolder->SetQueryScope(myQueryScope);
    }
    ShowQueryManagerName();
}

void zSearchDialogDir::ShowQueryManagerName()
{
    if (myShowQueryManagerName)
        if (zQueryManager* theManager = GetQueryManager())
            SetTitle(theManager->GetTitle().View());
}

// True for the domain that means searching within the earlier results: exactly one folder, and
// that folder is the source.
bool zSearchDialogDir::IsSourceOnly(const zDomain& theDomain) const
{
    return theDomain.GetFolders().GetCount() == 1 && theDomain.GetFolders()[0] == mySourcezOID;
}

// Reacts to a new choice in the domain list. In a refinement of an ordinary search the query
// manager stays and only the set of rows is exchanged; in the other cases ChangeDomain looks for
// the manager that fits the folders.
void zSearchDialogDir::OnDomainSelected()
{
    const zDomain* theDomain = GetSelectedDomain();
    zQueryResultsFolder* theFolder = GetResults();
    if (!theDomain || !theFolder)
        return;
    theFolder->SetDomain(*theDomain);
    if (myRefine && !mySerf) {
        zItemLocker theSourceLocker(mySourcezOID);
        auto* theSource = theSourceLocker.GetPtrAs<zQueryResultsFolder>();
        if (!IsSourceOnly(*theDomain)) {
            // Moving away from the earlier results keeps the user's new terms in myOwnStates and
            // shows the terms that produced those results, ready to be edited. Choosing the
            // results again brings the new terms back.
            SaveTermStates(myOwnStates);
            if (theSource)
                RestoreTerms(theSource->GetAttributeStates());
        } else {
            RestoreTerms(myOwnStates);
        }
    } else {
        ChangeDomain();
    }
    ShowQueryManagerName();
}

// Finds the manager shared by the folders, or the default one when they differ, share a null one
// or the list is empty. Managers A and A give A; A and B give the default. The walk ends at the
// first entry that cannot be locked as a folder: if it is the first, the default is the answer,
// otherwise what the entries before it agreed on.
zOID zSearchDialogDir::QueryManagerForFolders(const zSimplezOIDList& theFolders)
{
    zOID theCommon;
    for (uint16_t i = 0; i < theFolders.GetCount(); ++i) {
        zItemLocker theLocker(theFolders[i]);
        auto* theFolder = theLocker.GetPtrAs<zFolder>();
        if (!theFolder)
            return i == 0 ? kDefaultQueryManagerzOID : theCommon.IsNull() ? kDefaultQueryManagerzOID : theCommon;
        if (i == 0)
            theCommon = theFolder->GetQueryManager();
        else if (theFolder->GetQueryManager() != theCommon)
            return kDefaultQueryManagerzOID;
    }
    return theCommon.IsNull() ? kDefaultQueryManagerzOID : theCommon;
}

// Moves the dialog to the selected domain and, if that calls for another query manager, carries
// the terms over. With the same manager the rows are left untouched.
void zSearchDialogDir::ChangeDomain()
{
    const zDomain* theDomain = GetSelectedDomain();
    zQueryResultsFolder* theFolder = GetResults();
    if (!theDomain || !theFolder)
        return;
    theFolder->SetDomain(*theDomain);
    const zOID theManagerID = QueryManagerForFolders(theDomain->GetFolders());
    if (theDomain->GetFolders().GetCount() != 0) {
        zItemLocker theFirst(theDomain->GetFolders()[0]);
        if (auto* theResults = theFirst.GetPtrAs<zQueryResultsFolder>())
            myQueryScope = theResults->GetQueryScope();
    }
    theFolder->SetQueryScope(myQueryScope);
    if (zQueryManager* theCurrent = GetQueryManager(); theCurrent && theCurrent->GetzOID() == theManagerID)
        return;
    // The rows' states, read while the old query manager still names their attributes.
    ListOfzAttributeStateManager theRows;
    SaveTermStates(theRows);
    myQueryManagerLocker.Lock(theManagerID);
    if (!GetQueryManager() && !LockDefaultQueryManager())
        return;
    // Takes the id of the manager that is really locked, as LockDefaultQueryManager may have put
    // the default in place of theManagerID.
    theFolder->SetQueryManager(GetQueryManager()->GetzOID());
    TakeQueryManagerDesign();
    // Carry the terms over: the parked ones the new form offers first, then the rows'.
    const zQueryManager* theManager = GetQueryManager();
    myOwnStates.DeleteAll();
    // Runs backwards so that RemoveAt does not shift entries still to be visited; the state parked
    // last therefore comes first in the new form.
    for (int32_t i = int32_t(myParkedStates.GetCount()) - 1; i >= 0; --i)
        if (Offers(theManager, myParkedStates.Get(uint16_t(i))->GetAttributeID())) {
            std::unique_ptr<cObject> theParked = myParkedStates.RemoveAt(uint16_t(i));
            myOwnStates.Append(CopyOf(static_cast<const zAttributeStateManager&>(*theParked)));
        }
    for (uint16_t i = 0; i < theRows.GetCount(); ++i) {
        const zAttributeStateManager* theState = theRows.Get(i);
        // A row whose attribute is missing from the new manager, or for which there is no room, is
        // parked instead of lost. An Author term, for example, disappears under a manager without
        // Author and returns once a later domain's manager offers it.
        if (myOwnStates.GetCount() < kMaxRows && Offers(theManager, theState->GetAttributeID()))
            myOwnStates.Append(CopyOf(*theState));
        else
            myParkedStates.Append(CopyOf(*theState));
    }
    RestoreTerms(myOwnStates);
}

// Runs when the folder of the second domain has come into the store: its title takes the place of
// the provisional name. The selection is then announced again, so that whatever depends on the
// folder is worked out with the folder at hand.
void zSearchDialogDir::OnDomainFolderArrived()
{
    cEntryListBox* theList = GetDomainListBox();
    if (!theList || myDomains.size() < 2 || myDomains[1]->GetFolders().GetCount() == 0)
        return;
    zItemLocker theLocker(myDomains[1]->GetFolders()[0]);
    if (auto* theItem = theLocker.GetPtrAs<zItem>())
        myDomains[1]->SetName(theItem->GetTitle().View());
    theList->RedrawEntry(1);
    theList->SendSelectionChanged();
}

// Makes and places an empty row but does not enter it in myTermRows; the caller does so once the
// row's controls are filled. The count goes up first because the position depends on it: the third
// row spans from 2 to 3 row heights.
zTerm* zSearchDialogDir::CreateTermRow()
{
    ++myTermCount;
    UpdateAddTermButton();
    auto* theTermPane = FindSubview(kTermPane);
    if (!theTermPane)
        return nullptr;
    const int32_t theWidth = theTermPane->GetRect().GetWidth();
    auto* theRow = new zTerm(theTermPane, this, cRect(0, (myTermCount - 1) * myRowHeight, theWidth, myTermCount * myRowHeight));
    LayOutRows();
    return theRow;
}

// Fits the panes and the window to the number of rows. With the term pane at 50, a row height of
// 70 and two rows, the lower pane starts at 50 + 140 + 4 = 194; if it is 100 high, the window
// needs 298. The window never gets smaller than its original height.
void zSearchDialogDir::LayOutRows()
{
    auto* theTermPane = FindSubview(kTermPane);
    auto* theLower = FindSubview(kLowerPane);
    auto* theMain = FindSubview(kMainPane);
    if (!theTermPane || !theLower || !theMain)
        return;
    const cRect theTerms = theTermPane->GetRect();
    const int32_t theRowsHeight = myTermCount * myRowHeight;
    theTermPane->SetRect(cRect(theTerms.GetLeft(), theTerms.GetTop(), theTerms.GetRight(), theTerms.GetTop() + theRowsHeight));
    const int32_t theLowerTop = theTerms.GetTop() + theRowsHeight + kRowGap;
    theLower->SetRect(cRect(myLowerPaneRect.GetLeft(), theLowerTop, myLowerPaneRect.GetRight(),
                            theLowerTop + myLowerPaneRect.GetHeight()));
    const int32_t theHeight = std::max(myDialogRect.GetHeight(), theLowerTop + myLowerPaneRect.GetHeight() + kRowGap);
    theMain->SetRect(cRect(0, 0, myDialogRect.GetWidth(), theHeight));
    SetClientSize(myDialogRect.GetWidth(), theHeight);
}

void zSearchDialogDir::UpdateAddTermButton() { EnableCommand(kAddTermButton, myTermCount < kMaxRows ? 1 : 0); }

// Offers the manager's attributes in the row's list, with the one named by theState selected, or
// the first when there is no state or no match. The entries are the manager's own objects, which
// is why ChangeDomain rebuilds the rows after switching managers.
void zSearchDialogDir::FillAttributeList(zTerm& theRow, const zAttributeStateManager* theState)
{
    cEntryListBox* theList = theRow.GetAttributeList();
    zQueryManager* theManager = GetQueryManager();
    if (!theList || !theManager)
        return;
    theList->Clear();
    int32_t theSelected = 0;
    for (uint16_t i = 0; i < theManager->GetAttributeManagerCount(); ++i) {
        zAttributeManager* theAttribute = theManager->GetAttributeManagers().Get(i);
        const int32_t theIndex = theList->AddEntry(theAttribute);
        if (theState && theAttribute->GetAttributeID() == theState->GetAttributeID() && theSelected == 0)
            theSelected = theIndex;
    }
    theList->SelectRow(theList->GetCount() != 0 ? theSelected : cListBox::kNone);
}

void zSearchDialogDir::AddTerm()
{
    // At the limit the request is dropped silently; UpdateAddTermButton has disabled the button by
    // then.
    if (myTermCount >= kMaxRows)
        return;
    ClearStatus();
    zTerm* theRow = CreateTermRow();
    if (!theRow)
        return;
    FillAttributeList(*theRow, nullptr);
    theRow->ShowControls();
    theRow->Show();
    myTermRows.push_back(theRow);
}

// Leaves the panes at their old size. RestoreTerms, which calls this, creates at least one row
// next, and CreateTermRow does the layout.
void zSearchDialogDir::DeleteTermRows()
{
    for (zTerm* theRow : myTermRows)
        delete theRow;
    myTermRows.clear();
    myTermCount = 0;
    UpdateAddTermButton();
}

// Replaces all rows with one for each state. An empty list still leaves a single blank row, and
// states beyond kMaxRows get no row.
void zSearchDialogDir::RestoreTerms(const ListOfzAttributeStateManager& theStates)
{
    // A copy: theStates may be the list that the rows' states are saved into.
    ListOfzAttributeStateManager theCopy;
    theCopy.CopyFrom(theStates);
    DeleteTermRows();
    if (theCopy.GetCount() == 0) {
        AddTerm();
        return;
    }
    for (uint16_t i = 0; i < theCopy.GetCount(); ++i) {
        const zAttributeStateManager* theState = theCopy.Get(i);
        if (myTermCount >= kMaxRows)
            break;
        zTerm* theRow = CreateTermRow();
        if (!theRow)
            break;
        FillAttributeList(*theRow, theState);
        theRow->RestoreControls(myQueryManagerLocker, *theState);
        theRow->Show();
        myTermRows.push_back(theRow);
    }
}

// Has each row build its query just for the state that this fills in; the texts are thrown away.
// The old contents of theStates go first, so the list ends up matching the rows one to one, in
// order.
void zSearchDialogDir::SaveTermStates(ListOfzAttributeStateManager& theStates)
{
    theStates.DeleteAll();
    for (zTerm* theRow : myTermRows) {
        auto theState = std::make_unique<zAttributeStateManager>();
        cDynString theLabel, thePart, theDisplayed, thePiece;
        theRow->BuildQuery(theLabel, thePart, theDisplayed, thePiece, *theState);
        theStates.Append(std::move(theState));
    }
}

// Writes the dialog's contents into the results folder for Count and Find alike. Since Count can
// run several times before Find, the saved states are emptied first; otherwise they would pile up.
void zSearchDialogDir::BuildQuery()
{
    zQueryResultsFolder* theFolder = GetResults();
    if (!theFolder)
        return;
    theFolder->SetQueryScope(myQueryScope);
    theFolder->GetAttributeStates().DeleteAll();
    const zDomain* theDomain = GetSelectedDomain();
    bool isWithinSource = false;
    if (myRefine) {
        const zSimplezOIDList& thePending = theFolder->GetPendingFolders();
        // When searching within the earlier results, the folder keeps its base text and searched
        // folders, and the source's states go ahead of the new rows' states, so the saved rows
        // cover both searches.
        if (thePending.GetCount() == 1 && thePending[0] == mySourcezOID) {
            zItemLocker theSourceLocker(mySourcezOID);
            if (auto* theSource = theSourceLocker.GetPtrAs<zQueryResultsFolder>()) {
                theFolder->GetAttributeStates().CopyFrom(theSource->GetAttributeStates());
                isWithinSource = true;
            }
        }
    }
    if (!isWithinSource) {
        // A search over another domain stands alone: no earlier condition may narrow it, and the
        // folders chosen become the folders searched.
        theFolder->SetBaseString("");
        theFolder->CommitDomain();
    }
    std::string theDescription = (theDomain ? theDomain->GetName().Std() : std::string()) + ": ";
    std::string theQuery;
    bool isFirst = true;
    for (zTerm* theRow : myTermRows) {
        auto theState = std::make_unique<zAttributeStateManager>();
        cDynString theLabel, thePart, theDisplayed, thePiece;
        theRow->BuildQuery(theLabel, thePart, theDisplayed, thePiece, *theState);
        theFolder->GetAttributeStates().Append(std::move(theState));
        if (!isFirst && !thePart.IsEmpty())
            theDescription += ", ";
        // The domain Science with the rows Title and Keywords gives a title such as Science: Title
        // "whales", Keywords  "ice", while the rows' pieces P1 and P2 become the query P1 AND P2.
        theDescription += theLabel.Std() + "  \"" + theDisplayed.Std() + "\"";
        if (!theQuery.empty())
            theQuery += " AND ";
        theQuery += thePiece.Std();
        isFirst = false;
    }
    theFolder->SetQueryString(theQuery);
    theFolder->SetTitle(theDescription);
}

bool zSearchDialogDir::CheckDateFields()
{
    for (zTerm* theRow : myTermRows)
        for (uint16_t theId : {uint16_t(zTerm::kFirstDate), uint16_t(zTerm::kSecondDate)})
            if (auto* theField = dynamic_cast<cDateField*>(theRow->FindSubview(theId)))
                if (theField->IsVisible() && !theField->Validate())
                    return false;
    return true;
}

// Gives a limit between 1 and 65535, which is what the folder's 16-bit maximum can hold. The
// editor's field counts only while its box is checked and its text is usable; otherwise the
// preference applies, and the built-in default if that is out of range.
uint16_t zSearchDialogDir::GetLimit() const
{
    if (myEditorialMode)
        if (const cCheckBox* theBox = GetCheckBox(kLimitBox); theBox && theBox->IsChecked()) {
            // An empty field or 0 would ask for nothing: the service answers no items then.
            cDynString theText;
            GetControlText(kLimitField, theText);
            const std::string theDigits = theText.Std();
            // At most five digits keeps std::stoi from overflowing, and the range test below does
            // the rest: 65535 is accepted, 70000 falls through to the preference.
            if (!theDigits.empty() && theDigits.size() <= 5
                && theDigits.find_first_not_of("0123456789") == std::string::npos) {
                const int32_t theLimit = std::stoi(theDigits);
                if (theLimit >= 1 && theLimit <= 0xFFFF)
                    return uint16_t(theLimit);
            }
        }
    int32_t theLimit = ReadAppProfileInt(kPreferences, "SearchLimit", kDefaultSearchLimit);
    if (theLimit < 1 || theLimit > 0xFFFF)
        theLimit = kDefaultSearchLimit;
    return uint16_t(theLimit);
}

void zSearchDialogDir::OnSortBy()
{
    // The sort dialog is given both lockers, so the manager and the results folder must be held.
    if (!IsReady())
        return;
    zEditorSortOverride theDialog(this, myQueryManagerLocker, myResultsFolderLocker);
}

// The field and its caption follow the box; a missing box counts as unchecked.
void zSearchDialogDir::OnLimitChecked()
{
    const cCheckBox* theBox = GetCheckBox(kLimitBox);
    const int theState = theBox && theBox->IsChecked() ? 1 : 0;
    EnableCommand(kLimitField, theState);
    EnableCommand(kItemsText, theState);
}

void zSearchDialogDir::OnFind()
{
    BuildQuery();
    zQueryResultsFolder* theFolder = GetResults();
    if (!theFolder)
        return;
    // In editorial mode with SearchFull set, holding Ctrl opens the finished query text for
    // editing. Only end code 2 puts the edited text into the folder; any other end searches with
    // the text built from the rows.
    if (myEditorialMode && mySearchFull && IsKeyDown(VK_CONTROL)) {
        std::string theQuery = theFolder->GetQueryString().Std();
        zEditorParseOverride theParse(this, theQuery);
        if (theParse.GetEndCode() == 2)
            theFolder->SetQueryString(theQuery);
    }
    // A search that always asks again keeps the maximum that the constructor copied from its
    // source.
    if (!myAlwaysShowFind)
        theFolder->SetMaxRequested(GetLimit());
    // Listed first, as opening does (extent 3, depth 2, priority 6): the listing sends the query,
    // and the results come into the store also where no window can show the folder.
    zItemServices::Get().OpenOnDesktop(*theFolder, theFolder->Replicate(0x2FC0, 0, 6), 0, 0);
}

// Sends the query for its number of hits only, without opening the folder. The answer arrives
// later as the command kCountAnswered.
void zSearchDialogDir::OnCount()
{
    cWaitCursor theBusy;
    BuildQuery();
    if (zDateWidgetManager::GetGreetingFlag() && IsKeyDown(VK_CONTROL)) {
        SetTitle("Happy Birthday!");
        // Cleared at once, so the greeting shows a single time for each setting of the flag.
        zDateWidgetManager::SetGreetingFlag(0);
    }
    zQueryResultsFolder* theFolder = GetResults();
    zResponseWaiter* theWaiter = theFolder ? theFolder->SendQuery() : nullptr;
    if (!theWaiter)
        return;
    // Disabled until OnCountAnswered, so that a second count cannot start while one is under way.
    // With no waiter the method has already returned and the button stays usable.
    EnableCommand(kCountButton, 0);
    myIsCounting = true;
    theWaiter->AddBureaucratNotifyee(this, kCountAnswered, zWaiterNotifyee::kWhenDone);
}

void zSearchDialogDir::OnCountAnswered(zWaiter* theWaiter)
{
    myIsCounting = false;
    // The connection is tested again because it may have gone while the count was running.
    EnableCommand(kCountButton, IsConnected() ? 1 : 0);
    // No waiter, no answer and an answer of another type all end up as null and are reported
    // alike.
    auto* theAnswer = theWaiter ? dynamic_cast<zQueryResultSM*>(theWaiter->GetAnswer()) : nullptr;
    if (!theAnswer) {
        // The terms stay: the user may count again or search.
        cErrorMessage theNotice(kCountFailedNotice);
        return;
    }
    SetControlText(kStatusText, std::to_string(theAnswer->GetFoundCount()) + " Found.");
}

// Lets go of the results folder before the base class handles the cancel.
void zSearchDialogDir::OnCancel() { myResultsFolderLocker.Unlock(); }

void zSearchDialogDir::ClearStatus() { SetControlText(kStatusText, " "); }

int zSearchDialogDir::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    // Must come before the switch: the found count that OnCountAnswered writes would otherwise be
    // wiped at once. For other commands it removes a count that may no longer fit the terms.
    ClearStatus();
    switch (theCommand) {
    case kSelectionChanged:
        if (theArgument == GetDomainListBox())
            OnDomainSelected();
        return 1;
    case 3:
        OnCancel();
        return cDialogBox::HandleCommand(theCommand, theArgument, theWord);
    case kFindButton:
        // A bad date returns 1 without reaching the base class, so the dialog stays open for
        // correction. After a search the base class receives 2 instead of the button's own code,
        // to finish the dialog as accepted.
        if (!CheckDateFields())
            return 1;
        OnFind();
        return cDialogBox::HandleCommand(2, theArgument, theWord);
    case kCountButton:
        if (CheckDateFields())
            OnCount();
        return 1;
    case kAddTermButton:
        AddTerm();
        return 1;
    case kCountAnswered:
        OnCountAnswered(dynamic_cast<zWaiter*>(theArgument));
        return 1;
    case kDomainFolderArrived:
        OnDomainFolderArrived();
        return 1;
    case kSortByButton:
        OnSortBy();
        return 1;
    case kLimitBox:
        OnLimitChecked();
        return 1;
    default:
        return cDialogBox::HandleCommand(theCommand, theArgument, theWord);
    }
}

void zSearchDialogDir::UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord)
{
    cDialogBox::UpdateCommandState(theStatus, theWord);
    // After the base class, so that its decision cannot override this one.
    theStatus.Enable(kMoreSearchOptions);
}

void zFindDialogOpener::Open(const zOID& theFolder, const zOID& theParent, const zDomainList& theDomains,
                             int32_t theFirstDomain, bool theIsRefinement)
{
    // Stays null when the folder cannot be locked, which the dialog's constructor reads as the
    // default manager. The inner block releases this lock before the dialog takes its own.
    zOID theQueryManager;
    {
        zItemLocker theLocker(theFolder);
        if (auto* theResults = theLocker.GetPtrAs<zFolder>())
            theQueryManager = theResults->GetQueryManager();
    }
    // The constructor runs the dialog to its end, so there is nothing left to call on the object.
    zSearchDialogDir theDialog(cApplication::GetCurrent(), theQueryManager, theFolder, theParent, theDomains,
                               theFirstDomain, theIsRefinement);
}

// The result is true however the tool was closed.
bool zFindDialogOpener::OpenQueryManagerTool(const zOID& theQueryManager)
{
    zQueryManagerToolDlgDir theTool(cApplication::GetCurrent(), theQueryManager);
    return true;
}
