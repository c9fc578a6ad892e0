/*
 * Answers the Open and Keep Updated commands for whatever items are selected. Each handler serves
 * two calls: with theQuery 1 it reports through theOut whether the command is available, otherwise
 * it carries it out. Open passes from the surcharge question at the application to the browser or
 * link that opens items. The updating commands put candidate command ids before the selected
 * items, which strike out what does not fit, and read availability and check mark from those left.
 * Switching the branches goes by the check mark that the last state query left in the menu bar.
 */
#include "shell/ctrl_app_desktop.h"

#include "items/cmd_id.h"
#include "items/holder.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "items/simple_oid_list.h"
#include "platform/core/dyn_string.h"
#include "platform/core/object_list.h"
#include "platform/frame/app_holders.h"
#include "platform/ui/menu.h"
#include "shell/command_dict.h"
#include "shell/kes_app.h"
#include "shell/mdi_app_desktop.h"
#include "shell/surcharge.h"
#include "viewers/link_viewer.h"
#include "viewers/oid_collection.h"
#include "viewers/view.h"

#include <memory>
#include <vector>

namespace {

// The class of the discussions, whose second level keeps the branches updated.
constexpr uint16_t kDiscussionFolderClass = 69;
constexpr uint16_t kApplicationFirst = zCommandDict::ApplicationFirst;

// Open has a row for each of three target types: the application's handler asks about surcharges,
// and the browser and link handlers do the opening. The updating commands have only an application
// row, as their handlers collect the selection themselves.
const zControllerCommand kRegistrations[] = {
    {zCtrlAppDesktop::kOpen, zCommandDict::Application, kApplicationFirst, zCtrlAppDesktop::OnOpen},
    {zCtrlAppDesktop::kOpen, zCtrlAppDesktop::kBrowserType, kApplicationFirst, zCtrlAppDesktop::OnOpenSelection},
    {zCtrlAppDesktop::kOpen, zCtrlAppDesktop::kLinkType, kApplicationFirst, zCtrlAppDesktop::OnOpenLink},
    {zCtrlAppDesktop::kKeepUpdated, zCommandDict::Application, kApplicationFirst, zCtrlAppDesktop::OnKeepUpdated},
    {zCtrlAppDesktop::kKeepBranchesUpdated, zCommandDict::Application, kApplicationFirst,
     zCtrlAppDesktop::OnKeepBranchesUpdated},
};

cMenu* MenuBar()
{
    auto* theApp = dynamic_cast<zzKesApp*>(GetApplication());
    zMDIAppDesktop* theDesktop = theApp ? theApp->GetDesktop() : nullptr;
    return theDesktop ? theDesktop->GetMenuBar() : nullptr;
}

// Entries that are not zOIDObjects are skipped, so the list can be shorter than the selection:
// three entries with one of another kind give two ids.
zSimplezOIDList ToList(const zOIDCollection& theSelection)
{
    zSimplezOIDList theIDs(uint16_t(theSelection.GetCount()));
    for (int32_t i = 0; i < theSelection.GetCount(); ++i)
        if (const auto* theID = dynamic_cast<const zOIDObject*>(theSelection.GetAt(i)))
            theIDs.Append(theID->GetzOID());
    return theIDs;
}

// The candidates (theBase, theActual) that every selected item keeps.
void FilterBySelection(cObjectList& theCandidates, const zOIDCollection& theSelection)
{
    for (int32_t i = 0; i < theSelection.GetCount(); ++i) {
        const auto* theID = dynamic_cast<const zOIDObject*>(theSelection.GetAt(i));
        if (!theID)
            continue;
        zItemLocker theLocker(theID->GetzOID());
        if (auto* theItem = theLocker.GetPtrAs<zItem>())
            theItem->FilterCommands(theCandidates);
    }
}

// Each candidate is made with new; the caller passes the list to DeleteCandidates once it has read
// the survivors.
void AddCandidates(cObjectList& theList, uint16_t theBase, std::initializer_list<uint16_t> theActuals)
{
    for (uint16_t theActual : theActuals)
        theList.Add(new zCmdId(theBase, theActual));
}

// Answers the ids of the selection's candidates that survived with base theBase, in list order.
std::vector<uint16_t> Survivors(const cObjectList& theList, uint16_t theBase)
{
    std::vector<uint16_t> theActuals;
    for (int32_t i = 0; i < theList.GetCount(); ++i)
        if (const auto* theCandidate = dynamic_cast<const zCmdId*>(theList.GetAt(i)); theCandidate && theCandidate->GetBase() == theBase)
            theActuals.push_back(theCandidate->GetActual());
    return theActuals;
}

void DeleteCandidates(cObjectList& theList)
{
    while (theList.GetCount() > 0)
        delete theList.RemoveAt(theList.GetCount() - 1);
}

}   // namespace

