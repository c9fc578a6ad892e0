// zItem: refreshing the item from the service, opening it, the item commands, and the
// add-to-folder and upload work that goes to the service.

#include "items/item.h"

#include "items/cmd_id.h"
#include "platform/frame/error_message.h"
#include "bookdesign/book_design_id.h"
#include "bookdesign/section_table.h"
#include "platform/core/object_list.h"
#include "items/folder.h"
#include "items/item_creation_context.h"
#include "items/item_services.h"
#include "items/item_locker.h"
#include "items/item_p.h"
#include "protocol/folder_request.h"
#include "protocol/item_request.h"
#include "protocol/operation_parameters.h"
#include "protocol/replicate_parameters.h"
#include "protocol/replicate_waiter.h"
#include "protocol/response_waiter.h"
#include "protocol/upload_waiter.h"
#include "documents/document.h"
#include "protocol/request_context.h"
#include "store/pod.h"
#include "store/global_data.h"
#include "tasks/add_item_task.h"
#include "tasks/remove_item_task.h"
#include "tasks/task_manager.h"
#include "tasks/upload_to_folder_task.h"

#include <memory>

namespace {

constexpr uint16_t kNotConnectedStatus = 1004;
constexpr uint16_t kDiscontinuedStatus = 34;
constexpr uint16_t kOutgoingMailNotice = 13171;
constexpr uint16_t kDefinitionExtents = 0x2C0;

void ShowNotice(uint16_t theCode) { cErrorMessage notice(theCode); }

// Keeps the folder locked for the length of the call and passes a null position with the child. If
// the id does not lead to a zFolder, nothing is added and the caller is not told, so DoItemCommand
// answers 1 for its copy commands either way.
void AddAsFirstChild(const zOID& theFolder, const zOID& theChild)
{
    zItemLocker locker(theFolder);
    if (auto* folder = locker.GetPtrAs<zFolder>())
        folder->AddChild(theChild, kNullzOID);
}

} // namespace

// Carries the priority twice, once inside the parameters and once as the value StartReplication
// prefers. theStatus may be null; when given, it is written on null answers too.
zWaiter* zItem::Replicate(uint16_t theFlags, uint16_t, uint16_t thePriority, uint16_t* theStatus)
{
    uint16_t status = 0;
    zWaiter* waiter = StartReplication(zReplicateParameters(theFlags, thePriority), status, thePriority);
    if (theStatus)
        *theStatus = status;
    return waiter;
}

// A null waiter alone does not mean failure, so read theStatus with it: 0 can mean there was
// nothing to ask, while 34 and 1004 name a refusal.
zWaiter* zItem::StartReplication(const zReplicateParameters& theParameters, uint16_t& theStatus, uint16_t theValue)
{
    PrepareReplication();
    theStatus = 0;
    // Items that are not service copies stop here unless the whole item is asked for at depth 3.
    // Open's 0x2FC0 is depth 2, so such stationery gets a null waiter and opens without a refresh.
    if (IsServiceOrTemporary(GetzOID()) && !HasState(kFromService) && theParameters.GetDepth() != 3) {
        theStatus = IsDiscontinued() ? kDiscontinuedStatus : 0;
        return nullptr;
    }
    if (!IsConnected()) {
        theStatus = kNotConnectedStatus;
        return nullptr;
    }
    // An item in a folder refreshed in this session counts as refreshed.
    const uint16_t session = GetCurrentSession();
    // Once mySession is current the parents are not searched again. Each parent is locked for its
    // own turn only, and one that is absent or no folder is passed over. A match stamps the item
    // but does not stop the request below.
    if (mySession != session) {
        for (uint16_t i = 0; i < myParents.GetCount(); ++i) {
            zItemLocker parent(myParents.Get(i));
            const auto* folder = parent.GetPtrAs<zFolder>();
            if (folder && folder->GetFolderSession() == session) {
                mySession = session;
                SetStateFlags(kChanged, true);
                break;
            }
        }
    }
    // A theValue of 0 means no override, and the priority inside theParameters counts.
    return zReplicateWaiter::StartFor(GetzOID(), theParameters, theValue != 0 ? theValue : theParameters.GetPriority(),
                                      theStatus);
}

