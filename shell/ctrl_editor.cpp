/*
 * Runs the editorial mode and the commands that go with it, such as new items, editing and the
 * super folder. A table ties free handler functions to target types; the controller enters it in
 * zCommandDict when made and takes it out when destroyed. A handler either answers a state query
 * or does the work. The mode is a flag in zEditInit, which the controller's methods switch and the
 * handlers read. Fetching the super folder spans two calls: OpenSuperFolder starts it, and
 * HandleCommand opens the folder when the waiter reports back.
 */
#include "shell/ctrl_editor.h"

#include "bookdesign/edit_init.h"
#include "bookdesign/tools_init.h"
#include "documents/oid_object.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "items/package.h"
#include "items/transferable.h"
#include "platform/core/dyn_string.h"
#include "platform/frame/error_message.h"
#include "platform/ui/doc_window.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/menu.h"
#include "protocol/replicate_parameters.h"
#include "protocol/replicate_waiter.h"
#include "protocol/waiter_notifyee.h"
#include "shell/command_dict.h"
#include "shell/edit_connect_dialog.h"
#include "shell/kes_app.h"
#include "shell/new_item_dialog.h"
#include "tasks/task_manager.h"
#include "browsers/browser_viewer.h"
#include "viewers/collection.h"
#include "viewers/inspect_notifyee.h"
#include "viewers/item_viewer.h"
#include "viewers/view.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The controller made last, not owned here. The handlers are free functions without an object, so
// OnSuperFolder reaches the controller through it.
zCtrlEditor* theInstance = nullptr;

constexpr uint16_t kFolderViewerType = 405, kItemViewerType = 407, kBrowserType = zVWBrowser::kViewerType;
constexpr uint16_t kQuery = 1;
constexpr uint16_t kSuperFolderFlags = 0x40, kSuperFolderPriority = 1, kSuperFolderWaiterPriority = 6;

zzKesApp* Application()
{
    return dynamic_cast<zzKesApp*>(cApplication::GetCurrent());
}

bool IsEditorialModeOn()
{
    return zEditInit::GetEditorialModeFlag() != 0;
}

// A state question writes the enable value; the command is carried out otherwise.
uint16_t Answer(uint16_t theQuery, uint16_t* theOut, bool theIsEnabled, uint16_t theStateAnswer = 0)
{
    // theStateAnswer is the handler's return value and separate from the enable value:
    // OnSystemTaskList returns 0 whatever the state, while OnResyncBrowser and EditCommand return
    // 1 when enabled and 0 when not.
    if (theQuery == kQuery && theOut)
        *theOut = theIsEnabled ? 1 : 0;
    return theStateAnswer;
}

// The item behind a selected-item target (a zOIDObject); null for any other target.
zOID SelectedItem(cObject* theTarget)
{
    auto* theItem = dynamic_cast<zOIDObject*>(theTarget);
    return theItem ? theItem->GetzOID() : kNullzOID;
}

// The top item viewer behind an item-viewer target; null for an embedded one or another target.
zVWItem* TopItemViewer(cObject* theTarget)
{
    auto* theViewer = dynamic_cast<zVWItem*>(theTarget);
    return theViewer && !theViewer->GetEnclosure() ? theViewer : nullptr;
}

uint16_t OnToggleEditorialMode(cObject*, cObject*, uint16_t, uint16_t theQuery, uint16_t* theOut)
{
    if (theQuery == kQuery)
        return Answer(theQuery, theOut, true);
    if (zzKesApp* theApplication = Application())
        zCtrlEditor::ToggleEditorialMode(*theApplication);
    // The inner levels see the switch too.
    return zCommandDict::kNoHandler;
}

