/*
 * Connects the toolbar's buttons and status panel to the Inbox, the Archives and the status
 * manager. Status texts go to the toolbar's own status object, and the manager decides whether
 * that object reaches the panel. Dragging over and dropping share one acceptance test, which
 * depends on the current drop button and the flags of the browser's drag. A change command makes
 * the toolbar reread the Inbox's state and swap the button's picture if needed.
 */
#include "shell/toolbar.h"

#include "browsers/browser_drop.h"
#include "items/folder.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "platform/ui/device_context.h"
#include "platform/ui/template_item.h"
#include "shell/drop_button.h"
#include "shell/kes_panel.h"
#include "shell/status_manager.h"
#include "shell/status_object.h"

#include <memory>

zKesToolbar::zKesToolbar(cView* theMainWindow, cBureaucrat* theDirector) : cPane(theMainWindow, kTemplateId, theDirector)
{
    SetId(kPaneId);
    SetBackground(GetSysColor(COLOR_BTNFACE));
}

zKesToolbar::zKesToolbar(const cTemplateItem& theItem) : cPane(theItem)
{
    SetBackground(GetSysColor(COLOR_BTNFACE));
}

// The order matters: the own status object leaves the manager while both exist, then the manager
// lets go of the panel, and only then are the two deleted.
zKesToolbar::~zKesToolbar()
{
    if (myStatusManager && myOwnStatus)
        myStatusManager->Remove(myOwnStatus.get(), true);
    // Status objects of others may outlive the toolbar: none keeps the panel that goes with it.
    if (myStatusManager)
        myStatusManager->SetPanel(nullptr);
    myStatusManager.reset();
    myOwnStatus.reset();
}

// Can be called again: the own status object is taken out of the old manager before that is
// deleted, then shown through the new one. Remove gets false here, unlike in the destructor,
// because the object lives on.
void zKesToolbar::SetStatusPanel(zStatusPanel* thePanel)
{
    if (myStatusManager && myOwnStatus)
        myStatusManager->Remove(myOwnStatus.get(), false);
    myStatusManager.reset();
    // A panel that is not a zKesPanel gives null here, so the manager then starts without a panel,
    // although myStatusPanel still records it.
    auto* theKesPanel = dynamic_cast<zKesPanel*>(thePanel);
    myStatusManager = std::make_unique<zKesStatusMgr>(theKesPanel);
    myStatusPanel = thePanel;
    if (!thePanel)
        return;
    if (!myOwnStatus)
        myOwnStatus = std::make_unique<zKesStatusObj>();
    ShowStatusObject(myOwnStatus.get(), false);
}

void zKesToolbar::ShowStatusObject(zKesStatusObj* theObject, bool theFront)
{
    if (myStatusManager)
        myStatusManager->Show(theObject, theFront);
}

void zKesToolbar::RemoveStatusObject(zKesStatusObj* theObject)
{
    if (myStatusManager)
        myStatusManager->Remove(theObject, true);
}

void zKesToolbar::SetStatusText(std::string_view theText)
{
    if (myOwnStatus)
        myOwnStatus->SetMessage(theText);
}

int zKesToolbar::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    if (theCommand != kInboxChanged)
        return cPane::HandleCommand(theCommand, theArgument, theWord);
    UpdateInboxPicture();
    return 1;
}

void zKesToolbar::UpdateInboxPicture()
{
    zItemLocker theInbox(kInboxFolderzOID);
    auto* theFolder = theInbox.GetPtrAs<zItem>();
    if (!theFolder)
        return;
    // The picture is touched only when the state differs from the last one seen, so repeated
    // change commands cost no repaint of the button.
    const uint16_t theState = theFolder->GetReadState();
    if (theState == myInboxState)
        return;
    myInboxState = theState;
    auto* theButton = dynamic_cast<zDropButton*>(FindSubview(kInboxButton));
    if (!theButton)
        return;
    // State 2 shows the new picture, 1 the unread one and any other value the plain one.
    const uint16_t theBitmap = theState == 2 ? kInboxNewPicture : theState == 1 ? kInboxUnreadPicture : kInboxPicture;
    theButton->SetBitmapFrom(theBitmap);
}