// Each path answers 0; the one effect is the call to FetchDefinitions. Parts of other items, a
// theWord of 0 and the secondary record do not lead there.
uint16_t zItem::OnPartArrived(zReplicateWaiter& theWaiter, uint16_t, int16_t, uint16_t theWord)
{
    if (theWord == 0 || theWaiter.GetArrivedzOID() != GetzOID())
        return 0;
    const uint16_t part = theWaiter.GetArrivedPart();
    if (part == kSecondaryIndex)
        return 0;
    // A pod counts only if it can be locked in the store under this item's id and has flag 0x200,
    // so it must be stored before this is called.
    if (part >= kFirstPodIndex) {
        zItemLocker locker(GetzOID(), part);
        const auto* pod = locker.GetPtrAs<zPod>();
        if (!pod || (pod->GetFlags() & 0x200) == 0)
            return 0;
    }
    // Several arriving parts can pass this test. The mark FetchDefinitions sets on the waiter
    // makes the later calls do nothing.
    if (GetMissingContent(0x2C0) == 0)
        FetchDefinitions(theWaiter);
    return 0;
}

// Answers null when there is nothing to ask: for a local id, for a shallower refresh of an item
// that is not a service copy, and for an update without content. Otherwise the caller owns the
// request.
std::unique_ptr<zItemRequestSM> zItem::BuildRefreshRequest(uint16_t theFlags, uint16_t thePriority)
{
    if (GetzOID().GetKind() == zOID::kLocalKind)
        return nullptr;
    // Both bits have to be set, hence the comparison with the mask. 0x2FC0 & 0x3000 gives 0x2000
    // and goes on to the update request below. This test precedes the one for kFromService, so
    // depth 3 can also fetch an item that is not a service copy yet, matching the exception in
    // StartReplication.
    if ((theFlags & 0x3000) == 0x3000) {
        // Depth 3 asks for the whole item again, whatever the stored copy's time says.
        SetLastModified(cTimeStamp(0));
        return std::make_unique<zItemRequestSM>(GetzOID(), uint16_t(theFlags | GetReplicateFlags()), thePriority);
    }
    if (!HasState(kFromService))
        return nullptr;
    auto update = std::make_unique<zItemUpdateRequestSM>(GetzOID(), theFlags, thePriority);
    // The update request works out its own content when built; a content word of 0 means it would
    // ask for nothing, so it is dropped here.
    if (update->GetContentWord() == 0)
        return nullptr;
    return update;
}

void zItem::FetchDefinitions(zReplicateWaiter& theWaiter)
{
    // The waiter carries the mark, so the definitions are asked for once per waiter, not once per
    // item.
    if (!theWaiter.MarkDefinitionsFetched())
        return;
    // The item's own design and the one its product's section uses instead, each kept in
    // "BOOKDESIGNS" and asked for under one context for that folder.
    auto context = std::make_unique<zRequestContext>(kBookDesignsFolderzOID, cTimeStamp::Now(), 0);
    // Either id may be null and is then skipped. If both are, no request is made and the context
    // is freed at the end of the method.
    for (const zOID& definition : {zBookDesignID(myDesignID).GetzOID(), zSectionTable::Lookup(myProduct)}) {
        if (definition.IsNull())
            continue;
        AddAsFirstChild(kBookDesignsFolderzOID, definition);
        theWaiter.RequestItem(context.get(), 0, definition, kDefinitionExtents, 0, 0);
    }
    // RequestItem gets only a raw pointer, so the context still belongs to the unique_ptr during
    // the loop. It may be let go only after both turns, since they share it, and only if the
    // waiter has taken it; releasing it otherwise would leak it.
    if (theWaiter.HasRequestContext(context.get()))
        context.release();   // its group owns it now
}