// The switch has been made: the folder viewer's browsers show their folders as the new mode
// lets them.
uint16_t OnToggleInFolderViewer(cObject* theTarget, cObject*, uint16_t, uint16_t theQuery, uint16_t*)
{
    auto* theViewer = dynamic_cast<zVWCollection*>(theTarget);
    if (theQuery != kQuery && theViewer) {
        // The browsers are gathered first and resynced after the walk, so that a resync cannot
        // disturb the viewers while ForEachViewer is still going through them.
        std::vector<zVWBrowser*> theBrowsers;
        theViewer->ForEachViewer([&theBrowsers](zVWView& theSub) {
            if (auto* theBrowser = dynamic_cast<zVWBrowser*>(&theSub))
                theBrowsers.push_back(theBrowser);
            return 0;
        });
        for (zVWBrowser* theBrowser : theBrowsers)
            theBrowser->Resync();
    }
    return zCommandDict::kNoHandler;
}

uint16_t OnResyncBrowser(cObject* theTarget, cObject*, uint16_t, uint16_t theQuery, uint16_t* theOut)
{
    auto* theBrowser = dynamic_cast<zVWBrowser*>(theTarget);
    if (theQuery == kQuery) {
        const bool theIsEnabled = theBrowser && theBrowser->GetResyncCommandState() != 0;
        return Answer(theQuery, theOut, theIsEnabled, theIsEnabled ? 1 : 0);
    }
    if (theBrowser)
        theBrowser->DoResyncCommand();
    return 1;
}

uint16_t OnSystemTaskList(cObject*, cObject*, uint16_t, uint16_t theQuery, uint16_t* theOut)
{
    if (theQuery == kQuery)
        return Answer(theQuery, theOut, IsEditorialModeOn());
    zItemLocker theLocker(kSystemTaskManagerzOID);
    if (auto* theList = theLocker.GetPtrAs<zSMTaskManager>())
        theList->OpenWindow();
    return 0;
}

uint16_t OnSuperFolder(cObject*, cObject*, uint16_t, uint16_t theQuery, uint16_t* theOut)
{
    if (theQuery == kQuery)
        return Answer(theQuery, theOut, IsEditorialModeOn());
    if (zCtrlEditor* theController = zCtrlEditor::Get())
        theController->OpenSuperFolder();
    return 0;
}

bool AcceptsNewItems(const zOID& theFolder)
{
    zItemLocker theLocker(theFolder);
    auto* theItem = theLocker.GetPtrAs<zFolder>();
    return theItem && theItem->IsModifiableServiceFolder();
}

uint16_t OnNewItem(cObject* theTarget, cObject*, uint16_t, uint16_t theQuery, uint16_t* theOut)
{
    auto* theViewer = dynamic_cast<zVWView*>(theTarget);
    const zOID theFolder = theViewer ? theViewer->GetItemzOID() : kNullzOID;
    if (theQuery == kQuery)
        return Answer(theQuery, theOut, IsEditorialModeOn() && AcceptsNewItems(theFolder));
    // The query's answer is not kept, so the mode and the folder id are tested again when the
    // command runs.
    if (IsEditorialModeOn() && !theFolder.IsNull())
        zCtrlEditor::NewItem(theFolder);
    return 0;
}

// An editing command for the item of a target, which names it as a selected item (441) or as
// the top item viewer that shows it (407): its state from theCanEdit, or it carried out.
template <bool (*theCanEdit)(const zOID&), class Run>
uint16_t EditCommand(const zOID& theItem, uint16_t theQuery, uint16_t* theOut, Run theRun)
{
    // Each handler names its rule as the template argument and passes its work as theRun, which is
    // called only with a non-null item. The viewer handlers rely on this: ViewerItem gives a
    // non-null id only when TopItemViewer found a viewer, so theRun can dereference that viewer.
    const bool theIsEnabled = !theItem.IsNull() && theCanEdit(theItem);
    if (theQuery == kQuery)
        return Answer(theQuery, theOut, theIsEnabled, theIsEnabled ? 1 : 0);
    if (!theItem.IsNull())
        theRun();
    return 0;
}

zOID ViewerItem(cObject* theTarget)
{
    zVWItem* theViewer = TopItemViewer(theTarget);
    return theViewer ? theViewer->GetItemzOID() : kNullzOID;
}

