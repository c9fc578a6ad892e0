// zVWItem: loading the item's content. The viewer builds at once from the store when it may;
// otherwise it asks the service for the item, the window's waiting indicator follows the waiter,
// and the waiter's notice (8622, 8640, 8642 or 8646) builds the viewer once the answer is in.

#include "viewers/item_viewer.h"

#include "bookdesign/bd_key.h"
#include "items/folder.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "items/transferable.h"
#include "platform/frame/error_message.h"
#include "platform/frame/app_holders.h"
#include "platform/frame/kes_general.h"
#include "protocol/circuit_manager.h"
#include "protocol/connection_helper.h"
#include "protocol/replicate_parameters.h"
#include "protocol/replicate_waiter.h"
#include "protocol/status_response.h"
#include "protocol/waiter.h"
#include "protocol/waiter_notifyee.h"
#include "shell/surcharge.h"
#include "viewers/inspector_director.h"
#include "viewers/text_pane.h"
#include "viewers/viewer_window.h"

namespace {

constexpr uint16_t kREPLICATEPARAMSPROP = 364, kNOSUPPRESSSUBREPLICATE = 323;
constexpr uint16_t kHeldLocally = 0x40;
constexpr uint16_t kEditableFlags = 0x22C0, kBranchFlags = 0x12C0;
constexpr uint16_t kWaitForArrival = 3;

// The item's held content bits with 0x40 added; 0 when it is not in the store.
uint16_t ReplicateFlagsOf(const zOID& theItem)
{
    zItemLocker locker(theItem);
    const auto* item = locker.GetPtrAs<zItem>();
    return item ? item->GetReplicateFlags() : 0;
}

// The service's refusals of an item, by the status of the waiter's answer, with the names an
// embedded viewer shows for them.
struct RefusalName {
    uint16_t myStatus;
    const char* myText;
};
constexpr RefusalName kRefusalNames[] = {
    {zStatusResponseSM::kNonexistentFolder, "KESERR_VW_SM_NONEXISTENTFOLDER"},
    {zStatusResponseSM::kNonexistentItem, "KESERR_VW_SM_NONEXISTENTITEM"},
    {zStatusResponseSM::kReadPermissions, "KESERR_VW_SM_READPERMISSIONS"},
    {zStatusResponseSM::kItemUnavailable, "KESERR_VW_SM_ITEMUNAVAILABLE"},
    {zStatusResponseSM::kNotSupported, "KESERR_VW_SM_NOTSUPPORTED"},
    {zStatusResponseSM::kInvalidRequest, "KESERR_VW_SM_INVALIDREQUEST"},
    {zStatusResponseSM::kCircuitAborted, "KESERR_VW_CONNECTIONFAILURE"},
    {zStatusResponseSM::kCircuitClosed, "KESERR_VW_USERDIDNTCONNECT"},
};

// The name of the refusal that theWaiter's answer holds; null when it holds none.
const char* RefusalOf(const cObject* theWaiter)
{
    const auto* waiter = dynamic_cast<const zWaiter*>(theWaiter);
    const auto* status = waiter ? dynamic_cast<const zStatusResponseSM*>(waiter->GetAnswer()) : nullptr;
    if (!status)
        return nullptr;
    for (const RefusalName& refusal : kRefusalNames)
        if (refusal.myStatus == status->GetStatus())
            return refusal.myText;
    return nullptr;
}

}   // namespace

zVWItem::ReplicateRequest zVWItem::GetReplicateRequest()
{
    ReplicateRequest request;
    zItemLocker locker(GetItemzOID());
    auto* item = locker.GetPtrAs<zItem>();
    if (item && (item->GetReplicateFlags() & kHeldLocally)) {
        if (IsEditable())
            request.myFlags = kEditableFlags;
        else if (dynamic_cast<zFolder*>(item))
            request.myFlags = kBranchFlags;
    }
    return request;
}

zVWItem::ReplicateRequest zVWItem::GetRequestWithDesignFlags(bool& theHasDesignFlags)
{
    ReplicateRequest request = GetReplicateRequest();
    uint32_t flags = 0;
    theHasDesignFlags = GetElement() && GetULong(zBDKey(kREPLICATEPARAMSPROP), flags);
    if (theHasDesignFlags)
        request.myFlags = uint16_t(flags);
    return request;
}

zWaiter* zVWItem::SendReplicateRequest(const ReplicateRequest& theRequest, uint16_t theDepth, uint16_t& theStatus)
{
    zReplicateParameters parameters(theRequest.myFlags, theRequest.myPriority);
    parameters.SetDepth(theDepth);
    return zReplicateWaiter::ReplicateWithParameters(GetItemzOID(), parameters, theRequest.myPriority, theStatus);
}