// Either bit of 0x6 is refused for an item in outgoing mail: 0x4 shows the notice, 0 goes on. Bit
// 0x4 also sends stationery straight to Inspect without a refresh. theX and theY are not used on
// the refresh path.
void zItem::Open(int16_t theX, int16_t theY, int32_t theDesign, uint16_t theFlags)
{
    if (IsInOutgoingMail() && (theFlags & 0x6)) {
        ShowNotice(kOutgoingMailNotice);
        return;
    }
    if (!IsStationery() || (theFlags & 0x4)) {
        Inspect(theX, theY, theDesign, theFlags);
        return;
    }
    // Stationery is refreshed first (extent level 3, depth 2, priority 6) and opens when the
    // refresh is over; with nothing to ask, it opens at once.
    zItemServices::Get().OpenOnDesktop(*this, Replicate(0x2FC0, 0, 6), theDesign, theFlags);
}

void zItem::OpenFromViewer(zNavigator* theNavigator)
{
    // The guard must be a named local so that it lasts until OpenDefault returns. Whatever the
    // open does after that finds the previous navigator again.
    zItemServices::OpeningNavigator opening(theNavigator);
    OpenDefault(0);
}

void zItem::Inspect(int16_t, int16_t, int32_t theDesign, uint16_t theFlags)
{
    zItemServices::Get().OpenOnDesktop(*this, nullptr, theDesign, theFlags);
}

// Only copying is restricted: it needs a local id or a service copy. Other operations are answered
// 1.
uint16_t zItem::CheckOperation(uint16_t theOperation, bool) const
{
    if (theOperation != kCopyOperation)
        return 1;
    return (GetzOID().GetKind() == zOID::kLocalKind || HasState(kFromService)) ? 1 : 0;
}

bool zItem::IsInOutgoingMail() const { return myParents.IndexOf(kMailOutgoingFolderzOID) >= 0; }

bool zItem::IsSystemOrNew() const
{
    return IsWellKnownID(GetzOID()) || zItemCreationContextCollection::IsBeingCreated(GetzOID());
}

// Mode 1 asks whether the command is available; any other mode carries it out. Only 106, 108 and
// 119 do work here, and carrying out does not repeat the conditions of asking, so callers have to
// ask first. Unknown codes answer 1 in both modes.
uint16_t zItem::DoItemCommand(uint16_t theCode, uint16_t theMode, cObject* theState)
{
    const bool ask = theMode == 1;
    const bool local = GetzOID().GetKind() == zOID::kLocalKind;
    switch (theCode) {
    case 101:
        return ask ? CanEditAll() : 1;
    case 102:
        return ask ? CanEdit() : 1;
    case 104:
        return ask ? CanReplicate() : 1;
    case 106:   // Copy to Archives
        if (ask)
            return IsContentHeld() && !IsDescendantOf(kArchiveFolderzOID, false) && !IsSystemOrNew();
        AddAsFirstChild(kArchiveFolderzOID, GetzOID());
        return 1;
    case 108:   // Add to Custom Directory
        if (ask)
            return !local && HasState(kFromService) && !IsDescendantOf(kCustomFolderzOID, false) && !IsSystemOrNew();
        AddAsFirstChild(kCustomFolderzOID, GetzOID());
        return 1;
    case 109:
        return ask ? 0 : 1;
    // FilterCommands uses the same condition for command 8503; keep the two in step.
    case 113:
        return ask ? !local && IsSubscribed() && (GetChildCount() != 0 || GetBranchCount() != 0) : 1;
    case 118:
        if (!ask)
            return 1;
        if (!local && !HasState(kFromService))
            return 0;
        return !IsSystemOrNew();
    case 119:
        if (ask)
            return 1;
        // A null theState or one of another type is left alone and still answered 1. The bits are
        // added to those already there: with myRules 1, a myWord of 1 becomes 47, as 46 is 0x2E.
        if (auto* rules = dynamic_cast<zDomainRulesParameters*>(theState)) {
            if (rules->myRules == 1)
                rules->myWord |= 46;
            else if (rules->myRules == 2)
                rules->myWord |= 1;
        }
        return 1;
    default:
        return 1;
    }
}

