/*
 * Builds the toolbar and acts as the director for its controls. While the toolbar is being
 * constructed, its panel announces itself through HandleCommand, which sets the layout and
 * remembers the panel; the constructor passes it on afterwards. Later the same method opens system
 * folders and returns the focus to the active document. Keys are handled here only while one of
 * the toolbar's controls has the focus.
 */
#include "shell/toolbar_director.h"

#include "items/item.h"
#include "items/item_locker.h"
#include "platform/ui/mdi_frame.h"
#include "platform/ui/pane.h"
#include "platform/ui/win_constants.h"
#include "shell/kes_panel.h"
#include "shell/toolbar.h"

#include <algorithm>
#include <vector>

namespace {

// The toolbar's controls that can hold the focus, in the order made.
std::vector<cView*> FocusStops(const zKesToolbar& theToolbar)
{
    std::vector<cView*> theStops;
    // Children with id 0 and the status panel are left out, so the arrow keys step past them.
    for (cView* theChild : theToolbar.GetChildren())
        if (theChild->GetId() != 0 && !dynamic_cast<zStatusPanel*>(theChild))
            theStops.push_back(theChild);
    return theStops;
}

}   // namespace

zKesTlbDirector::zKesTlbDirector(cView* theMainWindow, uint16_t theTemplateId, cBureaucrat* theOwner)
    : cBureaucrat(theOwner), myMainWindow(theMainWindow)
{
    (void)theTemplateId;   // the toolbar knows its template
    // The panel announces itself while the controls are built (9037, 9038).
    myToolbar = new zKesToolbar(theMainWindow, this);
    // myToolbar is assigned only once construction has finished, so the panel cannot be handed
    // over from the announcement itself.
    if (myStatusPanel)
        myToolbar->SetStatusPanel(myStatusPanel);
}

void zKesTlbDirector::ConfigureStatusPanel(zStatusPanel& thePanel)
{
    thePanel.SetTextOrigin(10, 5);
    thePanel.SetGaugeOrigin(108, 27);
    thePanel.SetGaugeSize(90, 13);
    thePanel.SetBorder(0);
    thePanel.SetGaugeHidden(1);
}

int zKesTlbDirector::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case zKesToolbar::kInboxButton:
    case zKesToolbar::kArchivesButton:
        return OpenSystemFolder(theCommand);
    case zKesToolbar::kBannerButton:
        return 1;
    case kReturnFocus:
        // The focus moves only if the sending view has it; otherwise the command would pull it
        // away from wherever the user is.
        if (auto* theView = dynamic_cast<cView*>(theArgument); theView && theView->HasFocus())
            FocusActiveDocument();
        return 1;
    case zStatusPanel::kAnnounceCommand:
        if (auto* thePanel = dynamic_cast<zStatusPanel*>(theArgument))
            ConfigureStatusPanel(*thePanel);
        return 1;
    case zKesPanel::kAnnounceKesCommand:
        myStatusPanel = dynamic_cast<zKesPanel*>(theArgument);
        return 1;
    default:
        return cBureaucrat::HandleCommand(theCommand, theArgument, theWord);
    }
}

int zKesTlbDirector::OpenSystemFolder(uint16_t theCommand)
{
    zItemLocker theLocker(theCommand == zKesToolbar::kInboxButton ? kInboxFolderzOID : kArchiveFolderzOID);
    auto* theFolder = theLocker.GetPtrAs<zItem>();
    if (!theFolder)
        return 0;
    theFolder->OpenDefault(0);
    return 1;
}

void zKesTlbDirector::FocusActiveDocument()
{
    // Without an MDI frame or an active child both branches fall through and the focus stays put.
    auto* theFrame = dynamic_cast<cMDIFrame*>(myMainWindow);
    if (auto* theDocument = dynamic_cast<cPane*>(theFrame ? theFrame->GetActiveChild() : nullptr))
        theDocument->TakeFocus();
    else if (cView* theChild = theFrame ? theFrame->GetActiveChild() : nullptr)
        theChild->TakeFocus();
}

cView* zKesTlbDirector::FocusedControl() const
{
    // Commands and keys could arrive before the constructor has set the toolbar.
    if (!myToolbar)
        return nullptr;
    for (cView* theStop : FocusStops(*myToolbar))
        if (theStop->HasFocus())
            return theStop;
    return nullptr;
}

void zKesTlbDirector::MoveFocus(bool theForward)
{
    const std::vector<cView*> theStops = FocusStops(*myToolbar);
    // With no focused control the search is for null, which is not among the stops, so nothing
    // moves.
    const auto theAt = std::find(theStops.begin(), theStops.end(), FocusedControl());
    if (theAt == theStops.end() || theStops.empty())
        return;
    const size_t theIndex = size_t(theAt - theStops.begin());
    // Both directions wrap. Adding the size before subtracting keeps the unsigned index from going
    // below zero: with 4 stops, going back from 0 gives (0 + 4 - 1) % 4 = 3.
    const size_t theNext = theForward ? (theIndex + 1) % theStops.size() : (theIndex + theStops.size() - 1) % theStops.size();
    theStops[theNext]->TakeFocus();
}

int zKesTlbDirector::HandleKey(uint16_t theKey, uint16_t theRepeat, uint16_t theFlags)
{
    cView* theControl = FocusedControl();
    if (!theControl)
        return cBureaucrat::HandleKey(theKey, theRepeat, theFlags);
    switch (theKey) {
    case VK_F6:
        FocusActiveDocument();
        return 1;
    case VK_TAB:
        // Tab is consumed without moving the focus; the arrow keys do that.
        return 1;
    case VK_SPACE:
    case VK_RETURN:
        // The control's id serves as the command, so this goes through the switch in
        // HandleCommand; an id without a case there, such as Find's, goes on to cBureaucrat.
        HandleCommand(theControl->GetId(), theControl, 0);
        return 1;
    case VK_LEFT:
    case VK_RIGHT:
        MoveFocus(theKey == VK_RIGHT);
        return 1;
    default:
        return cBureaucrat::HandleKey(theKey, theRepeat, theFlags);
    }
}
