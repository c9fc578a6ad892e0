/*
 * Hosts an item's top viewer in a desktop window and turns window events into calls on that
 * viewer. The constructor sets the frame, measures the font and makes the waiting indicator; a
 * viewer then arrives through TakeViewer, which owns it, or SetViewer, which only records it.
 * WatchWaiter has a waiter send step and end commands, which HandleCommand turns into moves of the
 * indicator. Other commands are routed through the viewer and the command dictionary, in either
 * order. The windows share a count and one icon, which goes with the last of them.
 */
#include "viewers/viewer_window.h"

#include "platform/ui/application.h"
#include "platform/core/resource_templates.h"
#include "platform/ui/font.h"
#include "platform/ui/icon.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/pane.h"
#include "protocol/circuit_manager.h"
#include "protocol/status_response.h"
#include "protocol/waiter.h"
#include "protocol/waiter_notifyee.h"
#include "shell/command_dict.h"
#include "viewers/bolt.h"
#include "viewers/collection.h"
#include "viewers/inspector_director.h"
#include "viewers/item_notifyee.h"
#include "viewers/post_viewer_command.h"

#include <algorithm>
#include <utility>

namespace {

// How many viewer windows exist.
uint16_t theWindowCount = 0;

// Every viewer window shows the one icon, made with the first window and deleted with the last.
std::unique_ptr<cIcon>& SharedIcon()
{
    // Returned by reference so that callers can fill and empty the one holder; after the last
    // window has emptied it, a later window makes the icon again.
    static std::unique_ptr<cIcon> theIcon;
    return theIcon;
}

constexpr uint16_t kNeedsRebuildState = 0x0800;
constexpr std::string_view kCharUnitLetters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";

bool IsActiveChildMaximized(cView* theDesktop)
{
    auto* frame = dynamic_cast<cMDIFrame*>(theDesktop);
    if (!frame && theDesktop)
        frame = dynamic_cast<cMDIFrame*>(theDesktop->GetParent());
    return frame && frame->IsActiveChildMaximized();
}

// A waiter's step that ends in one of these statuses failed: the indicator starts again.
bool IsFailureStatus(uint16_t theStatus)
{
    switch (theStatus) {
    case zStatusResponseSM::kCircuitAborted:
    case zStatusResponseSM::kCircuitClosed:
    case zStatusResponseSM::kNonexistentFolder:
    case zStatusResponseSM::kNonexistentItem:
    case zStatusResponseSM::kReadPermissions:
    case zStatusResponseSM::kItemUnavailable:
    case zStatusResponseSM::kNotSupported:
    case zStatusResponseSM::kInvalidRequest:
        return true;
    default:
        return false;
    }
}

}   // namespace

zViewerWindow::zViewerWindow(cView* theDesktop, zInspectorDirector* theDirector, uint16_t theStyle, const cFont* theFont)
    : cView(theDesktop, std::string_view(), theDirector), myStyleWord(theStyle)
{
    // Created hidden with the style's frame; the system menu loses what the style leaves out.
    SetStyle(TranslateStyle(theStyle, IsActiveChildMaximized(theDesktop)) & ~WS_VISIBLE);
    // Style 0x741 has all three bits tested here and keeps the commands; 0x401 has none of them,
    // so close, maximise and size all go.
    if (!(theStyle & kSystemMenu))
        RemoveSystemCommand(SC_CLOSE);
    if (!(theStyle & kMaximizeBox))
        RemoveSystemCommand(SC_MAXIMIZE);
    if (!(theStyle & kThickFrame))
        RemoveSystemCommand(SC_SIZE);
    myFont = std::make_unique<cFont>(theFont ? *theFont : cFont());
    // The character units are measured whatever the units, so that no scale divides by 0.
    myCharWidth = std::max<int32_t>(1, (myFont->GetTextWidth(kCharUnitLetters) / 26 + 1) / 2);
    const cFontMetrics metrics = myFont->GetMetrics();
    myCharHeight = std::max<int32_t>(1, metrics.myAscent + metrics.myDescent);
    ++theWindowCount;
    // Without the icon resource the holder stays empty, this window gets a null icon and the next
    // window tries again.
    if (!SharedIcon() && cImageResource::FindIcon(kIconResource))
        SharedIcon() = std::make_unique<cIcon>(kIconResource);
    SetIcon(SharedIcon().get());
    // A child pane of the window: the window owns it.
    myBolt = new zBolt(this);
}