void zItem::FilterCommands(cObjectList& theCommands)
{
    const bool local = GetzOID().GetKind() == zOID::kLocalKind;
    // Walks from the end because removing an entry shifts those behind it, which have been looked
    // at by then.
    for (int32_t at = theCommands.GetCount() - 1; at >= 0; --at) {
        auto* command = dynamic_cast<zCmdId*>(theCommands.GetAt(at));
        if (!command)
            continue;
        // A mark of 1 spares the entry once.
        if (command->GetThirdWord() == 1) {
            command->SetThirdWord(0);
            continue;
        }
        bool keep;
        switch (command->GetBase()) {
        case 8932:
        case 516:   // Delete
        case 257:
            keep = true;
            break;
        case 513:   // Cut
        case 515:   // Paste
            keep = IsModifiable();
            break;
        case 8500:  // Keep Updated
            // Offset 2 of this command needs a subscribed item; the other offsets do not.
            keep = !IsSystemOrNew() && !local && !(command->GetOffset() == 2 && !IsSubscribed());
            break;
        case 8503:  // Also Keep Branches Updated
            keep = !local && IsSubscribed() && (GetChildCount() != 0 || GetBranchCount() != 0);
            break;
        default:
            // Commands without a case of their own live by their mark. One marked 1 is spared in
            // the first pass and set to 0, so a second pass removes it here; one marked 2 stays
            // each time.
            keep = command->GetThirdWord() != 0;
            break;
        }
        if (!keep)
            delete theCommands.RemoveAt(at);
    }
}

// A null theFolder is replaced by the folder of the item's creation context. If that is null too
// and no parts are waiting for upload, the answer is a null waiter.
zWaiter* zItem::SendAddToFolderNow(const zOID& theFolder, const zOID& thePosition)
{
    const zOID folder = theFolder.IsNull() ? zItemCreationContextCollection::Find(GetzOID()).GetFolder() : theFolder;
    if (GetContentToUpload() == 0)
        return folder.IsNull() ? nullptr : zAddResponseWaiter::AddToFolderOnService(GetzOID(), folder, thePosition);
    // The parts changed here travel with the add (or alone, without a folder).
    std::unique_ptr<zServiceMessage> request;
    // Without a folder the request stays null, and the waiter uploads the parts alone.
    if (!folder.IsNull())
        request = zAddItemToFolderAtPositionSR::MakeAdd(GetzOID(), folder, thePosition);
    std::unique_ptr<zUploadWaiter> waiter;
    if (dynamic_cast<zDocument*>(this))
        waiter = std::make_unique<zUploadDocumentWaiter>(GetzOID(), std::move(request));
    else
        waiter = std::make_unique<zUploadWaiter>(GetzOID(), std::move(request));
    waiter->Start();
    // It lives on its circuits from here on and goes when the service has answered.
    return waiter.release();
}

// Either folder may be null, and its half is then left out. With both given the removal is queued
// ahead of the add in the same task list.
void zItem::QueueAddRemove(const zOID& theAddTo, const zOID& thePosition, const zOID& theRemoveFrom,
                           const zOID& theTaskList)
{
    if (!theRemoveFrom.IsNull())
        zSMTaskManager::QueueTask(theTaskList, zSMRemoveItemTask::Create(theRemoveFrom, GetzOID(), zOID()));
    if (!theAddTo.IsNull())
        zSMTaskManager::QueueTask(theTaskList, zSMAddItemTask::Create(theAddTo, GetzOID(), thePosition, zOID()));
}

// Unlike QueueAddRemove, this queues its task even when theFolder is null.
void zItem::QueueUpload(const zOID& theFolder, const zOID& thePosition, const zOID& theTaskList)
{
    zSMTaskManager::QueueTask(theTaskList, zSMUploadToFolderTask::Create(GetzOID(), theFolder, thePosition));
}