uint16_t OnEditNowSelected(cObject* theTarget, cObject*, uint16_t, uint16_t theQuery, uint16_t* theOut)
{
    const zOID theItem = SelectedItem(theTarget);
    return EditCommand<&zCtrlEditor::CanEditNow>(theItem, theQuery, theOut, [&] {
        if (IsEditorialModeOn())
            zCtrlEditor::EditNow(theItem);
    });
}

// The item is shown again from its local copy, in the window that has it open.
uint16_t OnEditNowInViewer(cObject* theTarget, cObject*, uint16_t, uint16_t theQuery, uint16_t* theOut)
{
    const zOID theItem = ViewerItem(theTarget);
    return EditCommand<&zCtrlEditor::CanEditNow>(theItem, theQuery, theOut, [&] {
        if (IsEditorialModeOn())
            zCtrlEditor::EditInViewerNow(theItem, *TopItemViewer(theTarget));
    });
}

uint16_t OnEditUpdatedSelected(cObject* theTarget, cObject*, uint16_t, uint16_t theQuery, uint16_t* theOut)
{
    const zOID theItem = SelectedItem(theTarget);
    return EditCommand<&zCtrlEditor::CanEditUpdated>(theItem, theQuery, theOut, [&] { zCtrlEditor::EditUpdated(theItem); });
}

uint16_t OnEditUpdatedInViewer(cObject* theTarget, cObject*, uint16_t, uint16_t theQuery, uint16_t* theOut)
{
    const zOID theItem = ViewerItem(theTarget);
    return EditCommand<&zCtrlEditor::CanEditUpdated>(theItem, theQuery, theOut, [&] {
        // The viewer's own design numbers go along, the first as theValue and the second as
        // theDesign. OnEditUpdatedSelected has no viewer to take them from and passes neither.
        zVWItem* theViewer = TopItemViewer(theTarget);
        zCtrlEditor::EditUpdated(theItem, uint32_t(theViewer->GetBookDesignID().GetNumber()),
                                 theViewer->GetSecondDesignID().GetNumber());
    });
}

// One row of the table below, handed field by field to zCommandDict::RegisterFunction. Command and
// target type together are the key that Unregister needs, so no two rows may share both.
struct Registration {
    uint16_t myCommand;
    zCommandHandlerValue::FunctionHandler myHandler;
    uint16_t myTargetType;
    uint16_t myRouteFlag;
    uint16_t myUnhandledFlag;
};

// A command may have several rows, one for each target type: kEditNow goes to OnEditNowSelected
// for a selected item and to OnEditNowInViewer for an item viewer. Registering and unregistering
// both walk this table, so a new handler needs only a row here.
const Registration kRegistrations[] = {
    {zCtrlEditor::kToggleEditorialMode, &OnToggleEditorialMode, zCommandDict::Application, 1, 0},
    {zCtrlEditor::kToggleEditorialMode, &OnToggleInFolderViewer, kFolderViewerType, 1, 0},
    {zCtrlEditor::kSystemTaskList, &OnSystemTaskList, zCommandDict::Application, 1, 0},
    {zCtrlEditor::kSuperFolder, &OnSuperFolder, zCommandDict::Application, 1, 0},
    {zCtrlEditor::kNewItem, &OnNewItem, kFolderViewerType, 1, 1},
    {zCtrlEditor::kEditNow, &OnEditNowSelected, zCommandDict::ItemTarget, 0, 1},
    {zCtrlEditor::kEditNow, &OnEditNowInViewer, kItemViewerType, 0, 1},
    {zCtrlEditor::kEditUpdated, &OnEditUpdatedSelected, zCommandDict::ItemTarget, 0, 1},
    {zCtrlEditor::kEditUpdated, &OnEditUpdatedInViewer, kItemViewerType, 0, 1},
    {zVWBrowser::kCmdResync, &OnResyncBrowser, kBrowserType, 1, 1},
};

