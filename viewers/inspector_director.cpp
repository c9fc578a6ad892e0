/*
 * Keeps one open item's document window working between the application and the item's viewers.
 * Commands arrive at HandleCommand, which offers them to the focused viewer and otherwise passes
 * them to HandleOwnCommand, where saving, closing, printing and tab changes start. A close runs
 * through CloseWindow, which asks about changes, saves or reverts the item, destroys the viewer
 * and then calls the close callbacks. The viewer list holds plain pointers to viewers that belong
 * to their windows, so a viewer has to leave the list before it is destroyed. The closing and
 * printing flags at file scope are shared by the directors of the whole process.
 */
#include "viewers/inspector_director.h"

#include "bookdesign/consistency.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "items/registrar.h"
#include "platform/ui/application.h"
#include "platform/ui/command_status.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/panorama.h"
#include "platform/ui/print_job.h"
#include "shell/command_dict.h"
#include "viewers/collection.h"
#include "viewers/item_notifyee.h"
#include "viewers/item_viewer.h"
#include "viewers/post_viewer_command.h"
#include "viewers/viewer_window.h"

#include <algorithm>

namespace {

constexpr const char* kSource = "inspdir.cpp";

constexpr uint16_t kCmdUndo = 512;
constexpr uint16_t kCmdClose = 258, kCmdSave = 259, kCmdPrint = 263, kCmdSaveDraft = 8520,
                   kCmdConnected = 9027, kCmdDisconnected = 9028;

// CloseAll runs once at a time: a close that closes all again does nothing.
bool theIsClosingAll = false;
// Set while a print builds or activates the viewer it prints.
bool theIsPrinting = false;

// Commands listed here are answered with a report before HandleOwnCommand reaches its switch, so
// they don't fall through to cDocWindow. A focused viewer that enables one of them itself still
// gets it first.
bool IsUnsupported(uint16_t theCommand)
{
    switch (theCommand) {
    case 260:
    case 261:
    case 512:    // "&Undo"
    case 8477:   // "SEND"
    case 8627:
        return true;
    default:
        return false;
    }
}

// The item's local changes go: marked busy meanwhile, as every revert of an open item is.
void DiscardChanges(const zOID& theItem)
{
    zItemLocker locker(theItem);
    auto* item = locker.GetPtrAs<zItem>();
    if (!item)
        return;
    // The answer is kept because the busy mark is cleared below only if this call set it; a mark
    // that was there before stays.
    const bool setBusy = item->SetBusy();
    item->Revert(false);
    // The revert may have put a fresh copy in the item's place.
    zItemLocker fresh(theItem);
    // The old item pointer must not be used after Revert, so the mark is cleared on whatever the
    // second lock finds, and nothing happens if that is no zItem.
    if (auto* after = fresh.GetPtrAs<zItem>(); after && setBusy)
        after->ClearBusy();
}

// Searches depth first, beginning with theView itself, and returns the first panorama met; a null
// view or a tree without one gives null.
cPanorama* FindPanorama(cView* theView)
{
    if (!theView)
        return nullptr;
    if (auto* panorama = dynamic_cast<cPanorama*>(theView))
        return panorama;
    for (cView* child : theView->GetChildren())
        if (cPanorama* found = FindPanorama(child))
            return found;
    return nullptr;
}

}   // namespace

// Registers nothing yet: AddViewer does that with the first viewer, so until then no registration
// ties the director to changes of the item.
zInspectorDirector::zInspectorDirector(const zOID& theItem, cApplication* theApplication)
    : cDocWindow(theApplication, 1, 0), myItem(theItem)
{
}

zInspectorDirector::~zInspectorDirector()
{
    // The viewers go first, while the director is whole: their destructors ask it about saving.
    for (cView* window : GetWindows())
        if (auto* viewerWindow = dynamic_cast<zViewerWindow*>(window))
            viewerWindow->DestroyViewer();
    // Drops plain pointers and deletes no viewer; the windows destroyed theirs in the loop above.
    myViewers.clear();
    // An open of the item that still waits has no window to show it in any more (a window that
    // waited had no viewer and left the director as it closed).
    zItemNotifyee::ForgetItem(myItem);
    // Looked up by director rather than taken from myItem, because AddViewer registers under the
    // id its viewer reports.
    const zOID registered = zRegistrar::FindzOIDOf(this, zRegistrar::Registry::Windows);
    if (!registered.IsNull())
        zRegistrar::Unregister(registered, this);
    // Callbacks still waiting here are dropped without being called; CloseWindow is what calls
    // them.
    myCloseCallbacks.clear();
    zPostViewerCommand::ForgetViewer(this);
}