zWaiter* zVWItem::FindSharedWaiter()
{
    auto* above = dynamic_cast<zVWItem*>(GetEnclosure() ? GetEnclosure()->GetItemViewer() : nullptr);
    zWaiter* shared = above ? above->GetPendingWaiter() : nullptr;
    // Only a wait that is still going on tells anyone again.
    if (!shared || !shared->IsBusy())
        return nullptr;
    uint16_t own = 0;
    if (LookupOwnEnum(zBDKey(kNOSUPPRESSSUBREPLICATE), own, 0) && own)
        return nullptr;
    const zOID shown = GetItemzOID();
    if (shared->IsWaitingFor(shown))
        return shared;
    auto* replicate = dynamic_cast<zReplicateWaiter*>(shared);
    if (!replicate)
        return nullptr;
    zItemLocker locker(replicate->GetItem());
    const auto* folder = locker.GetPtrAs<zFolder>();
    return folder && folder->HasChild(shown) ? shared : nullptr;
}

void zVWItem::ConfirmSurcharge()
{
    const zOID shown = GetItemzOID();
    {
        zItemLocker locker(shown);
        auto* item = locker.GetPtrAs<zItem>();
        // Only content that costs money and is not here yet is asked about; a surrogate holds
        // nothing of its item.
        const bool isHeld = !item || (!item->IsSurrogate() && item->IsContentHeld()) || item->IsExplicitProtection();
        if (!item || item->GetSurcharge(2) <= 0 || isHeld)
            return;
    }
    zCheckSurcharge check(shown, GetApplication(), 1);
    if (check.Confirm(2))
        return;
    throw xUserDidntConnect();
}

bool zVWItem::StartLoading(uint16_t theValue, zWaiter* theWaiter)
{
    (void)theValue;
    // The factory has checked the resources already.
    const bool isWaiting = IsLoadPending() && AskForContent(theWaiter);
    // Until the build gives the viewer its pane, an embedded viewer stands in a text pane at its
    // place, and so does a top viewer about to be built, in its window.
    if (!IsState(VW_DORMANT_STATE) && (GetEnclosure() || !IsLoadPending()))
        MakeStandInPane();
    return isWaiting;
}

void zVWItem::MakeStandInPane()
{
    Placement placement;
    int32_t height = kStandInHeight, width = kStandInWidth;
    // The stand-in gets no border pane: the build adds the design's.
    const bool hasBorder = IsState(VW_BORDER_ADDED_STATE);
    SetState(VW_BORDER_ADDED_STATE, true);
    GetGeometryParams(placement, height, width);
    SetState(VW_BORDER_ADDED_STATE, hasBorder);
    cView* enclosing = GetEnclosure() ? static_cast<cView*>(placement.myEnclosingPane) : GetViewerWindow();
    if (!enclosing)
        return;
    auto pane = std::make_unique<zTextPane>(enclosing, this, placement.ToGeometry(width, height));
    // A galley shows it where it places it.
    pane->Show(IsGalleyPlaced() ? 0 : 1);
    SetPane(std::move(pane));
}