zViewerWindow::~zViewerWindow()
{
    if (zCircuitManager* manager = zCircuitManager::Get())
        manager->ForgetBureaucrat(this);
    zPostViewerCommand::ForgetViewer(this);
    // An open that still waits to show its item here has nowhere to go.
    zItemNotifyee::ForgetDirectorItem(this);
    // The viewer goes while its window still stands; the bolt is a child pane and goes with it.
    DestroyViewer();
    myBolt = nullptr;
    // The window lets go of the shared icon before the reset below can delete it.
    SetIcon(nullptr);
    if (--theWindowCount == 0)
        SharedIcon().reset();
}

zVWView* zViewerWindow::GetViewerFor(const cView* theWindow, const zInspectorDirector* theDirector)
{
    // A null or foreign window fails the cast and another director's window fails the owner test;
    // both give null.
    auto* window = dynamic_cast<const zViewerWindow*>(theWindow);
    if (!window || !theDirector || window->GetDocWindow() != theDirector)
        return nullptr;
    return window->myViewer;
}

uint16_t zViewerWindow::GetWindowCount()
{
    return theWindowCount;
}

zInspectorDirector* zViewerWindow::GetDirector() const
{
    return dynamic_cast<zInspectorDirector*>(GetDocWindow());
}

void zViewerWindow::SetViewer(zVWView* theViewer)
{
    // Letting go without deleting prevents a second deletion when other code is already destroying
    // the viewer. During DestroyViewer the owner is already empty, so nothing is given up here.
    if (!theViewer && myOwnedViewer.get() == myViewer)
        myOwnedViewer.release();   // the owned viewer is on its way out and forgets itself here
    myViewer = theViewer;
}

void zViewerWindow::TakeViewer(std::unique_ptr<zVWView> theViewer)
{
    // The old viewer goes first: if it forgot itself through SetViewer(nullptr) later, it would
    // wipe out the pointer to the new one.
    DestroyViewer();
    myViewer = theViewer.get();
    myOwnedViewer = std::move(theViewer);
}

void zViewerWindow::DestroyViewer()
{
    // Ownership moves to a local and the members are cleared before the deletion, so code run by
    // the viewer's destructor does not find it here. A viewer that was only recorded stays in
    // myViewer.
    std::unique_ptr<zVWView> viewer = std::move(myOwnedViewer);
    if (myViewer == viewer.get())
        myViewer = nullptr;
    // The pending focus viewer may lie inside the tree being destroyed, so it is dropped whichever
    // viewer it is.
    if (myFocusViewer && viewer)
        myFocusViewer = nullptr;
    viewer.reset();
}

void zViewerWindow::SetMinTrackSize(const cRect& theRect)
{
    myMinTrackSize = cPoint(theRect.GetWidth(), theRect.GetHeight());
}

void zViewerWindow::SetMaxTrackSize(const cRect& theRect)
{
    myMaxTrackSize = cPoint(theRect.GetWidth(), theRect.GetHeight());
}

void zViewerWindow::GetTrackSizes(cPoint* theMaximum, cPoint* theMinimum) const
{
    // A minimum of 300 by 0 is ignored whole, and the caller's value stands.
    if (theMinimum && myMinTrackSize.GetX() && myMinTrackSize.GetY())
        *theMinimum = myMinTrackSize;
    if (theMaximum && myMaxTrackSize.GetX() && myMaxTrackSize.GetY())
        *theMaximum = myMaxTrackSize;
}

void zViewerWindow::WatchWaiter(zWaiter* theWaiter)
{
    if (!theWaiter || !myBolt)
        return;
    // Both notices come back to HandleCommand. The BeginBusy below is matched by the EndBusy that
    // 8636 brings, so the waits of several waiters can overlap.
    theWaiter->AddBureaucratNotifyee(this, kCmdWaiterStep, zWaiterNotifyee::kAlways);
    theWaiter->AddBureaucratNotifyee(this, kCmdWaitOver, zWaiterNotifyee::kWhenDone);
    myBolt->BeginBusy();
    myBolt->Toggle();
}

void zViewerWindow::PlaceIndicator()
{
    if (!myBolt)
        return;
    myBolt->SetBusy(myBolt->GetBusyCount());
    myBolt->Place();
}