zCtrlAppDesktop::zCtrlAppDesktop(cBureaucrat* theApplication)
    : zCommandController(theApplication, kRegistrations)
{
}

uint16_t zCtrlAppDesktop::OnOpen(cObject*, cObject*, uint16_t, uint16_t theQuery, uint16_t* theOut)
{
    if (theQuery == 1) {
        *theOut = 1;
        return 0;
    }
    // A declined question answers 0, which keeps the command from the browser and link handlers
    // that would open the items.
    zOIDCollection theSelection;
    CollectSelection(nullptr, theSelection);
    zCheckSurcharge theCheck(theSelection, GetApplication(), 1);
    // Confirmed, the command goes on to the viewers, which open the items.
    return theCheck.Confirm(2) ? zCommandDict::kNoHandler : 0;
}

uint16_t zCtrlAppDesktop::OnOpenSelection(cObject* theTarget, cObject*, uint16_t, uint16_t theQuery, uint16_t* theOut)
{
    if (theQuery == 1) {
        *theOut = 1;
        return zCommandDict::kNoHandler;
    }
    auto* theBrowser = dynamic_cast<zVWView*>(theTarget);
    if (!theBrowser)
        return zCommandDict::kNoHandler;
    zOIDCollection theSelection;
    CollectSelection(theBrowser, theSelection);
    // The ids are copied before the first item opens, so the loop does not depend on the browser's
    // selection staying the same meanwhile.
    const zSimplezOIDList theIDs = ToList(theSelection);
    for (const zOID& theID : theIDs.GetIDs()) {
        // One item that cannot open leaves the others to open.
        try {
            zItemLocker theLocker(theID);
            if (auto* theItem = theLocker.GetPtrAs<zItem>())
                theItem->OpenFromViewer(theBrowser->GetNavigator());
        } catch (...) {
        }
    }
    return zCommandDict::kNoHandler;
}

uint16_t zCtrlAppDesktop::OnOpenLink(cObject* theTarget, cObject*, uint16_t, uint16_t theQuery, uint16_t* theOut)
{
    if (theQuery == 1) {
        *theOut = 1;
        return zCommandDict::kNoHandler;
    }
    if (auto* theLink = dynamic_cast<zVWLink*>(theTarget))
        theLink->OpenTarget();
    return zCommandDict::kNoHandler;
}

uint16_t zCtrlAppDesktop::OnKeepUpdated(cObject*, cObject*, uint16_t, uint16_t theQuery, uint16_t* theOut)
{
    zOIDCollection theSelection;
    bool isChecked = false;
    if (theQuery == 1) {
        *theOut = 0;
        if (!CollectSelection(nullptr, theSelection))
            return 0;
        // AppliesToAll also sets isChecked, so it must run before the check mark is written. With
        // nothing selected the query has already ended and the mark is left alone.
        if (AppliesToAll(theSelection, isChecked))
            *theOut = 1;
        if (cMenu* theBar = MenuBar())
            theBar->CheckItem(kKeepUpdated, isChecked ? 1 : 0);
        return 0;
    }
    // An accelerator or a posted command must not keep what the menu would not offer (a system
    // or local item).
    if (!CollectSelection(nullptr, theSelection) || !AppliesToAll(theSelection, isChecked))
        return 0;
    ToggleKeepUpdated(ToList(theSelection));
    return 0;
}

bool zCtrlAppDesktop::AppliesToAll(const zOIDCollection& theSelection, bool& theIsKept)
{
    // Both ids start as candidates. If 8502 is left, theIsKept is true; if only 8501 is left, the
    // command applies with theIsKept false; if neither is left, it does not apply. An empty
    // selection would strike out nothing and answer true, so the callers first make sure that
    // something is selected.
    cObjectList theCandidates;
    AddCandidates(theCandidates, kKeepUpdated, {8501, 8502});
    FilterBySelection(theCandidates, theSelection);
    const std::vector<uint16_t> theLeft = Survivors(theCandidates, kKeepUpdated);
    DeleteCandidates(theCandidates);
    theIsKept = std::find(theLeft.begin(), theLeft.end(), 8502) != theLeft.end();
    return !theLeft.empty();
}

int zCtrlAppDesktop::ToggleKeepUpdated(const zSimplezOIDList& theIDs)
{
    if (theIDs.GetCount() == 0)
        return 0;
    // Example: of three items A and B are kept and C is not, so theNotKept holds only C; the
    // command starts keeping C and leaves A and B untouched. Used again, it finds theNotKept empty
    // and stops all three.
    zSimplezOIDList theNotKept(theIDs.GetCount());
    for (const zOID& theID : theIDs.GetIDs()) {
        zItemLocker theLocker(theID);
        if (auto* theItem = theLocker.GetPtrAs<zItem>(); theItem && !theItem->IsExplicitProtection())
            theNotKept.Append(theID);
    }
    // Any item not kept yet starts being kept; only when all are kept does the command stop it.
    return theNotKept.GetCount() != 0 ? StartKeepingUpdated(theNotKept) : StopKeepingUpdated(theIDs);
}