zInspectorDirector* zInspectorDirector::FindForItem(const zOID& theItem)
{
    cApplication* application = cApplication::GetCurrent();
    if (!application)
        return nullptr;
    for (cDocWindow* document : application->GetDocWindows()) {
        auto* director = dynamic_cast<zInspectorDirector*>(document);
        // A director already marked for deletion is skipped, so that a new open of the item isn't
        // sent to a window on its way out.
        if (!director || director->IsDeleting())
            continue;
        // The comparison works on copies, so a translation of temporary ids during it can't alter
        // the caller's id or the director's own.
        zOID wanted = theItem;
        zOID own = director->myItem;
        if (own.IsSameObject(wanted))
            return director;
    }
    return nullptr;
}

bool zInspectorDirector::IsPrinting()
{
    return theIsPrinting;
}

// A plain flag, not a counter: with nested use, the inner SetPrinting(false) ends the printing
// state for the outer one too.
void zInspectorDirector::SetPrinting(bool theFlag)
{
    theIsPrinting = theFlag;
}

zVWView* zInspectorDirector::GetViewer(int16_t theWindowId) const
{
    BD_CHECK((theWindowId >= 0) && (theWindowId < INSPDIR_MAXWINDOWCOUNT), kSource);
    // The list can be empty even for the one permitted id 0, so the range is tested against its
    // size as well; null then means that no viewer was added.
    if (theWindowId < 0 || size_t(theWindowId) >= myViewers.size())
        return nullptr;
    return myViewers[size_t(theWindowId)];
}

// Counts positions in the window list, not in myViewers, and asks the windows themselves which
// viewer they hold. A null viewer gives -1.
int16_t zInspectorDirector::GetViewerId(const zVWView* theViewer) const
{
    BD_CHECK(!IsBadPointer(theViewer), kSource);
    const std::vector<cView*> windows = GetWindows();
    for (size_t i = 0; i < windows.size(); ++i)
        if (theViewer && zViewerWindow::GetViewerFor(windows[i], this) == theViewer)
            return int16_t(i);
    return -1;
}

int16_t zInspectorDirector::AddViewer(zVWView* theViewer)
{
    const auto id = int16_t(myViewers.size());
    myViewers.push_back(theViewer);
    // Registration happens once, with the first viewer that isn't null; later calls find it and
    // skip it. A null viewer still takes a place in the list and an id.
    if (theViewer && zRegistrar::FindzOIDOf(this, zRegistrar::Registry::Windows).IsNull())
        zRegistrar::RegisterWindow(theViewer->GetItemzOID(), this, kCmdItemChanged);
    return id;
}

int16_t zInspectorDirector::SetViewer(int16_t theWindowId, zVWView* theViewer)
{
    // An id inside the list replaces the pointer without deleting the old viewer or touching the
    // registration. Any other id appends: SetViewer(3, v) on an empty list returns 0, so callers
    // must go on with the returned id.
    if (theWindowId >= 0 && size_t(theWindowId) < myViewers.size()) {
        myViewers[size_t(theWindowId)] = theViewer;
        return theWindowId;
    }
    return AddViewer(theViewer);
}

void zInspectorDirector::RemoveViewer(zVWView* theViewer)
{
    BD_CHECK(!IsBadPointer(theViewer), kSource);
    // Erasing moves later viewers down: with A at 0 and B at 1, removing A gives B the id 0. A
    // viewer listed twice loses both places.
    myViewers.erase(std::remove(myViewers.begin(), myViewers.end(), theViewer), myViewers.end());
}

zViewerWindow* zInspectorDirector::GetViewerWindow() const
{
    return dynamic_cast<zViewerWindow*>(GetFrame());
}

// theData is kept as a bare pointer and not freed here, so it has to stay valid until the callback
// has run or the director is gone.
void zInspectorDirector::AddCloseCallback(zCloseCallback::Function theFunction, void* theData)
{
    myCloseCallbacks.push_back(std::make_unique<zCloseCallback>(theFunction, theData));
}