// Editing from the local copy: a modifiable item that is the program's own or already changed
// here; discussion folders and packages are never edited so.
bool MayEditFromLocalCopy(const zItem& theItem)
{
    constexpr uint16_t kDiscussionFolderClass = 69;
    if (theItem.GetClassID() == kDiscussionFolderClass || dynamic_cast<const zPackage*>(&theItem))
        return false;
    // Both parts must hold. A modifiable item that is not local passes with state 0x03, since 0x03
    // & 0x01 is 1, but not with state 0x02. A local item needs just the flag.
    return theItem.HasFlag(zItem::kModifiable)
        && (theItem.GetzOID().GetKind() == zOID::kLocalKind || (theItem.GetState() & 0x01) != 0);
}

bool MayEdit(const zOID& theItem, bool theIsUpdatedCopy)
{
    // The tests that need no item come first, so nothing is loaded when the mode is off or several
    // items are selected. A count of 0 passes, since an item viewer can be the target without a
    // selection.
    if (!IsEditorialModeOn() || theItem.IsNull() || CountSelection(nullptr) >= 2)
        return false;
    zItemLocker theLocker(theItem);
    auto* theFound = theLocker.GetPtrAs<zItem>();
    if (!theFound)
        return false;
    if (theIsUpdatedCopy)
        return theFound->HasFlag(zItem::kModifiable);
    return MayEditFromLocalCopy(*theFound);
}

}   // namespace

zCtrlEditor::zCtrlEditor(cApplication* theApplication) : cBureaucrat(theApplication)
{
    theInstance = this;
    // Every controller registers: the dictionary of an earlier application in the same process is
    // gone, and a key that is there already keeps its handler.
    RegisterCommands();
}

zCtrlEditor::~zCtrlEditor()
{
    UnregisterCommands();
    // A controller made later may have taken theInstance over; then the pointer is not this one's
    // to clear.
    if (theInstance == this)
        theInstance = nullptr;
}

std::unique_ptr<cBureaucrat> zCtrlEditor::Make(cApplication* theApplication)
{
    return std::make_unique<zCtrlEditor>(theApplication);
}

zCtrlEditor* zCtrlEditor::Get()
{
    return theInstance;
}

void zCtrlEditor::RegisterCommands()
{
    for (const Registration& r : kRegistrations)
        zCommandDict::RegisterFunction(r.myCommand, r.myHandler, r.myTargetType, r.myRouteFlag, r.myUnhandledFlag);
}

void zCtrlEditor::UnregisterCommands()
{
    for (const Registration& r : kRegistrations)
        zCommandDict::Unregister(r.myCommand, r.myTargetType);
}

int zCtrlEditor::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    if (theCommand != kSuperFolderArrived)
        return 0;
    (void)theWord;
    zzKesApp* theApplication = Application();
    if (auto* theWaiter = dynamic_cast<zReplicateWaiter*>(theArgument); theWaiter && theApplication) {
        // The application's own answer to the fetch: filed on the Desktop, or the failure told.
        const bool theHasArrived = kSuperFolderzOID.IsInStore();
        // theHasArrived is read before this call, so it shows what the fetch left in the store.
        // Without the folder the method stops here: going on to OpenSuperFolder while connected
        // would start another fetch, and one that keeps failing would repeat without end.
        theApplication->OnServiceHomeArrived(*theWaiter);
        if (!theHasArrived)
            return 1;
    }
    OpenSuperFolder();
    return 1;
}