int zCtrlAppDesktop::StartKeepingUpdated(const zSimplezOIDList& theIDs)
{
    // The first item that loads chooses the preference for the whole list: a discussion folder
    // (class 69) picks UpdateBranches, another class UpdateLinks. If no item loads, theKey stays
    // null and nothing is changed.
    const char* theKey = nullptr;
    for (const zOID& theID : theIDs.GetIDs()) {
        zItemLocker theLocker(theID);
        if (auto* theItem = theLocker.GetPtrAs<zItem>()) {
            theKey = theItem->GetClassID() == kDiscussionFolderClass ? "UpdateBranches" : "UpdateLinks";
            break;
        }
    }
    if (!theKey)
        return 1;
    const bool isLevelB = ReadAppProfileInt("Preferences", theKey, 0) != 0;
    for (const zOID& theID : theIDs.GetIDs()) {
        zItemLocker theLocker(theID);
        if (auto* theItem = theLocker.GetPtrAs<zItem>())
            theItem->SetExplicitProtection(true, isLevelB);
    }
    return 1;
}

int zCtrlAppDesktop::StopKeepingUpdated(const zSimplezOIDList& theIDs)
{
    for (const zOID& theID : theIDs.GetIDs()) {
        zItemLocker theLocker(theID);
        if (auto* theItem = theLocker.GetPtrAs<zItem>(); theItem && theItem->IsExplicitProtection())
            theItem->SetExplicitProtection(false, false);
    }
    return 1;
}

uint16_t zCtrlAppDesktop::OnKeepBranchesUpdated(cObject*, cObject*, uint16_t, uint16_t theQuery, uint16_t* theOut)
{
    zOIDCollection theSelection;
    if (theQuery == 1) {
        *theOut = 0;
        if (!CollectSelection(nullptr, theSelection))
            return 0;
        cObjectList theCandidates;
        // The order matters because the last survivor decides. 8532 and 8534 show a check mark,
        // 8532 and 8533 the contents text. With 8532 and 8533 both left, the last is 8533: no
        // check mark, contents text. With none left theLast is 0: disabled, unchecked, branches
        // text.
        AddCandidates(theCandidates, kKeepBranchesUpdated, {8532, 8534, 8533, 8535});
        FilterBySelection(theCandidates, theSelection);
        const std::vector<uint16_t> theLeft = Survivors(theCandidates, kKeepBranchesUpdated);
        const uint16_t theLast = theLeft.empty() ? 0 : theLeft.back();
        if (!theLeft.empty())
            *theOut = 1;
        if (cMenu* theBar = MenuBar()) {
            theBar->CheckItem(kKeepBranchesUpdated, theLast == 8532 || theLast == 8534 ? 1 : 0);
            const uint16_t theText = theLast == 8532 || theLast == 8533 ? kKeepContentsText : kKeepBranchesText;
            theBar->SetItemText(kKeepBranchesUpdated, cDynString::FromResource(kMenuTexts, theText).View());
        }
        DeleteCandidates(theCandidates);
        return 0;
    }
    if (!CollectSelection(nullptr, theSelection))
        return 0;
    SwitchLevelB(ToList(theSelection));
    return 0;
}

int zCtrlAppDesktop::SwitchLevelB(const zSimplezOIDList& theIDs)
{
    if (theIDs.GetCount() == 0)
        return 0;
    // The opposite of what the last state query showed.
    const cMenu* theBar = MenuBar();
    // A checked item gives false and an unchecked one true. Without a menu bar the result is true,
    // so the second level is then switched on.
    const bool isLevelB = !(theBar && theBar->IsItemChecked(kKeepBranchesUpdated));
    for (const zOID& theID : theIDs.GetIDs()) {
        zItemLocker theLocker(theID);
        auto* theItem = theLocker.GetPtrAs<zItem>();
        if (!theItem)
            continue;
        if (!theItem->IsExplicitProtection())
            return 0;
        // The level is changed by taking the protection off and setting it again, with the item
        // marked busy across both calls. The mark is cleared only when this call made it, so one
        // set elsewhere stays.
        const bool isMadeBusy = theItem->SetBusy();
        theItem->SetExplicitProtection(false, false);
        theItem->SetExplicitProtection(true, isLevelB);
        if (isMadeBusy)
            theItem->ClearBusy();
    }
    return 1;
}