void zInspectorDirector::BroadcastAction(uint16_t theWord, cObject* theAction)
{
    BD_CHECK(dynamic_cast<zChange*>(theAction) != nullptr, kSource);
    // Walks a copy, so a viewer that adds or removes list entries while it handles the action
    // doesn't upset the loop. Empty places and viewers that aren't zVWItem are passed over.
    for (zVWView* viewer : std::vector<zVWView*>(myViewers))
        if (viewer)
            if (auto* itemViewer = dynamic_cast<zVWItem*>(viewer))
                itemViewer->HandleAction(theWord, theAction);
}

zViewerWindow* zInspectorDirector::CreateViewerWindow(const cRect& theRect, uint16_t theStyle)
{
    cApplication* application = cApplication::GetCurrent();
    cMDIFrame* frame = application ? application->GetMDIFrame() : nullptr;
    BD_CHECK(frame != nullptr, kSource);
    if (!frame)
        return nullptr;
    // Read before the new window exists, since creating it could change which child is the active
    // one.
    const bool isMaximized = frame->IsActiveChildMaximized();
    // The desktop owns the window; it lists itself in this director.
    auto* window = new zViewerWindow(frame->GetClient(), this, theStyle);
    // theRect is the wanted client area; the desktop's window frame adds its title bar and border
    // around it once the window is shown.
    if (!theRect.IsEmpty())
        window->Move(theRect.GetLeft(), theRect.GetTop(), theRect.GetWidth(), theRect.GetHeight(), 0);
    if (isMaximized) {
        cWindowPlacement placement = window->GetPlacement();
        placement.myShowCommand = SW_SHOWMAXIMIZED;
        window->SetPlacement(placement);
        // Setting a placement with a show command can make the window visible, so it is hidden
        // again until it is shown on purpose.
        window->Hide();
    }
    return window;
}

void zInspectorDirector::Activate()
{
    cView* window = GetFrame();
    if (!window)
        return;
    window->BringToTop();
    // Restored from an icon only: a maximised window stays maximised.
    if (window->IsIconic())
        window->Restore();
    window->Activate();
}

zInspectorDirector::CloseDecision zInspectorDirector::AskCloseDecision(zVWView& theViewer)
{
    // No question is asked for a viewer that can't be edited, holds no changes or failed to build;
    // a half-built viewer has nothing fit to be saved.
    if (!theViewer.IsEditable() || !theViewer.IsChanged() || theViewer.IsState(zVWView::VW_BUILD_FAILED_STATE))
        return NothingToSave;
    auto* itemViewer = dynamic_cast<zVWItem*>(&theViewer);
    if (!itemViewer)
        return NothingToSave;
    // The answer is cast straight to the enum, so Cancel 0, Save 1 and Discard 2 must keep
    // matching what ConfirmUploadChanges returns.
    return CloseDecision(itemViewer->ConfirmUploadChanges());
}

// The order matters: the question comes while the viewer is whole, the save before its
// destruction, the revert after it and the callbacks last. False means either an unknown window or
// a refusal, and only the refusal sets myCloseRefused.
bool zInspectorDirector::CloseWindow(cView* theWindow)
{
    if (!theWindow || IndexOf(theWindow) < 0)
        return false;
    auto* window = dynamic_cast<zViewerWindow*>(theWindow);
    zVWView* viewer = zViewerWindow::GetViewerFor(theWindow, this);
    // Without a viewer there is nothing to ask or save, so the window goes at once and the close
    // callbacks stay in their list.
    if (!window || !viewer) {
        theWindow->DestroyLater();
        LeaveWindow(theWindow);
        return true;
    }
    // A copy, because the viewer is destroyed before the revert and the callbacks need the id.
    const zOID item = viewer->GetItemzOID();
    const CloseDecision decision = AskCloseDecision(*viewer);
    if (decision == Cancel) {
        myCloseRefused = 1;
        return false;
    }
    // Held until the function returns, so the item stays locked through the save, the viewer's
    // destruction, the revert and the callbacks.
    zItemLocker locker(item);
    if (decision == Save)
        viewer->HandleCommand(kCmdSave, this, 1);
    std::vector<std::unique_ptr<zCloseCallback>> callbacks;
    // Taken out of the member first, so these callbacks run once and any added during the close
    // wait for a later one.
    callbacks.swap(myCloseCallbacks);
    // In a collection the viewers it visits are marked before destruction starts, so that they can
    // tell a teardown from normal work.
    if (auto* top = dynamic_cast<zVWCollection*>(viewer))
        top->ForEachViewer([](zVWView& theViewer) {
            theViewer.SetState(zVWView::VW_BEING_DESTROYED_STATE, true);
            return 0;
        });
    else
        viewer->SetState(zVWView::VW_BEING_DESTROYED_STATE, true);
    // Leaves the list before it is destroyed, so a broadcast or command sent during destruction
    // can't reach it through myViewers.
    RemoveViewer(viewer);
    window->DestroyViewer();
    // Out of the list at once, so that a close of all windows sees it gone; the desktop destroys
    // it after the current message.
    window->DestroyLater();
    LeaveWindow(window);
    // Reverting after DestroyViewer keeps the change from being shown in a viewer that is about to
    // go.
    if (decision == Discard)
        DiscardChanges(item);
    for (const auto& callback : callbacks)
        callback->Call(item);
    return true;
}