void zCtrlEditor::OpenSuperFolder()
{
    // A stored folder opens whether or not there is a connection; one not stored is fetched when
    // connected, and otherwise the user gets a notice. After a successful fetch HandleCommand
    // calls this method again, which then takes this first branch.
    if (kSuperFolderzOID.IsInStore()) {
        zItemLocker theLocker(kSuperFolderzOID);
        if (auto* theFolder = theLocker.GetPtrAs<zItem>())
            theFolder->Open(-1, -1, 0, 1);
        return;
    }
    if (IsConnected()) {
        uint16_t theStatus = 0;
        zWaiter* theWaiter = zReplicateWaiter::ReplicateWithParameters(
            kSuperFolderzOID, zReplicateParameters(kSuperFolderFlags, kSuperFolderPriority), kSuperFolderWaiterPriority,
            theStatus);
        // The waiter reports back to this controller with kSuperFolderArrived once it is done.
        // With no waiter no report will come, so the failure is told at once from theStatus.
        if (theWaiter)
            theWaiter->AddBureaucratNotifyee(this, kSuperFolderArrived, zWaiterNotifyee::kWhenDone);
        else if (zzKesApp* theApplication = Application())
            theApplication->ReportServiceHomeFailure(theStatus);
        return;
    }
    cErrorMessage theNotice(kSuperFolderNotStored);
}

void zCtrlEditor::SetModeText(zzKesApp& theApplication, uint16_t theTextIndex)
{
    cMDIFrame* theFrame = theApplication.GetMDIFrame();
    cMenu* theBar = theFrame ? theFrame->GetMenuBar() : nullptr;
    if (cMenu* theMenu = theBar ? theBar->FindItemMenu(kToggleEditorialMode) : nullptr)
        theMenu->SetItemText(kToggleEditorialMode, cDynString::FromResource(kTexts, theTextIndex).View());
}

bool zCtrlEditor::AskWindowsToLeave(zzKesApp& theApplication)
{
    cMDIFrame* theFrame = theApplication.GetMDIFrame();
    if (!theFrame)
        return true;
    // A window that closes itself changes the list: the walk goes on with the windows not yet
    // asked, in the list as it is then. A closed window goes only after this message, so the
    // windows asked are all still there while the walk runs.
    std::vector<cView*> theAsked;
    // Example: the windows are A, B and C, and B closes when asked. The list is read again from
    // its start, A and B are skipped as asked, and C is next. The loop ends when a pass finds no
    // window left to ask.
    for (;;) {
        cView* theNext = nullptr;
        for (cView* theWindow : theFrame->GetDesktopWindows()) {
            cDocWindow* theDoc = theWindow->GetDocWindow();
            if ((theDoc && theDoc->IsDeleting()) || std::find(theAsked.begin(), theAsked.end(), theWindow) != theAsked.end())
                continue;
            theNext = theWindow;
            break;
        }
        if (!theNext)
            return true;
        theAsked.push_back(theNext);
        // The window writes its answer into theResult. A status of 2 refuses and ends the walk, so
        // later windows are not asked and the caller leaves the mode on.
        zCloseCriteriaResult theResult;
        theNext->HandleCommand(kEditorialModeLeft, &theResult, 1);
        if (theResult.myStatus == 2)
            return false;
    }
}

int zCtrlEditor::ToggleEditorialMode(zzKesApp& theApplication)
{
    if (IsEditorialModeOn()) {
        // The windows are asked before anything is changed, so a refusal leaves the menu text,
        // title, menus and flag to stand. The flag is cleared last, so the mode still counts as on
        // while the windows answer and the menus are removed.
        if (!AskWindowsToLeave(theApplication))
            return 1;
        SetModeText(theApplication, kEditorialModeText);
        if (cView* theMain = theApplication.GetMainWindow()) {
            const std::string theSuffix(cDynString::FromResource(kTexts, kTitleSuffixText).View());
            std::string theTitle(theMain->GetTitle().View());
            // The suffix is cut only from a title that ends with it. With a title of 12 characters
            // and a suffix of 4, the part from position 8 is compared and the first 8 are kept.
            // The size test comes first because the unsigned subtraction would wrap around for a
            // title shorter than the suffix.
            if (!theSuffix.empty() && theTitle.size() >= theSuffix.size()
                && theTitle.compare(theTitle.size() - theSuffix.size(), theSuffix.size(), theSuffix) == 0)
                theMain->SetTitle(theTitle.substr(0, theTitle.size() - theSuffix.size()));
        }
        using MenuEntry = void (*)();
        if (auto theRemove = theApplication.GetToolsInit()->GetEditInit()->GetOperation<MenuEntry>("zEditMgr::RemoveAllMenus"))
            theRemove();
        zEditInit::SetEditorialModeFlag(0);
        return 1;
    }
    if (IsConnected()) {
        EnterEditorialMode(theApplication);
        return 1;
    }
    // Without a connection the user decides in the dialog. Working off line or a connection made
    // there enters the mode; any other end leaves it off. The answer is 1 either way, so it does
    // not tell whether the mode changed.
    const int theEnd = zEditConnectDlgDir::Run(&theApplication);
    if (theEnd == zEditConnectDlgDir::kWorkOffLine || theEnd == zEditConnectDlgDir::kConnected)
        EnterEditorialMode(theApplication);
    return 1;
}