// Refuses, without touching the cursor, a drag that does not come from a browser or that is over
// no drop button. Otherwise the cursor is set to match the answer, so calling this has a visible
// effect. Buttons other than Inbox and Archives refuse.
bool zKesToolbar::IsAcceptedHere(cDragDrop& theDrag)
{
    auto* theBrowserDrag = dynamic_cast<zBrowserDrop*>(&theDrag);
    zDropButton* theButton = zDropButton::GetCurrent();
    if (!theBrowserDrag || !theButton)
        return false;
    bool isAccepted = false;
    switch (theButton->GetId()) {
    case kInboxButton:
        // One unsuitable item refuses the whole drag, as the flags describe the drag and not its
        // single objects.
        isAccepted = !theBrowserDrag->myHasLocalItem && !theBrowserDrag->myHasItemInInbox;
        break;
    case kArchivesButton:
        isAccepted = !theBrowserDrag->myHasSystemFolder && !theBrowserDrag->myHasItemInArchives
                     && !theBrowserDrag->myHasItemWithoutContent && !theBrowserDrag->myHasInboxFolder;
        break;
    default:
        break;
    }
    theBrowserDrag->SetDragCursor(isAccepted);
    return isAccepted;
}

int zKesToolbar::DragOver(const cPoint&, cDragDrop& theDrag)
{
    return IsAcceptedHere(theDrag) ? 1 : 0;
}

// The drop asks the drag-over's question again: a drop that the rules refuse adds nothing,
// whatever the library did with the refusal.
int zKesToolbar::Drop(const cPoint&, cDragDrop& theDrag)
{
    if (!IsAcceptedHere(theDrag))
        return 0;
    // The accepted test guarantees a current button, and that the drag is a zBrowserDrop, which
    // the static casts in both drop methods rely on.
    if (zDropButton::GetCurrent()->GetId() == kArchivesButton)
        DropOnArchives(theDrag);
    else
        DropOnInbox(theDrag);
    return 1;
}

void zKesToolbar::DropOnArchives(cDragDrop& theDrag)
{
    constexpr uint16_t kWholeDepth = uint16_t(-100);
    for (const auto& theObject : static_cast<zBrowserDrop&>(theDrag).GetObjects()) {
        zItemLocker theLocker(theObject->GetFirstzOID());
        auto* theItem = theLocker.GetPtrAs<zItem>();
        // An object that cannot be opened or copied is passed over and the rest still go in.
        if (!theItem)
            continue;
        zOID theCopy;
        theItem->Duplicate(theCopy, kArchiveFolderzOID, kNullzOID, true, kWholeDepth);
        zItemLocker theCopyLocker(theCopy);
        auto* theCopyItem = theCopyLocker.GetPtrAs<zItem>();
        if (theCopy.IsNull() || !theCopyItem)
            continue;
        // SetBusy answers false when the copy was busy already. In that case the mark belongs to
        // someone else and is left in place after the commit.
        const bool wasBusy = !theCopyItem->SetBusy();
        theCopyItem->Commit(kSystemTaskManagerzOID);
        if (!wasBusy)
            theCopyItem->ClearBusy();
    }
}

void zKesToolbar::DropOnInbox(cDragDrop& theDrag)
{
    zItemLocker theInbox(kInboxFolderzOID);
    auto* theFolder = theInbox.GetPtrAs<zFolder>();
    if (!theFolder)
        return;
    // The last argument is 1 here, whereas zCheckSurcharge passes 0 for items the user was just
    // asked about.
    for (const auto& theObject : static_cast<zBrowserDrop&>(theDrag).GetObjects())
        theFolder->AddChild(theObject->GetFirstzOID(), kEndPositionzOID, 1);
}

void zKesToolbar::Draw(cDeviceContext& theDC, const cRect& theUpdateRect)
{
    // The base draws first, so that the line along the top edge lies over its painting.
    cPane::Draw(theDC, theUpdateRect);
    const cPen thePen(1, GetSysColor(COLOR_BTNTEXT));
    const cPen thePrevious = theDC.SelectPen(thePen);
    theDC.MoveTo(0, 0);
    theDC.LineTo(GetClientRect().GetRight(), 0);
    // The old pen goes back before thePen is destroyed at the end of the function.
    theDC.SelectPen(thePrevious);
}