void zInspectorDirector::CloseViewer(const cObject* theViewer)
{
    for (cView* window : GetWindows()) {
        if (theViewer && zViewerWindow::GetViewerFor(window, this) == theViewer) {
            CloseWindow(window);
            // Stops here because CloseWindow may have changed the list of windows being walked.
            return;
        }
    }
}

bool zInspectorDirector::CloseAll(bool theForce, uint16_t theArgument)
{
    (void)theArgument;
    const bool isAllowed = theForce || CanClose() != 0;
    // A nested call, or one on a director being deleted, returns true without closing anything
    // itself. The flag is process-wide, so this also holds for a second director asked while the
    // first is closing.
    if (!isAllowed || theIsClosingAll || IsDeleting())
        return isAllowed;
    theIsClosingAll = true;
    bool isClosed = true;
    // Ends because CloseWindow takes the last window out of the list unless the user cancels, and
    // a cancel leaves the loop. Windows closed before the cancel stay closed.
    while (GetWindowCount() > 0) {
        myCloseRefused = 0;
        CloseWindow(GetLastFrame());
        if (myCloseRefused) {
            isClosed = false;
            myCloseRefused = 0;
            break;
        }
    }
    // Deletion is deferred, since this call may come from a command still running inside the
    // director. A director without windows gets here directly.
    if (isClosed)
        DeleteLater();
    theIsClosingAll = false;
    return isClosed;
}

int zInspectorDirector::IsModified()
{
    return theIsPrinting ? 1 : (GetState() & kStateModified) != 0;
}

uint16_t zInspectorDirector::SaveItem(const zOID& theTaskList)
{
    // The registered id is preferred to myItem because it is the one the first viewer reported;
    // myItem serves while nothing is registered.
    zOID registered = zRegistrar::FindzOIDOf(this, zRegistrar::Registry::Windows);
    if (registered.IsNull())
        registered = myItem;
    zItemLocker locker(registered);
    auto* item = locker.GetPtrAs<zItem>();
    // An item that can't be had returns 0 like a failed commit, but leaves mySaveFailed as the
    // last attempt set it.
    if (!item)
        return 0;
    uint16_t answer = 0;
    try {
        answer = item->Commit(theTaskList);
    } catch (...) {
        // Set before the exception goes on, because the assignment after the try block is then
        // skipped and viewers would not learn of the failure.
        mySaveFailed = true;
        throw;
    }
    mySaveFailed = answer == 0;
    if (answer) {
        // The change lives on the stack, so viewers must not keep a pointer to it after
        // HandleAction.
        zChange change(registered, zChange::kItemSaved);
        BroadcastAction(0, &change);
        SetState(GetState() & ~kStateChanged);
    }
    return answer;
}

zVWView* zInspectorDirector::GetFocusedViewer() const
{
    // The window's own focus when the application is not active (the keys go there once it is).
    cView* focus = cView::GetFocus();
    bool isInside = false;
    for (cView* window : GetWindows())
        isInside = isInside || (focus && (window == focus || window->IsChild(focus)));
    // With the focus elsewhere, the first window that remembers a focus of its own supplies the
    // view.
    if (!isInside) {
        focus = nullptr;
        for (cView* window : GetWindows())
            if (!focus)
                focus = window->GetFocusWithin();
    }
    if (!focus)
        return nullptr;
    // Climbs from the focused view itself and stops at the nearest viewer, so one nested in a
    // collection wins over the collection.
    for (cBureaucrat* link = focus; link && link != this; link = link->GetSupervisor())
        if (auto* viewer = dynamic_cast<zVWView*>(link))
            return viewer;
    return nullptr;
}