void zViewerWindow::StepIndicator(const cObject* theWaiter)
{
    if (!myBolt)
        return;
    const auto* waiter = dynamic_cast<const zWaiter*>(theWaiter);
    const auto* answer = waiter ? dynamic_cast<const zStatusResponseSM*>(waiter->GetAnswer()) : nullptr;
    if (answer && IsFailureStatus(answer->GetStatus()))
        myBolt->ResetBusy();
    if (!IsIconic())
        myBolt->Toggle();
}

int zViewerWindow::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case kCmdWaiterStep:
        StepIndicator(theArgument);
        return 1;
    case kCmdWaitOver:
        // A failed step may have reset the count already, so an end is taken off only while
        // something is left to end.
        if (myBolt && myBolt->GetBusyCount() > 0)
            myBolt->EndBusy();
        StepIndicator(theArgument);
        return 1;
    case kCmdCloseCriteria:
        return myViewer ? myViewer->HandleCommand(theCommand, theArgument, theWord) : 0;
    default:
        return cView::HandleCommand(theCommand, theArgument, theWord);
    }
}

void zViewerWindow::OnActivated()
{
    // Cleared before the focus moves, so that an activation during TakeFocus does not take it a
    // second time.
    zVWView* viewer = std::exchange(myFocusViewer, nullptr);
    if (!viewer)
        return;
    if (cPane* pane = viewer->GetOwnPane())
        pane->TakeFocus();
}

void zViewerWindow::Restore()
{
    // Calls the base handler directly: this class's own OnSysCommand answers SC_RESTORE by calling
    // Restore, which would recurse without end.
    cView::OnSysCommand(SC_RESTORE);
    auto* top = dynamic_cast<zVWCollection*>(myViewer);
    if (!top)
        return;
    std::vector<zVWView*> skipped;
    top->ForEachViewer([&](zVWView& theViewer) {
        if (theViewer.IsItemViewer() && theViewer.IsState(kNeedsRebuildState))
            skipped.push_back(&theViewer);
        return 0;
    });
    for (zVWView* viewer : skipped)
        zPostViewerCommand::Post(kCmdRebuild, viewer, static_cast<cObject*>(nullptr), 0);
    // Runs after the rebuilds have been posted for all the skipped viewers. Clearing the bit keeps
    // the next restore from posting the same rebuild again.
    for (zVWView* viewer : skipped) {
        if (zVWCollection* enclosure = viewer->GetEnclosure())
            enclosure->PostUpdate();
        viewer->SetState(kNeedsRebuildState, false);
    }
}

uint16_t zViewerWindow::RouteCommand(uint16_t theCommand, cObject* theArgument, uint16_t thePhase, uint16_t* theOut)
{
    // With no viewer the result starts as kNoHandler, as if a viewer had found no handler.
    uint16_t result = myViewer ? myViewer->DoCommand(theCommand, theArgument, thePhase, theOut) : zCommandDict::kNoHandler;
    if (zCommandDict::IsPassedOn(result))
        result = zCommandDict::Dispatch(theCommand, zCommandDict::ViewerWindow, this, theArgument, thePhase, theOut);
    return result;
}

uint16_t zViewerWindow::RouteCommandDictFirst(uint16_t theCommand, cObject* theArgument, uint16_t thePhase,
                                              uint16_t* theOut)
{
    uint16_t result = zCommandDict::Dispatch(theCommand, zCommandDict::ViewerWindow, this, theArgument, thePhase, theOut);
    // The viewer is asked only when the dictionary passed the command on; without a viewer the
    // dictionary's result stands.
    if (zCommandDict::IsPassedOn(result) && myViewer)
        result = myViewer->DoCommandDictionaryFirst(theCommand, theArgument, thePhase, theOut);
    return result;
}

void zViewerWindow::SetUnits(int16_t theUnits)
{
    myUnits = theUnits;
    MeasureCharUnits();
}

void zViewerWindow::MeasureCharUnits()
{
    // Other units keep the sizes measured earlier, at the latest by the constructor.
    if (myUnits != kFineCharUnits)
        return;
    // The text has 52 letters, so this is their average width rounded up: a width of 390 gives 390
    // / 26 = 15, then (15 + 1) / 2 = 8.
    myCharWidth = std::max<int32_t>(1, (myFont->GetTextWidth(kCharUnitLetters) / 26 + 1) / 2);
    const cFontMetrics metrics = myFont->GetMetrics();
    myCharHeight = std::max<int32_t>(1, metrics.myAscent + metrics.myDescent);
}

