// zItem: refreshing the item from the service, opening it, the item commands, and the
// add-to-folder and upload work that goes to the service.

#include "items/item.h"

#include "platform/frame/error_message.h"
#include "bookdesign/book_design_id.h"
#include "bookdesign/section_table.h"
#include "platform/core/object_list.h"
#include "shell/cmd_id.h"
#include "items/folder.h"
#include "items/item_creation_context.h"
#include "items/item_locker.h"
#include "items/item_p.h"
#include "protocol/folder_request.h"
#include "protocol/item_request.h"
#include "protocol/operation_parameters.h"
#include "protocol/replicate_parameters.h"
#include "store/global_data.h"

#include <memory>

namespace {

constexpr uint16_t kNotConnectedStatus = 1004;
constexpr uint16_t kDiscontinuedStatus = 34;
constexpr uint16_t kOutgoingMailNotice = 13171;
constexpr uint16_t kNotAvailableNotice = 13258;
constexpr uint16_t kDefinitionExtents = 0x2C0;
constexpr uint16_t kDefinitionPriority = zItemRequestSM::kDefaultPriority;

void ShowNotice(uint16_t theCode) { cErrorMessage notice(theCode); }

void AddAsFirstChild(const zOID& theFolder, const zOID& theChild)
{
    zItemLocker locker(theFolder);
    if (auto* folder = locker.GetPtrAs<zFolder>())
        folder->AddChild(theChild, kNullzOID);
}

} // namespace

zWaiter* zItem::Replicate(uint16_t theFlags, uint16_t, uint16_t thePriority, uint16_t* theStatus)
{
    uint16_t status = 0;
    zWaiter* waiter = StartReplication(zReplicateParameters(theFlags, thePriority), status, 0);
    if (theStatus)
        *theStatus = status;
    return waiter;
}

zWaiter* zItem::StartReplication(const zReplicateParameters& theParameters, uint16_t& theStatus, uint16_t)
{
    PrepareReplication();
    theStatus = 0;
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
    // The request the replicate waiter starts with: an update for a stored service copy, else the
    // item itself. The waiter that would carry on with the answer belongs to the service layer's
    // waiters; until they exist the request goes out on its own and no waiter comes back.
    const uint16_t flags = theParameters.GetFlags();
    std::unique_ptr<zItemRequestSM> request;
    if (HasState(kFromService)) {
        auto update = std::make_unique<zItemUpdateRequestSM>(GetzOID(), flags, theParameters.GetPriority());
        if (update->GetContentWord() != 0)
            request = std::move(update);
    } else {
        request = std::make_unique<zItemRequestSM>(GetzOID(), flags, theParameters.GetPriority());
    }
    if (request)
        request->Send(nullptr, 1);
    return nullptr;
}

std::unique_ptr<zItemRequestSM> zItem::BuildRefreshRequest(uint16_t theFlags, uint16_t thePriority)
{
    if (GetzOID().GetKind() == zOID::kLocalKind)
        return nullptr;
    if ((theFlags & 0x3000) == 0x3000) {
        // Depth 3 asks for the whole item again, whatever the stored copy's time says.
        SetLastModified(cTimeStamp(0));
        return std::make_unique<zItemRequestSM>(GetzOID(), uint16_t(theFlags | GetReplicateFlags()), thePriority);
    }
    if (!HasState(kFromService))
        return nullptr;
    auto update = std::make_unique<zItemUpdateRequestSM>(GetzOID(), theFlags, thePriority);
    if (update->GetContentWord() == 0)
        return nullptr;
    return update;
}

void zItem::FetchDefinitions(zWaiter*)
{
    // The item's own design and the one its product's section uses instead, each kept in
    // "BOOKDESIGNS" and asked for.
    for (const zOID& definition : {zBookDesignID(myDesignID).GetzOID(), zSectionTable::Lookup(myProduct)}) {
        if (definition.IsNull())
            continue;
        AddAsFirstChild(kBookDesignsFolderzOID, definition);
        if (IsConnected())
            zItemRequestSM(definition, kDefinitionExtents, kDefinitionPriority).Send(nullptr, 1);
    }
}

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
    // Stationery is refreshed first (extent level 3, depth 2, priority 6); with no waiter to open
    // it on arrival, it opens at once.
    Replicate(0x2FC0, 0, 6);
    Inspect(theX, theY, theDesign, theFlags);
}

void zItem::Inspect(int16_t, int16_t, int32_t, uint16_t)
{
    // The viewer framework opens items; until it is built, opening says that it is not available.
    ShowNotice(kNotAvailableNotice);
}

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
            keep = !IsSystemOrNew() && !local && !(command->GetOffset() == 2 && !IsSubscribed());
            break;
        case 8503:  // Also Keep Branches Updated
            keep = !local && IsSubscribed() && (GetChildCount() != 0 || GetBranchCount() != 0);
            break;
        default:
            keep = command->GetThirdWord() != 0;
            break;
        }
        if (!keep)
            delete theCommands.RemoveAt(at);
    }
}

zWaiter* zItem::SendAddToFolderNow(const zOID& theFolder, const zOID& thePosition)
{
    const zOID folder = theFolder.IsNull() ? zItemCreationContextCollection::Find(GetzOID()).GetFolder() : theFolder;
    if (folder.IsNull())
        return nullptr;
    if (GetContentToUpload() != 0) {
        // The parts changed here travel with the add through the upload waiter, which the service
        // layer does not have yet.
        ShowNotice(kNotAvailableNotice);
        return nullptr;
    }
    std::unique_ptr<zAddItemToFolderSR> request;
    if (thePosition.IsNull())
        request = std::make_unique<zAddItemToFolderSR>(GetzOID(), folder, zAddItemToFolderSR::kAppend);
    else
        request = std::make_unique<zAddItemToFolderAtPositionSR>(
            GetzOID(), folder, thePosition == kEndPositionzOID ? kGlobalNullzOID : thePosition, 0);
    request->Send(nullptr, 1);
    return nullptr;
}

void zItem::QueueAddRemove(const zOID&, const zOID&, const zOID&, const zOID&)
{
    // Add and remove tasks belong to the task list, which is not built yet.
    ShowNotice(kNotAvailableNotice);
}

void zItem::QueueUpload(const zOID&, const zOID&, const zOID&)
{
    ShowNotice(kNotAvailableNotice);
}