void zCtrlEditor::EnterEditorialMode(zzKesApp& theApplication)
{
    SetModeText(theApplication, kEndEditorialModeText);
    if (cView* theMain = theApplication.GetMainWindow()) {
        // The suffix goes at the end, where ToggleEditorialMode looks for it when the mode ends.
        // An empty title stays empty.
        const cDynString theTitle = theMain->GetTitle();
        if (!theTitle.View().empty())
            theMain->SetTitle(std::string(theTitle.View()) + std::string(cDynString::FromResource(kTexts, kTitleSuffixText).View()));
    }
    using MenuEntry = void (*)();
    if (auto theAdd = theApplication.GetToolsInit()->GetEditInit()->GetOperation<MenuEntry>("zEditMgr::AddAllMenus"))
        theAdd();
    // Set last, so IsEditorialModeOn still answers false while the menus are being added.
    zEditInit::SetEditorialModeFlag(1);
}

int zCtrlEditor::NewItem(const zOID& theFolder)
{
    if (zzKesApp* theApplication = Application())
        RunNewItemDialog(*theApplication, theFolder);
    return 1;
}

bool zCtrlEditor::CanEditNow(const zOID& theItem)
{
    return MayEdit(theItem, false);
}

bool zCtrlEditor::CanEditUpdated(const zOID& theItem)
{
    return MayEdit(theItem, true);
}

int zCtrlEditor::EditNow(const zOID& theItem)
{
    if (theItem.IsNull())
        return 0;
    // The open reports its own problems.
    try {
        // The locker holds the item while it opens. A cError becomes the answer 0 and does not
        // reach the command dispatch; other exceptions pass through.
        zItemLocker theLocker(theItem);
        if (auto* theFound = theLocker.GetPtrAs<zItem>())
            theFound->Open(-1, -1, 0, kOpenAtOnce);
        return 1;
    } catch (const cError&) {
        return 0;
    }
}

int zCtrlEditor::EditInViewerNow(const zOID& theItem, zVWItem& theViewer)
{
    if (theViewer.GetEnclosure())
        return 0;
    // The open reports its own problems; the viewer may be gone afterwards.
    try {
        theViewer.OpenItem(0, kOpenAtOnce, theItem);
        return 1;
    } catch (const cError&) {
        return 0;
    }
}

int zCtrlEditor::EditUpdated(const zOID& theItem, uint32_t theValue, int32_t theDesign)
{
    zzKesApp* theApplication = Application();
    if (theItem.IsNull() || !theApplication)
        return 0;
    try {
        // The arguments describe the viewer to be made: its enclosure is the frame's client, or
        // null when there is no frame, and the application is its supervisor.
        zInspectArguments theArguments;
        theArguments.myEnclosure = theApplication->GetMDIFrame() ? theApplication->GetMDIFrame()->GetClient() : nullptr;
        theArguments.mySupervisor = theApplication;
        // The criteria is never 0: a theValue of 0 becomes 1, while 7 stays 7.
        theArguments.myCriteria = theValue ? theValue : 1;
        theArguments.myDesign = zBookDesignID(theDesign);
        theArguments.myOption = kOpenAtOnce;
        zInspectNotifyee::Create(0, theItem, theArguments)->Start();
        return 1;
    } catch (const cError&) {
        return 0;
    }
}
