// zVWItem: showing another item in the viewer's place (ShowItem), and the item shown anew in its
// window (8375). At the top the new item is opened into the viewer's window; the open puts it in
// a window at the same place and this viewer's window goes once that has been made. Embedded, the
// new item's viewer takes this one's place in the enclosing viewer.

#include "viewers/item_viewer.h"

#include "bookdesign/bd_layout.h"
#include "items/folder.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "platform/ui/application.h"
#include "platform/ui/pane.h"
#include "protocol/connection_helper.h"
#include "viewers/inspector_director.h"
#include "viewers/item_inspect.h"
#include "viewers/viewer_window.h"

namespace {

void ShowPane(cPane* thePane, bool theIsShown)
{
    if (thePane)
        thePane->Show(theIsShown ? 1 : 0);
}

}   // namespace

void zVWItem::ShowItem(const zOID& theItem, uint32_t theFlags, zBookDesignID theDesign)
{
    ShowItemWith(theItem, theFlags, theDesign, true);
}

void zVWItem::OpenItem(int32_t theDesign, uint32_t theFlags, const zOID& theItem)
{
    ShowItemWith(theItem, theFlags, zBookDesignID(theDesign), false);
}

void zVWItem::ShowItemWith(const zOID& theItem, uint32_t theFlags, zBookDesignID theDesign, bool theKeepsLayout)
{
    if (theItem.IsNull())
        return;
    zViewerWindow* window = GetViewerWindow();
    zVWCollection* enclosure = GetEnclosure();
    zInspectArguments open;
    if (enclosure) {
        open.mySupervisor = this;
        open.myEnclosure = enclosure->GetDrawPane();
        open.myPassesFailures = true;
    } else {
        open.mySupervisor = cApplication::GetCurrent();
        open.myEnclosure = window;
    }
    open.myNavigator = GetNavigator();
    open.myCursor = myCursor;
    open.myCriteria = theFlags != 0 ? theFlags : 1;
    open.myDesign = theDesign;
    zOID own = GetItemzOID();
    zOID asked = theItem;
    bool isFolder = false;
    {
        zItemLocker locker(own);
        isFolder = dynamic_cast<zFolder*>(locker.GetPtrAs<zItem>()) != nullptr;
    }
    if (asked.IsSameObject(own) && !isFolder) {
        // Embedded viewers are rebuilt by their enclosing viewer.
        if (enclosure || !window)
            return;
        // The same design and layout, anew.
        if (open.myDesign.IsNull())
            open.myDesign = GetBookDesignID();
        if (const zBDLayout* layout = GetLayout(); layout && theKeepsLayout)
            open.myCriteria = layout->GetLayoutNumber();
        const std::shared_ptr<const bool> alive = GetAliveToken();
        cPane* pane = GetOuterPaneVirtual();
        ShowPane(pane, false);
        zItemLocker locker(own);
        if (auto* item = locker.GetPtrAs<zItem>())
            InspectItem(*item, open);
        // A close the user refused leaves this viewer where it was.
        if (*alive)
            ShowPane(pane, true);
        return;
    }
    // A top viewer outside a window has nowhere to show another item.
    if (!enclosure && !window)
        return;
    SetState(kBeingReplaced, true);
    try {
        if (!theItem.IsInStore()) {
            // On line the item is fetched and waited for; off line the user is asked.
            zConnectionHelper helper(this, theItem, zOID(), false);
            const uint16_t answer = helper.MakeItemAvailable();
            if (answer == zConnectionHelper::kCancel || answer == zConnectionHelper::kAddToInbox)
                throw xUserDidntConnect();
            if (answer == zConnectionHelper::kConnect && !theItem.IsInStore()) {
                SetState(kBeingReplaced, false);
                return;
            }
        }
    } catch (...) {
        SetState(kBeingReplaced, false);
        throw;
    }
    zItemLocker locker(theItem);
    auto* item = locker.GetPtrAs<zItem>();
    if (!item) {
        SetState(kBeingReplaced, false);
        return;
    }
    cPane* pane = GetOuterPaneVirtual();
    ShowPane(pane, false);
    // Cancel, and a save that fails, keep this viewer with its edits; any later failure closes an
    // edited top viewer, whose edits the answer has saved or dropped by then.
    bool keepsViewer = false;
    const std::shared_ptr<const bool> alive = GetAliveToken();
    try {
        if (IsEditable() && IsChanged()) {
            switch (ConfirmUploadChanges()) {
            case kYes:
                keepsViewer = true;
                HandleCommand(kCmdSave, nullptr, 1);
                keepsViewer = false;
                break;
            case kNo:
                DropChanges();
                break;
            case kCancel:
                keepsViewer = true;
                throw xUserDidntConnect();
            default:
                break;
            }
        }
        InspectItem(*item, open);
        // The open has taken this viewer's place, which is gone now; or it failed and said so.
        if (!*alive)
            return;
        SetState(kBeingReplaced, false);
        ShowPane(pane, true);
    } catch (...) {
        if (!*alive)
            throw;
        // At the top the window goes, with the edits the answer saved or dropped; an embedded
        // viewer has no window of its own to close and is shown again.
        if (IsEditable() && !keepsViewer && !enclosure) {
            if (zInspectorDirector* director = GetInspectorDirector())
                director->CloseViewer(this);
            try {
                throw;
            } catch (const xUserDidntConnect&) {
                return;
            }
        }
        SetState(kBeingReplaced, false);
        ShowPane(pane, true);
        if (auto* top = dynamic_cast<zVWItem*>(GetSuperEnclosure()))
            top->UpdateCommandStates();
        throw;
    }
}

void zVWItem::DropChanges()
{
    const zOID own = GetItemzOID();
    {
        zItemLocker locker(own);
        if (auto* item = locker.GetPtrAs<zItem>()) {
            const bool isLocked = item->SetBusy();
            item->Revert(false);
            // The revert may have put a fresh copy in the item's place.
            zItemLocker fresh(own);
            if (auto* after = fresh.GetPtrAs<zItem>(); after && isLocked)
                after->ClearBusy();
        }
    }
    ForEachViewer([](zVWView& theViewer) {
        theViewer.SetState(VW_CHANGED_STATE, false);
        return 0;
    });
}
