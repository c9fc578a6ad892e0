#include "viewers/item_viewer.h"

#include "bookdesign/bd_elem.h"
#include "bookdesign/consistency.h"
#include "items/item.h"
#include "platform/core/dyn_string.h"
#include "platform/core/resource_templates.h"
#include "platform/frame/message_box.h"
#include "platform/ui/application.h"
#include "protocol/circuit_manager.h"
#include "viewers/inspector_director.h"
#include "viewers/post_viewer_command.h"
#include "viewers/viewer_window.h"

namespace {

constexpr const char* kSource = "vwitem.cpp";
constexpr uint16_t kCRITERIA = 329, kTITLE = 294, kNEWTITLEPROP = 365;
// The design's criteria bit that asks an item window to close when editorial mode asks.
constexpr uint16_t kCloseOnRequestCriteria = 0x4;

std::string_view UploadText(uint16_t theId)
{
    static const std::optional<cStringListResource> theList = cStringListResource::Find(zVWItem::kUploadStrings);
    if (!theList)
        return {};
    return theList->FindText(theId).value_or(std::string_view());
}

// The item's edits go back to what is stored, under its busy mark.
void RevertItem(const zOID& theItem)
{
    zItemLocker locker(theItem);
    auto* item = locker.GetPtrAs<zItem>();
    if (!item)
        return;
    item->SetBusy();
    item->Revert(false);
}

void ClearBusy(const zOID& theItem)
{
    zItemLocker locker(theItem);
    if (auto* item = locker.GetPtrAs<zItem>())
        item->ClearBusy();
}

}   // namespace

zVWItem::zVWItem(zVWCollection* theEnclosure, cBureaucrat* theSupervisor, const zBDElem* theElement, uint16_t* theIndex,
                 uint16_t theViewerType, const zInspectParameters& theRecord)
    : zVWCollection(theEnclosure, theSupervisor, theElement, theIndex, theViewerType),
      myDirector(dynamic_cast<zInspectorDirector*>(theRecord.myDirector)), myNavigator(theRecord.myNavigator),
      myCursor(theRecord.myCursor), myWindowID(theRecord.myWindowID), myHolder(theRecord.myItemzOID),
      myBookDesignID(theRecord.myBookDesignID), myLayout(theRecord.myLayout), myTopLevel(theRecord.myTopLevel),
      myLinkzOID(theRecord.myLinkzOID ? *theRecord.myLinkzOID : zOID())
{
    SetState(theRecord.myStateFlags, true);
    if (!theEnclosure) {
        IncrementSelection();
        if (myDirector) {
            myDirector->SetViewer(myWindowID < 0 ? 0 : myWindowID, this);
            // Commands the tree does not take go on to the director.
            if (!theSupervisor)
                SetSupervisor(myDirector);
        }
        BD_CHECK(0 != myBookDesignID.getIDInto16Bits(), kSource);
        if (zViewerWindow* window = GetViewerWindow()) {
            window->SetViewer(this);
            if (!zInspectorDirector::IsPrinting())
                window->Show(1);
        }
    } else if (myBookDesignID.getIDInto16Bits() == 0) {
        for (zVWCollection* above = theEnclosure; above; above = above->GetEnclosure()) {
            if (above->IsItemViewer() && above->GetBookDesignID().getIDInto16Bits() != 0) {
                myBookDesignID = above->GetBookDesignID();
                break;
            }
        }
    }
    myDesignLocker.Lock(myBookDesignID.GetzOID());
}

zVWItem::~zVWItem()
{
    zInspectorDirector* director = GetInspectorDirector();
    if (IsEditable() && GetElement() && director) {
        const zOID item = GetItemzOID();
        if (!director->GetSaveFlag() || IsState(VW_BUILD_FAILED_STATE)) {
            ClearBusy(item);
        } else {
            // A save that failed left the edits unstored: reverting now would drop them and queue
            // the old copy, so they stay as they are.
            if (!director->HasSaveFailed()) {
                RevertItem(item);
                zItemLocker locker(item);
                if (auto* reverted = locker.GetPtrAs<zItem>())
                    reverted->Commit(kSystemTaskManagerzOID);
            }
            ClearBusy(item);
            director->SetSaveFlag(false);
        }
    }
    if (zCircuitManager* manager = zCircuitManager::Get())
        manager->ForgetBureaucrat(this);
    DestroySubviewers();
    if (!GetEnclosure()) {
        if (zViewerWindow* window = GetViewerWindow(); window && window->GetViewer() == this)
            window->SetViewer(nullptr);
        if (myDirector)
            myDirector->RemoveViewer(this);
    }
}

const zBDLayout* zVWItem::GetLayout() const
{
    if (myLayout)
        return myLayout;
    return GetEnclosure() ? GetEnclosure()->GetLayout() : nullptr;
}