int zInspectorDirector::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    // The focused viewer takes only the commands it enables itself (Cut, Paste, Delete, Select
    // All, the styles): a command of the program (Close All Windows, Connect) never passes through
    // a viewer that it may destroy on its way.
    if (zVWView* focused = GetFocusedViewer()) {
        // A fresh status shows what the viewer alone enables. The Undo that the director enables
        // for the menu isn't in it, so Undo reaches the unsupported report unless the viewer
        // offers it.
        cCommandStatus status;
        focused->UpdateCommandState(status, 0);
        if (status.IsEnabled(theCommand))
            return focused->HandleCommand(theCommand, theArgument, theWord);
    }
    return HandleOwnCommand(theCommand, theArgument, theWord);
}

int zInspectorDirector::HandleOwnCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    if (IsUnsupported(theCommand)) {
        ReportUnsupported();
        return 1;
    }
    switch (theCommand) {
    case kCmdPrint:
        Print();
        return 1;
    case kCmdItemChanged:
        // Viewers receive the director as the argument instead of theArgument, and a copied list
        // lets them leave it meanwhile.
        for (zVWView* viewer : std::vector<zVWView*>(myViewers))
            if (viewer)
                viewer->HandleCommand(theCommand, this, theWord);
        return 1;
    case kCmdSaveDraft:
        SaveItem(zOID());
        return 1;
    case kCmdSave:
        // Raised before the commit, so code running during the save can tell Save from Save Draft,
        // which commits in the same way without it.
        mySaveFlag = 1;
        SaveItem(zOID());
        return 1;
    case kCmdExit:
        return cDocWindow::HandleCommand(theCommand, theArgument, theWord);
    case kCmdClose:
        // theArgument names the viewer to close and may already be gone; it is compared but not
        // used.
        CloseViewer(theArgument);
        return 1;
    case kCmdConnected:
    case kCmdDisconnected:
        SendToCollections(theCommand);
        return 1;
    case zVWCollection::ID_CMD_TAB_CHANGE: {
        // The posted command handed its object over: it goes here.
        std::unique_ptr<cObject> owned(theArgument);
        // Ownership was taken whatever the type, so an object of another class is freed here
        // without effect.
        if (auto* change = dynamic_cast<zTabChangeObject*>(owned.get()))
            ApplyTabChange(*change);
        return 1;
    }
    default:
        return cDocWindow::HandleCommand(theCommand, theArgument, theWord);
    }
}

void zInspectorDirector::UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord)
{
    cDocWindow::UpdateCommandState(theStatus, theWord);
    theStatus.Enable(kCmdPrint);
    zVWView* focused = GetFocusedViewer();
    if (!focused)
        return;
    focused->UpdateCommandState(theStatus, theWord);
    // Undo is not supported: in a field being edited it says so rather than doing nothing.
    if (focused->IsEditable())
        theStatus.Enable(kCmdUndo);
}

void zInspectorDirector::SendToCollections(uint16_t theCommand)
{
    // Null entries and single item viewers both fail the cast, so the command goes to collections
    // and the viewers they visit.
    for (zVWView* viewer : std::vector<zVWView*>(myViewers)) {
        auto* collection = dynamic_cast<zVWCollection*>(viewer);
        if (!collection)
            continue;
        collection->ForEachViewer([&](zVWView& theViewer) {
            theViewer.HandleCommand(theCommand, this, 0);
            return 0;
        });
    }
}

void zInspectorDirector::ApplyTabChange(const zTabChangeObject& theChange)
{
    // A target takes precedence over the origin. If its window lacks the focus flag the viewer is
    // noted there for later; otherwise, or without a viewer window, its pane takes the focus now.
    if (zVWView* target = theChange.GetTarget()) {
        zViewerWindow* window = GetViewerWindow();
        if (window && !window->HasFocusFlag())
            window->SetFocusViewer(target);
        else if (cPane* pane = target->GetOwnPane())
            pane->TakeFocus();
        return;
    }
    if (zVWView* origin = theChange.GetOrigin())
        zVWCollection::TabToNextField(*origin, !theChange.IsBackwards());
}

