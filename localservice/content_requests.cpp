#include "localservice/content_requests.h"

#include "localservice/folder_book.h"
#include "localservice/request_handler.h"
#include "localservice/service.h"
#include "localservice/session.h"
#include "localservice/wire_parts.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "protocol/folder_request.h"
#include "protocol/item_request.h"
#include "protocol/list_request.h"
#include "protocol/list_response.h"
#include "protocol/small_responses.h"
#include "protocol/status_response.h"
#include "store/object_cache.h"

#include <memory>

namespace {

using Messages = lsRequestHandler::Messages;
using Request = lsRequestHandler::Request;

constexpr uint16_t kRecordExtent = 0x0040;
constexpr uint16_t kSecondaryExtent = 0x0080;
constexpr uint16_t kPodExtents = 0x0F00;
constexpr uint16_t kChildrenAttribute = 46;
constexpr uint16_t kFolderFull = 41;

uint16_t NumberOf(const Request& theRequest) { return theRequest.myMessage.GetMessageNumber(); }

Messages One(lsStreamScheduler::Message theMessage)
{
    Messages messages;
    messages.push_back(std::move(theMessage));
    return messages;
}

// The extents of theItem that the service has: its record, its secondary when its class has one.
// Pods are not served yet, so no content kind is told to exist.
uint16_t ExistingExtents(const zItem& theItem)
{
    return uint16_t(kRecordExtent | (theItem.HasSecondary() ? kSecondaryExtent : 0));
}

Messages ServeItem(Request& theRequest)
{
    auto& request = static_cast<zItemRequestSM&>(theRequest.myMessage);
    const zOID id = request.GetItem();
    const uint16_t number = NumberOf(theRequest);
    zItemLocker locker(id, kPrimaryIndex);
    auto* item = locker.GetPtrAs<zItem>();
    if (!item)
        return One(lsRequestHandler::Status(number, zStatusResponseSM::kNonexistentItem, id));
    if (item->IsDiscontinued()) {
        zItemUnavailableSM unavailable(number, id);
        Messages messages = One(lsRequestHandler::Encode(unavailable));
        messages.push_back(lsRequestHandler::Status(number, zStatusResponseSM::kItemUnavailable, id));
        return messages;
    }
    uint16_t wanted = request.GetExtentBits();
    bool isChanged = false;
    if (auto* update = dynamic_cast<zItemUpdateRequestSM*>(&request)) {
        isChanged = item->GetLastModified().GetValue() > update->GetStoredTime().GetValue();
        // Unchanged: only what the client's copy lacks. Changed: the record (flagged) and everything asked.
        wanted = isChanged ? uint16_t(wanted | kRecordExtent)
                           : uint16_t(update->GetContentWord() & (zItemRequestSM::kExtentBits | kSecondaryExtent));
    }
    const uint16_t sent = uint16_t(wanted & ExistingExtents(*item) & ~kPodExtents);
    Messages messages;
    if (sent & kRecordExtent)
        messages.push_back(lsWireParts::Record(*item, isChanged));
    if (sent & kSecondaryExtent) {
        zItemLocker secondary(id, kSecondaryIndex);
        if (secondary)
            messages.push_back(lsWireParts::Record(*secondary.GetPtr(), false));
    }
    for (lsStreamScheduler::Message& message : messages)
        message.myNumber = number;
    if ((wanted & ~sent) != 0 || messages.empty()) {
        zItemUpToDateSM upToDate(number, id);
        messages.push_back(lsRequestHandler::Encode(upToDate));
        messages.push_back(lsRequestHandler::Status(number, zStatusResponseSM::kUpToDate, id));
    }
    return messages;
}

using Book = std::shared_ptr<lsFolderBook>;

bool IsEditor(Request& theRequest)
{
    const lsMemberTable::Member* member = theRequest.myService.GetMembers().Find(theRequest.mySession.GetMember());
    return member && member->myIsEditor;
}

std::vector<zOID> ChildrenOf(const zFolder& theFolder)
{
    std::vector<zOID> children;
    const zSimplezOIDList& list = theFolder.GetChildList();
    for (uint16_t i = 0; i < list.GetCount(); ++i)
        children.push_back(list[i]);
    return children;
}

// The bytes of a delta answer: header, folder, attribute, time, then three counted lists.
size_t DeltaSize(const lsFolderBook::Delta& theDelta)
{
    return 4 + 8 + 2 + 4 + (2 + 2 * theDelta.myAdded.size()) + (2 + 8 * theDelta.myAdded.size())
           + (2 + 8 * theDelta.myRemoved.size());
}

// The child list: whole, or for a delta request what changed since its time, when the log
// reaches back that far and the changes fit one message. The client applies either the same way.
Messages ServeList(const Book& theBook, Request& theRequest)
{
    auto& request = static_cast<zListRequestSM&>(theRequest.myMessage);
    const uint16_t number = NumberOf(theRequest);
    const zOID id = request.GetFolder();
    zItemLocker locker(id, kPrimaryIndex);
    auto* folder = locker.GetPtrAs<zFolder>();
    if (!folder)
        return One(lsRequestHandler::Status(number, zStatusResponseSM::kNonexistentFolder, id));
    if (request.GetAttribute() != kChildrenAttribute)
        return One(lsRequestHandler::Status(number, zStatusResponseSM::kInvalidRequest, id));
    const lsFolderBook::Folder* kept = theBook->Find(id);
    if (kept && kept->myAccess == lsFolderBook::Access::Editors && !IsEditor(theRequest))
        return One(lsRequestHandler::Status(number, zStatusResponseSM::kReadPermissions, id));
    const cTimeStamp now(theRequest.myService.GetServiceTime());
    const std::vector<zOID> children = ChildrenOf(*folder);
    if (auto* deltaRequest = dynamic_cast<zListDeltaRequestSR*>(&request)) {
        const std::optional<lsFolderBook::Delta> delta =
            theBook->GetDelta(id, deltaRequest->GetSince().GetValue(), children);
        if (delta && DeltaSize(*delta) <= lsWireParts::kMaxMessage) {
            zListDeltaContentsSM answer(id, kChildrenAttribute, number);
            answer.SetTime(now);
            for (const auto& [position, child] : delta->myAdded) {
                answer.GetPositionList().Append(position);
                answer.GetAddedList().Append(child);
            }
            for (const zOID& removed : delta->myRemoved)
                answer.GetRemovedList().Append(removed);
            return One(lsRequestHandler::Encode(answer));
        }
    }
    zListContentsSM answer(id, kChildrenAttribute, number);
    answer.SetTime(now);
    for (const zOID& child : children)
        answer.GetIDs().Append(child);
    return One(lsRequestHandler::Encode(answer));
}

void WriteBack(const zOID& theID)
{
    if (zHashTable* table = zHashTable::GetTable())
        table->WriteBack(theID, kPrimaryIndex);
}

// Whether theRequest's member may change the folder: editors anywhere, members only where the
// folder takes contributions.
bool MayChange(const Book& theBook, Request& theRequest, const zOID& theFolder)
{
    if (IsEditor(theRequest))
        return true;
    const lsFolderBook::Folder* kept = theBook->Find(theFolder);
    return kept && kept->myAccess == lsFolderBook::Access::Contribute;
}

Messages AddToFolder(const Book& theBook, Request& theRequest)
{
    auto& request = static_cast<zAddItemToFolderSR&>(theRequest.myMessage);
    const uint16_t number = NumberOf(theRequest);
    const zOID item = request.GetItem();
    const zOID folderID = request.GetFolder();
    auto status = [&](uint16_t theCode) { return One(lsRequestHandler::Status(number, theCode, item)); };
    auto trace = [&](const std::string& theText) {
        theRequest.myService.GetTrace().Line("session " + std::to_string(theRequest.mySession.GetId()) + " add #"
                                             + std::to_string(number) + ": " + theText);
    };
    zItemLocker folderLocker(folderID, kPrimaryIndex);
    auto* folder = folderLocker.GetPtrAs<zFolder>();
    if (!folder)
        return status(zStatusResponseSM::kNonexistentFolder);
    if (request.GetOptions() & zAddItemToFolderSR::kMadeLocally) {
        trace("refused: the service takes no uploads of new items yet");
        return status(zStatusResponseSM::kRefused);
    }
    zItemLocker itemLocker(item, kPrimaryIndex);
    if (!itemLocker.GetPtrAs<zItem>())
        return status(zStatusResponseSM::kNonexistentItem);
    if (!MayChange(theBook, theRequest, folderID)) {
        trace("refused: the folder is not open to this member");
        return status(zStatusResponseSM::kRefused);
    }
    if (folder->HasChild(item))
        return status(zStatusResponseSM::kSuccess);
    if (folder->GetChildCount() >= lsWireParts::kMaxFolderChildren)
        return status(kFolderFull);
    // A plain add, and the wire's stand-in for the end position, go last.
    zOID position = kEndPositionzOID;
    if (auto* at = dynamic_cast<zAddItemToFolderAtPositionSR*>(&request))
        if (!at->GetPosition().IsNull() && at->GetPosition() != kGlobalNullzOID)
            position = at->GetPosition();
    folder->AdoptChild(item, position);
    WriteBack(folderID);
    WriteBack(item);
    if (!theBook->Record(folderID, lsFolderBook::Change::Added, item, theRequest.myService.GetServiceTime(),
                         theRequest.mySession.GetMember()))
        trace("error: the folder log cannot be written");
    return status(zStatusResponseSM::kSuccess);
}

Messages RemoveFromFolder(const Book& theBook, Request& theRequest)
{
    auto& request = static_cast<zAddItemToFolderSR&>(theRequest.myMessage);
    const uint16_t number = NumberOf(theRequest);
    const zOID item = request.GetItem();
    const zOID folderID = request.GetFolder();
    auto status = [&](uint16_t theCode) { return One(lsRequestHandler::Status(number, theCode, item)); };
    zItemLocker folderLocker(folderID, kPrimaryIndex);
    auto* folder = folderLocker.GetPtrAs<zFolder>();
    if (!folder)
        return status(zStatusResponseSM::kNonexistentFolder);
    if (!folder->HasChild(item))
        return status(zStatusResponseSM::kSuccess);
    const bool isOwnAdd = MayChange(theBook, theRequest, folderID)
                          && theBook->IsAddedBy(folderID, item, theRequest.mySession.GetMember());
    zItemLocker itemLocker(item, kPrimaryIndex);
    auto* child = itemLocker.GetPtrAs<zItem>();
    // An item that lost its last folder would be reaped from the store.
    if ((!IsEditor(theRequest) && !isOwnAdd) || (child && child->GetParentCount() <= 1)) {
        theRequest.myService.GetTrace().Line("session " + std::to_string(theRequest.mySession.GetId()) + " remove #"
                                             + std::to_string(number) + ": refused");
        return status(zStatusResponseSM::kRefused);
    }
    if (child)
        child->RemoveParent(folderID);
    folder->RemoveChild(item);
    WriteBack(folderID);
    WriteBack(item);
    theBook->Record(folderID, lsFolderBook::Change::Removed, item, theRequest.myService.GetServiceTime());
    return status(zStatusResponseSM::kSuccess);
}

} // namespace

void lsContentRequests::Install(lsRequestHandler& theRequests, const std::filesystem::path& theRoot)
{
    for (uint16_t id : {zServiceMessage::kItemRequestID, zServiceMessage::kItemUpdateRequestID,
                        zServiceMessage::kSurchargedItemRequestID, zServiceMessage::kSurchargedItemUpdateRequestID})
        theRequests.Register(id, ServeItem);
    const Book book = std::make_shared<lsFolderBook>(lsFolderBook::Load(theRoot));
    auto with = [book](Messages (*theServe)(const Book&, Request&)) {
        return [book, theServe](Request& theRequest) { return theServe(book, theRequest); };
    };
    theRequests.Register(zServiceMessage::kListRequestID, with(ServeList));
    theRequests.Register(zServiceMessage::kListDeltaRequestID, with(ServeList));
    theRequests.Register(zServiceMessage::kAddItemToFolderID, with(AddToFolder));
    theRequests.Register(zServiceMessage::kAddItemToFolderAtPositionID, with(AddToFolder));
    theRequests.Register(zServiceMessage::kRemoveItemFromFolderID, with(RemoveFromFolder));
}