zInspectorDirector* zVWItem::GetInspectorDirector() const
{
    if (myDirector || !GetEnclosure())
        return myDirector;
    zVWView* top = const_cast<zVWItem*>(this)->GetSuperEnclosure();
    auto* topItem = dynamic_cast<zVWItem*>(top);
    return topItem && topItem != this ? topItem->GetInspectorDirector() : nullptr;
}

zViewerWindow* zVWItem::GetViewerWindow() const
{
    zInspectorDirector* director = GetInspectorDirector();
    return director ? director->GetViewerWindow() : nullptr;
}

int zVWItem::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    switch (theCommand) {
    case kCmdClose:
        if (GetEnclosure())
            break;
        CloseWindow(theWord);
        return 1;
    case kCmdSave:
    case kCmdSaveAlso:
        Save();
        return 1;
    case kCmdSaveDraft:
        SaveDraft();
        return 1;
    case kCmdCloseCriteria:
        HandleCloseCriteria(dynamic_cast<zCloseCriteriaResult*>(theArgument));
        return 1;
    case kCmdItemChanged:
        RefreshFromItem();
        return 1;
    default:
        break;
    }
    // What the supervisor sent down and nothing here takes does not go back up to it.
    if (theCommand != ID_CMD_DEFERRED_UPDATE && theArgument && theArgument == GetSupervisor())
        return 0;
    return zVWCollection::HandleCommand(theCommand, theArgument, theWord);
}

void zVWItem::Update()
{
    if (IsState(VW_BUILD_FAILED_STATE))
        return;
    if (!GetEnclosure())
        SetWindowTitle();
    zVWCollection::Update();
}

void zVWItem::Refresh()
{
    zVWCollection::Refresh();
    if (!GetEnclosure())
        SetWindowTitle();
}

void zVWItem::SetWindowTitle()
{
    BD_CHECK(nullptr == GetEnclosure(), kSource);
    zViewerWindow* window = GetViewerWindow();
    if (!window)
        return;
    zItemLocker locker(GetItemzOID());
    const auto* item = locker.GetPtrAs<zItem>();
    std::unique_ptr<cDynString> title;
    if (item && !item->HasState(zStorable::kHasRecord))
        GetStringOrDefault(zBDKey(kNEWTITLEPROP), title, nullptr);
    if (!title)
        GetStringOrDefault(zBDKey(kTITLE), title, nullptr);
    if (title)
        window->SetTitle(title->View());
    else if (item)
        window->SetTitle(item->GetTitle().View());
}

void zVWItem::HandleAction(uint16_t, cObject*)
{
}

void zVWItem::RefreshFromItem()
{
    // A tree still being laid out shows the item as it is anyway; an editable one keeps the
    // user's changes.
    const bool isLaidOut = ForEachViewer([](zVWView& theViewer) { return theViewer.IsState(VW_LAID_OUT_STATE) ? 0 : 1; }) == 0;
    if (!isLaidOut || IsEditable())
        return;
    Refresh();
}

void zVWItem::CloseWindow(uint16_t)
{
    // After the current message: the close destroys this viewer. The director only compares the
    // viewer with its windows' viewers, so a viewer gone meanwhile closes nothing.
    if (zInspectorDirector* director = GetInspectorDirector())
        zPostViewerCommand::Post(kCmdClose, director, static_cast<cObject*>(this), 0);
}

void zVWItem::Save()
{
    if (!IsChanged() || IsState(VW_BUILD_FAILED_STATE))
        return;
    SaveToItem();
    if (zInspectorDirector* director = GetInspectorDirector())
        director->HandleCommand(kCmdSave, this, 1);
}

void zVWItem::SaveDraft()
{
    if (!IsChanged())
        return;
    SaveToItem();
    if (zInspectorDirector* director = GetInspectorDirector())
        director->HandleCommand(kCmdSaveDraft, this, 1);
}

void zVWItem::HandleCloseCriteria(zCloseCriteriaResult* theResult)
{
    if (theResult)
        theResult->myStatus = 0;
    uint16_t criteria = 0;
    if (!GetInheritedEnum(zBDKey(kCRITERIA), criteria) || !(criteria & kCloseOnRequestCriteria))
        return;
    zInspectorDirector* director = GetInspectorDirector();
    if (!director)
        return;
    director->CloseViewer(this);
    if (!theResult)
        return;
    // This viewer may be gone now: only the director is asked.
    theResult->myStatus = director->GetViewerCount() > 0 && !director->IsDeleting() ? 2 : 1;
}

uint16_t zVWItem::ConfirmUploadChanges()
{
    zItemLocker locker(GetItemzOID());
    const auto* item = locker.GetPtrAs<zItem>();
    cMessageBox box(GetViewerWindow(), kUploadBox);
    box.SetTitle(UploadText(kUploadTitle));
    box.SetText(UploadText(kUploadText));
    box.SetArgument(1, item ? std::string_view(item->GetTitle().View()) : std::string_view());
    switch (box.Run()) {
    case kYesButton: return kYes;
    case kNoButton: return kNo;
    case kCancelButton: return kCancel;
    default: return kOther;
    }
}