uint16_t zInspectorDirector::RouteCommand(uint16_t theCommand, cObject* theArgument, uint16_t thePhase, uint16_t* theOut)
{
    // Starting as not handled lets the dictionary have the command when the current window is no
    // viewer window.
    uint16_t result = zCommandDict::kNoHandler;
    auto* window = dynamic_cast<zViewerWindow*>(GetCurrentWindow());
    if (window)
        result = window->RouteCommand(theCommand, theArgument, thePhase, theOut);
    if (zCommandDict::IsPassedOn(result))
        result = zCommandDict::Dispatch(theCommand, zCommandDict::InspectorDirector, this, theArgument, thePhase, theOut);
    return result;
}

uint16_t zInspectorDirector::RouteCommandDictFirst(uint16_t theCommand, cObject* theArgument, uint16_t thePhase,
                                                   uint16_t* theOut)
{
    uint16_t result =
        zCommandDict::Dispatch(theCommand, zCommandDict::InspectorDirector, this, theArgument, thePhase, theOut);
    if (!zCommandDict::IsPassedOn(result))
        return result;
    if (auto* window = dynamic_cast<zViewerWindow*>(GetCurrentWindow()))
        result = window->RouteCommandDictFirst(theCommand, theArgument, thePhase, theOut);
    return result;
}

void zInspectorDirector::OnViewActivated(cView* theView)
{
    if (auto* window = dynamic_cast<zViewerWindow*>(theView))
        window->OnActivated();
}

int32_t zInspectorDirector::ConvertResolution(int32_t theValue, int32_t theFrom, int32_t theTo)
{
    if (theTo == 0)
        return 0;
    // Both divisions drop their fraction. For 6600 from 96 to 600 the factor is 16000 and the
    // result 1056; for 3600 from 96 to 360 it is 26666 and the result 959, not 960. A zero theTo
    // is caught above.
    const int64_t factor = int64_t(theFrom) * 100000 / theTo;
    return int32_t(int64_t(theValue) * factor / 100000);
}

void zInspectorDirector::PreparePrintPage(const cPoint& thePageSize)
{
    zViewerWindow* window = GetViewerWindow();
    zVWView* viewer = GetViewer(0);
    if (!window || !viewer)
        return;
    // Printer dots become screen units, each axis with its own printer resolution, as the two can
    // differ.
    const cPoint page(ConvertResolution(thePageSize.GetX(), cPrintJob::kScreenResolution, cPrintJob::GetPrinterResolution(0)),
                      ConvertResolution(thePageSize.GetY(), cPrintJob::kScreenResolution, cPrintJob::GetPrinterResolution(1)));
    // Nothing changed here is put back here; a caller must save what it needs first, as Print
    // does.
    window->SetMaxTrackSize(cRect(0, 0, page.GetX(), page.GetY()));
    if (cPane* pane = viewer->GetOwnPane())
        pane->Move(0, 0, page.GetX(), page.GetY());
}

void zInspectorDirector::Print()
{
    // Without a printer there is no page to lay out for: the user hears so and nothing changes.
    if (!cPrintJob::HasPrinter()) {
        cPrintJob::TellNoPrinter();
        return;
    }
    zVWView* viewer = GetViewer(0);
    zViewerWindow* window = GetViewerWindow();
    if (!viewer || !window)
        return;
    // Printing works on the first panorama in the viewer's pane; without one it ends before any
    // layout has changed.
    cPanorama* panorama = FindPanorama(viewer->GetOwnPane());
    if (!panorama)
        return;
    // The page is laid out at the printer's size and the window's bounds and the pane's place are
    // put back afterwards.
    cPoint maximum, minimum;
    // Has to be read before PreparePrintPage overwrites the maximum. The minimum isn't changed, so
    // it isn't restored.
    window->GetTrackSizes(&maximum, &minimum);
    const cRect before = panorama->GetRect();
    cPrintJob job(*panorama);
    PreparePrintPage(job.GetPageSize());
    // The page count is taken after the layout, because it depends on the panorama's size at that
    // moment.
    job.Print(1, panorama->GetPageCount(job.GetPageSize()));
    window->SetMaxTrackSize(cRect(0, 0, maximum.GetX(), maximum.GetY()));
    panorama->SetRect(before);
}