zViewerWindow::UnitScale zViewerWindow::GetUnitScale(int16_t theFrom, int16_t theTo) const
{
    return UnitScaleFor(theFrom, theTo, myCharWidth, myCharHeight);
}

zViewerWindow::UnitScale zViewerWindow::UnitScaleFor(int16_t theFrom, int16_t theTo, int32_t theCharWidth,
                                                    int32_t theCharHeight)
{
    // Either size can end up as a divisor, so both are held to at least 1.
    const int32_t w = std::max<int32_t>(1, theCharWidth);
    const int32_t h = std::max<int32_t>(1, theCharHeight);
    // With characters 8 wide and 16 high, 10 dialog units across are 10 * 8 / 4 = 20 pixels, and
    // 10 down are 10 * 16 / 8 = 20. Units without a case count whole characters: 3 across are 24
    // pixels.
    if (theTo == kPixelUnits) {
        switch (theFrom) {
        case kDialogCharUnits: return {w, 4, h, 8};
        case kFineCharUnits: return {w, 256, h, 512};
        case kPixelUnits: return {w, w, h, h};
        default: return {w, 1, h, 1};
        }
    }
    // The same fractions turned over: 20 pixels across at width 8 are 20 * 4 / 8 = 10 dialog
    // units.
    if (theFrom == kPixelUnits) {
        switch (theTo) {
        case kDialogCharUnits: return {4, w, 8, h};
        case kFineCharUnits: return {256, w, 512, h};
        default: return {1, w, 1, h};
        }
    }
    return {1, 1, 1, 1};
}

uint32_t zViewerWindow::TranslateStyle(uint16_t theStyle, bool theIsActiveMaximized)
{
    uint32_t styles = WS_CLIPCHILDREN;
    // The child bit wins over the popup bits, and kNoPopup bars them. Style 0x741 thus gives a
    // child with a thick frame, system menu, maximise box and minimise box.
    if (theStyle & kChild) {
        styles |= WS_CHILD;
    } else if (!(theStyle & kNoPopup)) {
        if (theStyle & (kPopup | kPopupToo))
            styles |= WS_POPUP;
        else if (theStyle & (kPopupFramed | kPopupFramedToo))
            styles |= WS_POPUP | 0x00000080;
    }
    if (theStyle & kThickFrame)
        styles |= WS_THICKFRAME;
    if (theStyle & kCaption)
        styles |= WS_CAPTION;
    if (theStyle & kSystemMenu)
        styles |= WS_SYSMENU;
    if (theStyle & kMaximizeBox)
        styles |= WS_MAXIMIZEBOX;
    if (theStyle & kMinimizeBox)
        styles |= WS_MINIMIZEBOX;
    // A maximised start needs the active window to be maximised too; failing that, the minimised
    // bit still counts.
    if ((theStyle & kMaximized) && theIsActiveMaximized)
        styles |= WS_MAXIMIZE;
    else if (theStyle & kMinimized)
        styles |= WS_MINIMIZE;
    if (theStyle & kDialogFrame)
        styles |= WS_DLGFRAME;
    return styles;
}

intptr_t zViewerWindow::AskViewerToClose()
{
    // With no director or no viewer there is nobody to decide, so the window closes at once.
    // Otherwise it stays open here and the viewer's handling of the command settles it.
    if (!GetDirector() || !myViewer) {
        Close();
        return 0;
    }
    return myViewer->HandleCommand(kCmdCloseWindow, this, 1);
}

intptr_t zViewerWindow::OnSysCommand(uint16_t theCommand)
{
    // The system uses the low four bits of a system command itself: 0xF063 must still match
    // SC_CLOSE, 0xF060. The base class gets the value unmasked.
    switch (theCommand & 0xFFF0) {
    case SC_CLOSE:
        return AskViewerToClose();
    case SC_RESTORE:
        Restore();
        return 0;
    default:
        return cView::OnSysCommand(theCommand);
    }
}

void zViewerWindow::OnCloseRequest()
{
    AskViewerToClose();
}

void zViewerWindow::OnSize(int32_t theWidth, int32_t theHeight)
{
    if (IsMaximized())
        cView::Activate();
    cView::OnSize(theWidth, theHeight);
    // Sizes can arrive before there is a viewer or before it is laid out; the indicator is left
    // alone until then.
    if (myViewer && myViewer->IsState(zVWView::VW_LAID_OUT_STATE))
        PlaceIndicator();
}