bool zVWItem::AskForContent(zWaiter* theWaiter)
{
    bool hasDesignFlags = false;
    const ReplicateRequest request = GetRequestWithDesignFlags(hasDesignFlags);
    const zOID shown = GetItemzOID();
    const bool connected = IsConnected();
    // While connected the viewer always asks for a current copy; off line the store's copy serves
    // when it holds what the viewer shows.
    if (!connected && (ReplicateFlagsOf(shown) & kHeldLocally)) {
        zItemLocker locker(shown);
        const auto* item = locker.GetPtrAs<zItem>();
        // A surrogate holds nothing of its item, whatever its flags say.
        const bool present = item && !item->IsSurrogate()
                             && (hasDesignFlags ? item->GetMissingContent(request.myFlags) == 0 : item->IsContentHeld());
        if (present) {
            SetLoadPending(false);
            return false;
        }
    }
    // The price is agreed to before anything is asked for, the connection before the request.
    ConfirmSurcharge();
    if (!connected) {
        zConnectionHelper helper(this, shown, zOID(), true);
        if (!helper.ConnectOrRefuse())
            throw xHostConnectionFailure();
    }
    zWaiter* waiter = theWaiter;
    if (!waiter && GetEnclosure())
        waiter = FindSharedWaiter();
    if (!waiter) {
        uint16_t status = 0;
        waiter = SendReplicateRequest(request, 0, status);
    }
    if (!waiter) {
        // Nothing to ask, or no connection to ask over: what the store holds is shown.
        SetLoadPending(false);
        return false;
    }
    myPendingWaiter = waiter;
    if (zViewerWindow* window = GetEnclosure() ? nullptr : GetViewerWindow())
        window->WatchWaiter(waiter);
    if (request.myMode == kWaitForArrival) {
        // An item in the store has arrived already: the viewer is built now, and what the request
        // brings (a folder's list) reaches the tree as it comes.
        if (shown.IsInStore()) {
            SetLoadPending(false);
            return false;
        } else {
            waiter->AddBureaucratNotifyee(this, kCmdRebuildWhenStored, zWaiterNotifyee::kOnArrival);
            waiter->AddBureaucratNotifyee(this, kCmdRebuildUnlessLaidOut, zWaiterNotifyee::kWhenDone);
        }
    } else if (myLinkzOID.IsNull()) {
        waiter->AddBureaucratNotifyee(this, kCmdRebuild, request.myMode);
    } else {
        waiter->AddBureaucratNotifyee(this, kCmdRebuildWhenArrived, zWaiterNotifyee::kOnArrival);
        waiter->AddBureaucratNotifyee(this, kCmdRebuildUnlessLaidOut, zWaiterNotifyee::kWhenDone);
    }
    return true;
}

bool zVWItem::CheckReplicateAnswer(cObject* theWaiter)
{
    uint16_t code = kNotInStoreNotice;
    bool ok = true;
    const char* refusal = RefusalOf(theWaiter);
    if (refusal) {
        ok = false;
        code = kNotFetchedNotice;
    }
    if (ReplicateFlagsOf(GetItemzOID()) == 0)
        ok = false;
    if (ok)
        return true;
    // At the top the window goes; embedded, the viewer says why in its stand-in and stays
    // unbuilt.
    auto* standIn = GetEnclosure() ? dynamic_cast<zTextPane*>(GetOwnPane()) : nullptr;
    if (standIn) {
        standIn->SetText(refusal ? refusal : "");
    } else {
        cErrorMessage notice(code);
    }
    if (!GetEnclosure())
        CloseWindow(1);
    if (zCircuitManager* manager = zCircuitManager::Get())
        manager->ForgetBureaucrat(this);
    return false;
}

void zVWItem::RebuildAfterWait(cObject* theWaiter)
{
    const bool cameFromWaiter = dynamic_cast<zWaiter*>(theWaiter) != nullptr;
    const bool cameUpPending = IsLoadPending();
    if (cameFromWaiter) {
        if (!CheckReplicateAnswer(theWaiter)) {
            myPendingWaiter = nullptr;
            return;
        }
        zItemLocker locker(GetItemzOID());
        const bool isFolder = dynamic_cast<zFolder*>(locker.GetPtrAs<zItem>()) != nullptr;
        if (IsConnected() && !isFolder && !myHasAskedAgain) {
            myHasAskedAgain = true;
            bool hasDesignFlags = false;
            const ReplicateRequest request = GetRequestWithDesignFlags(hasDesignFlags);
            if (request.myMode == 1) {
                uint16_t status = 0;
                zWaiter* again = SendReplicateRequest(request, 0, status);
                if (again) {
                    myPendingWaiter = again;
                    again->AddBureaucratNotifyee(this, kCmdRebuild, zWaiterNotifyee::kWhenDone);
                    return;
                }
                // A refused request leaves the viewer with the copy the first answer brought,
                // which the check above found in the store.
            }
        }
    }
    try {
        Rebuild();
    } catch (...) {
        myPendingWaiter = nullptr;
        // A viewer that came up waiting leaves no empty window behind; the close is posted, so a
        // second one for the same viewer closes nothing.
        if (cameUpPending && !GetEnclosure())
            CloseWindow(1);
        throw;
    }
    myPendingWaiter = nullptr;
}

int zVWItem::HandleLoadingCommand(uint16_t theCommand, cObject* theArgument)
{
    if (IsState(VW_LAID_OUT_STATE))
        return 1;
    auto* waiter = dynamic_cast<zWaiter*>(theArgument);
    switch (theCommand) {
    case kCmdRebuildWhenStored:
        if (!GetItemzOID().IsInStore())
            return 1;
        break;
    case kCmdRebuildWhenArrived:
        if (waiter && waiter->IsWaitingFor(GetItemzOID()))
            return 1;
        break;
    default:
        break;
    }
    RebuildAfterWait(theArgument);
    return 1;
}
