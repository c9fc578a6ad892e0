#include "localservice/content_requests.h"

#include "localservice/folder_book.h"
#include "localservice/item_pods.h"
#include "localservice/ledger.h"
#include "localservice/mail_service.h"
#include "localservice/query_requests.h"
#include "localservice/upload_groups.h"
#include "localservice/request_handler.h"
#include "localservice/service.h"
#include "localservice/session.h"
#include "localservice/wire_parts.h"
#include "items/db_constructors.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "messaging/discussion_folder.h"
#include "protocol/delete_requests.h"
#include "protocol/folder_request.h"
#include "protocol/item_request.h"
#include "protocol/list_request.h"
#include "protocol/list_response.h"
#include "protocol/small_responses.h"
#include "protocol/status_response.h"
#include "store/object_cache.h"
#include "store/pod.h"

#include <memory>
#include <set>

namespace {

using Messages = lsRequestHandler::Messages;
using Request = lsRequestHandler::Request;

constexpr uint16_t kRecordExtent = 0x0040;
constexpr uint16_t kSecondaryExtent = 0x0080;
constexpr uint16_t kChildrenAttribute = 46;
constexpr uint16_t kBranchesAttribute = 203;
constexpr uint16_t kFolderFull = 41;

uint16_t NumberOf(const Request& theRequest) { return theRequest.myMessage.GetMessageNumber(); }

Messages One(lsStreamScheduler::Message theMessage)
{
    Messages messages;
    messages.push_back(std::move(theMessage));
    return messages;
}

// The extent level a request asks for: 3 with file content, 2 with the body, else 1.
uint16_t LevelOf(uint16_t theExtents)
{
    return (theExtents & 0x0800) ? 3 : (theExtents & 0x0200) ? 2 : 1;
}

// What the service keeps besides the store, shared by the handlers.
struct Books {
    std::shared_ptr<lsFolderBook> myFolders;
    lsLedger myLedger;
    std::shared_ptr<lsMailService> myMail;
};
using Shared = std::shared_ptr<Books>;

std::string Who(const Request& theRequest)
{
    return "session " + std::to_string(theRequest.mySession.GetId()) + " #" + std::to_string(NumberOf(theRequest));
}

bool IsEditor(Request& theRequest)
{
    const lsMemberTable::Member* member = theRequest.myService.GetMembers().Find(theRequest.mySession.GetMember());
    return member && member->myIsEditor;
}

std::vector<zOID> ParentsOf(const zItem& theItem)
{
    std::vector<zOID> parents;
    for (uint16_t i = 0; i < theItem.GetParents().GetCount(); ++i)
        parents.push_back(theItem.GetParents().Get(i));
    return parents;
}

// Whether theRequest's member may read theItem: an editor anything; a member an item in no folder
// (the top folder, the designs, the dictionary) or in a folder that is not for editors only and
// is readable itself, so that an open folder inside an editors' one opens nothing. Ids are hashes
// of paths and can be guessed: the folder a member cannot list keeps its items too.
bool IsReadable(const Shared& theBooks, Request& theRequest, const zItem& theItem)
{
    // Mail is private to its sender and recipients, editors' eyes included.
    if (theBooks->myMail)
        if (const std::optional<bool> isOwn = theBooks->myMail->IsMailReadableBy(theItem, theRequest.mySession.GetMember()))
            return *isOwn;
    if (IsEditor(theRequest))
        return true;
    // A walk up the parents, each folder once: a damaged store's cycle ends it as unreadable.
    constexpr size_t kMaxFolders = 4096;
    std::vector<zOID> toVisit = ParentsOf(theItem);
    if (toVisit.empty())
        return true;
    std::set<std::pair<uint32_t, uint32_t>> seen;
    while (!toVisit.empty() && seen.size() < kMaxFolders) {
        const zOID folder = toVisit.back();
        toVisit.pop_back();
        if (!seen.insert({folder.GetFirstHalf(), folder.GetSecondHalf()}).second)
            continue;
        const lsFolderBook::Folder* kept = theBooks->myFolders->Find(folder);
        if (kept && kept->myAccess == lsFolderBook::Access::Editors)
            continue;
        zItemLocker locker(folder, kPrimaryIndex);
        auto* item = locker.GetPtrAs<zItem>();
        if (!item)
            continue;
        const std::vector<zOID> parents = ParentsOf(*item);
        if (parents.empty())
            return true;
        toVisit.insert(toVisit.end(), parents.begin(), parents.end());
    }
    return false;
}

// Whether theRequest's member made theItem: the id was issued to it, or it brought the item into
// one of its folders (the upload's commit logs the add under its name).
// "Member Picks": the one contribute folder into which members add items they did not make (any
// item they may read, folders aside), and from which each removes only its own adds.
bool IsPicksFolder(const Shared& theBooks, const zFolder& theFolder)
{
    const lsFolderBook::Folder* kept = theBooks->myFolders->Find(theFolder.GetzOID());
    return kept && kept->myAccess == lsFolderBook::Access::Contribute && theFolder.GetTitle().View() == "Member Picks";
}

bool IsMadeBy(const Shared& theBooks, Request& theRequest, const zItem& theItem)
{
    const std::string& member = theRequest.mySession.GetMember();
    if (theRequest.myService.IsIssuedTo(theItem.GetzOID(), member))
        return true;
    // A pick makes nobody the item's maker: it files the item nowhere else.
    for (const zOID& parent : ParentsOf(theItem)) {
        zItemLocker locker(parent, kPrimaryIndex);
        auto* folder = locker.GetPtrAs<zFolder>();
        if (folder && !IsPicksFolder(theBooks, *folder) && theBooks->myFolders->IsAddedBy(parent, theItem.GetzOID(), member))
            return true;
    }
    return false;
}

// The parts that exist and are asked for go out: record, secondary, then each pod whose content
// kind is asked for. Surcharged content is withheld unless the request's surcharge covers the
// item's for the level asked. The parts conclude the request only when they are everything the
// client will count as there (the record's content kinds and the secondary of its class);
// otherwise a zItemUpToDateSM and status 37 follow, so that the client learns that nothing more
// comes.
Messages ServeItem(const Shared& theBooks, Request& theRequest)
{
    auto& request = static_cast<zItemRequestSM&>(theRequest.myMessage);
    const zOID id = request.GetItem();
    const uint16_t number = NumberOf(theRequest);
    zItemLocker locker(id, kPrimaryIndex);
    auto* item = locker.GetPtrAs<zItem>();
    if (!item)
        return One(lsRequestHandler::Status(number, zStatusResponseSM::kNonexistentItem, id));
    if (!IsReadable(theBooks, theRequest, *item)) {
        theRequest.myService.GetTrace().Line(Who(theRequest) + " refused: no folder of "
                                             + std::string(id.FormatHex().View()) + " is open to "
                                             + theRequest.mySession.GetMember());
        return One(lsRequestHandler::Status(number, zStatusResponseSM::kReadPermissions, id));
    }
    if (item->IsDiscontinued()) {
        zItemUnavailableSM unavailable(number, id);
        Messages messages = One(lsRequestHandler::EncodeWithzOID(unavailable, id));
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
    const uint16_t claimed = uint16_t(kRecordExtent | (item->HasSecondary() ? kSecondaryExtent : 0)
                                      | ((item->GetFlags() & zItem::kContentKinds) << 2));
    const uint16_t present = uint16_t(kRecordExtent | (id.IsInStore(kSecondaryIndex) ? kSecondaryExtent : 0)
                                      | lsItemPods::PresentExtents(id));
    const uint16_t level = LevelOf(request.GetExtentBits());
    const int16_t price = item->GetSurcharge(level);
    const auto surcharged = uint16_t(item->GetSurchargeFlags());
    const bool isCovered = price <= 0 || int32_t(request.GetSurcharge()) >= price;
    const uint16_t withheld = isCovered ? 0 : surcharged;
    const uint16_t sent = uint16_t(wanted & present & ~withheld);
    if (price > 0 && isCovered && (sent & surcharged)) {
        if (!theBooks->myLedger.Charge(theRequest.mySession.GetMember(), id, level, price,
                                       theRequest.myService.GetServiceTime())) {
            // Content that could not be charged does not go out.
            theRequest.myService.GetTrace().Line(Who(theRequest) + " error: the ledger cannot be written");
            return One(lsRequestHandler::Status(number, zStatusResponseSM::kRefused, id));
        }
    }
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
    for (const uint16_t part : lsItemPods::Parts(id)) {
        uint16_t kind = 0;
        {
            zItemLocker pod(id, part);
            kind = uint16_t(pod.GetPtrAs<zPod>()->GetFlags() & zPod::kKindBits);
        }
        if (!(kind & sent))
            continue;
        lsStreamScheduler::Message pod;
        pod.mySource = lsItemPods::Messages(id, part);
        pod.myNumber = number;
        if (pod.mySource)
            messages.push_back(std::move(pod));
        else
            theRequest.myService.GetTrace().Line(Who(theRequest) + " error: pod " + std::to_string(part)
                                                 + " cannot be read");
    }
    if ((wanted & claimed & ~sent) != 0 || messages.empty()) {
        zItemUpToDateSM upToDate(number, id);
        messages.push_back(lsRequestHandler::EncodeWithzOID(upToDate, id));
        messages.push_back(lsRequestHandler::Status(number, zStatusResponseSM::kUpToDate, id));
    }
    return messages;
}

std::vector<zOID> ChildrenOf(const zFolder& theFolder)
{
    const std::span<const zOID> list = theFolder.GetChildList().GetIDs();
    return {list.begin(), list.end()};
}

// A discussion's branches, for the list of attribute 203.
std::vector<zOID> BranchesOf(const zDiscussionFolder& theDiscussion)
{
    const std::span<const zOID> list = theDiscussion.GetBranchList().GetIDs();
    return {list.begin(), list.end()};
}

// Whether theChild stands in theFolder's branch list, so that its changes go into the branch log.
bool IsBranchOf(const zFolder& theFolder, const zOID& theChild)
{
    auto* discussion = dynamic_cast<const zDiscussionFolder*>(&theFolder);
    return discussion && discussion->GetBranchList().Contains(theChild);
}

// The bytes of a delta answer: header, folder, attribute, time, then three counted lists.
size_t DeltaSize(const lsFolderBook::Delta& theDelta)
{
    return 4 + 8 + 2 + 4 + (2 + 2 * theDelta.myAdded.size()) + (2 + 8 * theDelta.myAdded.size())
           + (2 + 8 * theDelta.myRemoved.size());
}

// The child list: whole, or for a delta request what changed since its time, when the log
// reaches back that far and the changes fit one message. The client applies either the same way.
Messages ServeList(const Shared& theBooks, Request& theRequest)
{
    auto& request = static_cast<zListRequestSM&>(theRequest.myMessage);
    const uint16_t number = NumberOf(theRequest);
    const zOID id = request.GetFolder();
    zItemLocker locker(id, kPrimaryIndex);
    auto* folder = locker.GetPtrAs<zFolder>();
    if (!folder)
        return One(lsRequestHandler::Status(number, zStatusResponseSM::kNonexistentFolder, id));
    const uint16_t attribute = request.GetAttribute();
    auto* discussion = dynamic_cast<zDiscussionFolder*>(folder);
    const bool isBranches = attribute == kBranchesAttribute && discussion;
    if (attribute != kChildrenAttribute && !isBranches)
        return One(lsRequestHandler::Status(number, zStatusResponseSM::kInvalidRequest, id));
    const lsFolderBook::Folder* kept = theBooks->myFolders->Find(id);
    if (kept && kept->myAccess == lsFolderBook::Access::Editors && !IsEditor(theRequest))
        return One(lsRequestHandler::Status(number, zStatusResponseSM::kReadPermissions, id));
    const cTimeStamp now(theRequest.myService.GetServiceTime());
    const std::vector<zOID> children = isBranches ? BranchesOf(*discussion) : ChildrenOf(*folder);
    if (auto* deltaRequest = dynamic_cast<zListDeltaRequestSR*>(&request)) {
        const std::optional<lsFolderBook::Delta> delta =
            theBooks->myFolders->GetDelta(id, deltaRequest->GetSince().GetValue(), children, isBranches);
        if (delta && DeltaSize(*delta) <= lsWireParts::kMaxMessage) {
            zListDeltaContentsSM answer(id, attribute, number);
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
    zListContentsSM answer(id, attribute, number);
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
bool MayChange(const Shared& theBooks, Request& theRequest, const zOID& theFolder)
{
    if (IsEditor(theRequest))
        return true;
    const lsFolderBook::Folder* kept = theBooks->myFolders->Find(theFolder);
    return kept && kept->myAccess == lsFolderBook::Access::Contribute;
}

Messages AddToFolder(const Shared& theBooks, Request& theRequest)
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
    // A plain add, and the wire's stand-in for the end position, go last; any other position is
    // taken as the client's zFolder::AddChild takes it (the null one first).
    zOID position = kEndPositionzOID;
    if (auto* at = dynamic_cast<zAddItemToFolderAtPositionSR*>(&request))
        if (at->GetPosition() != kGlobalNullzOID)
            position = at->GetPosition();
    if (request.GetOptions() & zAddItemToFolderSR::kMadeLocally) {
        // A new item follows in an upload group: the add runs when the group commits, and is
        // confirmed now, because the client sends the parts only after this answer.
        lsUploadGroups* uploads = theRequest.myService.GetUploads();
        if (!IsEditor(theRequest) && !theRequest.myService.IsIssuedTo(item, theRequest.mySession.GetMember())) {
            trace("refused: the id was not issued to this member");
            return status(zStatusResponseSM::kRefused);
        }
        if (!MayChange(theBooks, theRequest, folderID) || !uploads) {
            trace("refused: the folder is not open to this member");
            return status(zStatusResponseSM::kRefused);
        }
        // A class this service cannot read would be staged whole only to fail at the commit.
        if (const std::optional<uint16_t> classID = theRequest.myService.GetIssuedClass(item);
            classID && !zDBConstructors::Find(*classID)) {
            trace("refused: class " + std::to_string(*classID) + " cannot be taken yet");
            return status(zStatusResponseSM::kNotSupported);
        }
        if (!folder->HasChild(item) && folder->GetChildCount() >= lsWireParts::kMaxFolderChildren)
            return status(kFolderFull);
        uploads->OpenWithAdd(lsUploadGroups::Of(theRequest.mySession, theRequest.myChannel), item, {folderID, position},
                             theRequest.myNowMs);
        trace("upload group opened");
        return status(zStatusResponseSM::kSuccess);
    }
    zItemLocker itemLocker(item, kPrimaryIndex);
    auto* filed = itemLocker.GetPtrAs<zItem>();
    if (!filed)
        return status(zStatusResponseSM::kNonexistentItem);
    if (!MayChange(theBooks, theRequest, folderID)) {
        trace("refused: the folder is not open to this member");
        return status(zStatusResponseSM::kRefused);
    }
    // A member files only what it may read and, since every folder open to it takes
    // contributions, only what it made (Member Picks aside): never an editors' item elsewhere, nor
    // a folder above the target.
    const bool isPick = IsPicksFolder(theBooks, *folder) && !dynamic_cast<zFolder*>(filed);
    if (!IsEditor(theRequest) && (!IsReadable(theBooks, theRequest, *filed) || (!isPick && !IsMadeBy(theBooks, theRequest, *filed)))) {
        trace("refused: the item is not this member's to file");
        return status(zStatusResponseSM::kRefused);
    }
    if (folder->HasChild(item))
        return status(zStatusResponseSM::kSuccess);
    if (folder->GetChildCount() >= lsWireParts::kMaxFolderChildren)
        return status(kFolderFull);
    // The folder refuses a child that would make it its own descendant (or too deep): nothing
    // changed, so nothing is logged.
    if (!folder->AddChild(item, position)) {
        trace("refused by the folder: " + std::to_string(folder->CanAddChild(item)));
        return status(zStatusResponseSM::kRefused);
    }
    WriteBack(folderID);
    WriteBack(item);
    if (!theBooks->myFolders->Record(folderID, lsFolderBook::Change::Added, item, theRequest.myService.GetServiceTime(),
                         theRequest.mySession.GetMember(), IsBranchOf(*folder, item)))
        trace("error: the folder log cannot be written");
    return status(zStatusResponseSM::kSuccess);
}

Messages RemoveFromFolder(const Shared& theBooks, Request& theRequest)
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
    const bool isOwnAdd = MayChange(theBooks, theRequest, folderID)
                          && theBooks->myFolders->IsAddedBy(folderID, item, theRequest.mySession.GetMember());
    zItemLocker itemLocker(item, kPrimaryIndex);
    auto* child = itemLocker.GetPtrAs<zItem>();
    // An item that lost its last folder would be reaped from the store.
    if ((!IsEditor(theRequest) && !isOwnAdd) || (child && child->GetParentCount() <= 1)) {
        theRequest.myService.GetTrace().Line("session " + std::to_string(theRequest.mySession.GetId()) + " remove #"
                                             + std::to_string(number) + ": refused");
        return status(zStatusResponseSM::kRefused);
    }
    const bool isBranch = IsBranchOf(*folder, item);
    if (child)
        child->RemoveParent(folderID);
    folder->RemoveChild(item);
    WriteBack(folderID);
    WriteBack(item);
    theBooks->myFolders->Record(folderID, lsFolderBook::Change::Removed, item, theRequest.myService.GetServiceTime(),
                                {}, isBranch);
    return status(zStatusResponseSM::kSuccess);
}

// The end of a circuit's upload group: its outcome under the end of group's number, after a
// 1002 when the commit-delay fault holds it.
Messages EndOfGroup(Request& theRequest)
{
    const uint16_t number = NumberOf(theRequest);
    lsUploadGroups* uploads = theRequest.myService.GetUploads();
    const lsUploadGroups::Outcome outcome =
        uploads ? uploads->Commit(theRequest.myService, lsUploadGroups::Of(theRequest.mySession, theRequest.myChannel))
                : lsUploadGroups::Outcome{zStatusResponseSM::kInvalidRequest, "no group is open"};
    theRequest.myService.GetTrace().Line(Who(theRequest) + " end of group: " + std::to_string(outcome.myCode) + " ("
                                         + outcome.myText + ")");
    Messages messages;
    const uint32_t delay = theRequest.myService.GetFaults().myCommitDelayMs;
    if (delay != 0)
        messages.push_back(lsRequestHandler::Status(number, zStatusResponseSM::kGroupNotFinished, zOID()));
    messages.push_back(lsRequestHandler::Status(number, outcome.myCode, zOID()));
    if (delay != 0)
        messages.back().myNotBeforeMs = theRequest.myNowMs + delay;
    return messages;
}

// Deletes of an item (all its parts) or of one pod, by editors; from anyone else they are traced
// and ignored. No answer is expected either way.
Messages Delete(const Shared& theBooks, Request& theRequest)
{
    auto& request = static_cast<zDeleteItemRequestSR&>(theRequest.myMessage);
    const zOID id = request.GetzOID();
    auto* podRequest = dynamic_cast<zDeletePodRequestSR*>(&request);
    auto trace = [&](const std::string& theText) { theRequest.myService.GetTrace().Line(Who(theRequest) + " " + theText); };
    const std::string what = podRequest ? "delete of pod " + std::to_string(podRequest->GetPartNumber()) + " of "
                                              + std::string(id.FormatHex().View())
                                        : "delete of " + std::string(id.FormatHex().View());
    if (!IsEditor(theRequest)) {
        trace(what + " ignored: " + theRequest.mySession.GetMember() + " is no editor");
        return {};
    }
    zHashTable* table = zHashTable::GetTable();
    if (podRequest) {
        const uint16_t part = podRequest->GetPartNumber();
        zItemLocker pod(id, part);
        if (part < kFirstPodIndex || !pod.GetPtrAs<zPod>()) {
            trace(what + ": no such pod");
            return {};
        }
        pod.Unlock();
        table->DeletePart(id, part);
        lsItemPods::NormalizeHeldFlags(id);
    } else {
        std::vector<zOID> parents;
        {
            zItemLocker locker(id, kPrimaryIndex);
            auto* item = locker.GetPtrAs<zItem>();
            if (!item) {
                trace(what + ": no such item");
                return {};
            }
            for (uint16_t i = 0; i < item->GetParents().GetCount(); ++i)
                parents.push_back(item->GetParents().Get(i));
        }
        const uint32_t now = theRequest.myService.GetServiceTime();
        for (const zOID& parent : parents) {
            zItemLocker folderLocker(parent, kPrimaryIndex);
            auto* folder = folderLocker.GetPtrAs<zFolder>();
            const bool isBranch = folder && IsBranchOf(*folder, id);
            if (folder && folder->RemoveChild(id))
                theBooks->myFolders->Record(parent, lsFolderBook::Change::Removed, id, now, {}, isBranch);
        }
        id.DeleteFromStore(zOID::Removal::WithItem);
    }
    table->WriteBackChanged();
    trace(what + ": done");
    return {};
}

// At start: a folder whose child list differs from what its log left (a crash between the
// store's write and the log's) gets the difference logged as changes made now, and the changes
// older than the history kept go.
void CheckFolderLogs(lsService& theService, lsFolderBook& theBook)
{
    const uint32_t now = theService.GetServiceTime();
    size_t changes = 0;
    for (const zOID& id : theBook.GetFolders()) {
        zItemLocker locker(id, kPrimaryIndex);
        if (auto* folder = locker.GetPtrAs<zFolder>())
            changes += theBook.Reconcile(id, ChildrenOf(*folder), now);
    }
    const uint64_t history = uint64_t(theService.GetConfig().myListHistoryDays) * 86400;
    const size_t pruned = theBook.Prune(now > history ? uint32_t(now - history) : 0);
    if (changes + pruned == 0)
        return;
    const bool isSaved = theBook.Save();
    theService.GetTrace().Line("folder logs: " + std::to_string(changes) + " differences logged, "
                               + std::to_string(pruned) + " old changes pruned"
                               + (isSaved ? "" : "; error: the book cannot be written"));
}

} // namespace

void lsContentRequests::Install(lsService& theService, const std::filesystem::path& theRoot)
{
    lsRequestHandler& requests = theService.GetRequests();
    std::string problem;
    const Shared books = std::make_shared<Books>(
        Books{std::make_shared<lsFolderBook>(lsFolderBook::Load(theRoot, &problem)), lsLedger::Load(theRoot), nullptr});
    if (!problem.empty())
        theService.GetTrace().Line("warning: " + problem);
    books->myMail = std::make_shared<lsMailService>(theService, books->myFolders, theRoot);
    CheckFolderLogs(theService, *books->myFolders);
    theService.SetUploads(std::make_unique<lsUploadGroups>(books->myFolders, theService.GetConfig().myMaxGroupBytes));
    auto with = [books](Messages (*theServe)(const Shared&, Request&)) {
        return [books, theServe](Request& theRequest) { return theServe(books, theRequest); };
    };
    for (uint16_t id : {zServiceMessage::kItemRequestID, zServiceMessage::kItemUpdateRequestID,
                        zServiceMessage::kSurchargedItemRequestID, zServiceMessage::kSurchargedItemUpdateRequestID})
        requests.Register(id, with(ServeItem));
    requests.Register(zServiceMessage::kListRequestID, with(ServeList));
    requests.Register(zServiceMessage::kListDeltaRequestID, with(ServeList));
    requests.Register(zServiceMessage::kAddItemToFolderID, with(AddToFolder));
    requests.Register(zServiceMessage::kAddItemToFolderAtPositionID, with(AddToFolder));
    requests.Register(zServiceMessage::kRemoveItemFromFolderID, with(RemoveFromFolder));
    requests.Register(zServiceMessage::kEndOfGroupID, EndOfGroup);
    requests.Register(zServiceMessage::kDeleteItemRequestID, with(Delete));
    requests.Register(zServiceMessage::kDeletePodRequestID, with(Delete));
    const std::shared_ptr<lsMailService> mail = books->myMail;
    requests.Register(zServiceMessage::kSendMailMsgID, [mail](Request& theRequest) { return mail->Send(theRequest); });
    requests.Register(zServiceMessage::kNewMailMessageListRequestID,
                      [mail](Request& theRequest) { return mail->NewMailList(theRequest); });
    theService.SetTimedWork([mail](uint64_t theNowMs) { mail->OnTime(theNowMs); });
    // A search finds what the member could fetch: the same rules as the item and list answers.
    lsQueryRequests::Install(theService, {[books](Request& theRequest, const zItem& theItem) {
                                              return IsReadable(books, theRequest, theItem);
                                          },
                                          [books](Request& theRequest, const zOID& theFolder) {
                                              const lsFolderBook::Folder* kept = books->myFolders->Find(theFolder);
                                              return kept && kept->myAccess == lsFolderBook::Access::Editors
                                                     && !IsEditor(theRequest);
                                          }});
    requests.SetUploadHandler([](lsService& theOwner, lsSession& theSession, uint16_t theChannel,
                                 std::span<const uint8_t> theBytes, uint64_t theNowMs) {
        lsUploadGroups* uploads = theOwner.GetUploads();
        return uploads->OnPart(lsUploadGroups::Of(theSession, theChannel), theBytes, theNowMs);
    });
}
