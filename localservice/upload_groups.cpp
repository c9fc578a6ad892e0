#include "localservice/upload_groups.h"

#include "localservice/folder_book.h"
#include "localservice/item_pods.h"
#include "localservice/request_handler.h"
#include "localservice/service.h"
#include "localservice/session.h"
#include "localservice/wire_parts.h"
#include "items/folder.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "messaging/discussion_folder.h"
#include "messaging/library_msg.h"
#include "messaging/library_msg_secondary.h"
#include "messaging/mail_msg.h"
#include "messaging/note_message.h"
#include "store/pod.h"
#include "messaging/service_info.h"
#include "platform/frame/time_stamp.h"
#include "protocol/status_response.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "store/object_cache.h"
#include "store/pod_wire.h"

#include <exception>
#include <stdexcept>

namespace {

constexpr uint16_t kFirstPodClassID = 1024;
constexpr uint16_t kDiscussionClassID = 69;
constexpr uint16_t kNoteClassID = 59;
constexpr uint16_t kLibraryMessageClassID = 65;
constexpr uint16_t kMailMessageClassID = 61;
// The answer to a note that the service has already.
constexpr uint16_t kAlreadyPosted = 12;
constexpr uint16_t kOverLimit = 41;   // a full folder, a group too large

// The fields of a pod message up to its content, read from a copy of the bytes: staging never
// builds the pod, whose reading constructor would write it into the store at once.
struct PodHead {
    zOID myOwner;
    zPodWire::Head myHead;
    uint32_t myCarried = 0;
};

std::optional<PodHead> ReadPodHead(std::span<const uint8_t> theBytes, bool theHasPriorityTag, uint16_t theClassID)
{
    const size_t skip = theHasPriorityTag ? 4 : 2;   // [request code,] class id
    if (theBytes.size() < skip)
        return std::nullopt;
    try {
        zDecompressor source(theBytes.data() + skip, uint32_t(theBytes.size() - skip), zLinearizer::WireForm);
        PodHead pod;
        source.ReadzOID(pod.myOwner);
        (void)source.ReadUShort();   // version
        zPodWire::ReadHead(source, zPodWire::Layout(theClassID), pod.myHead);
        pod.myCarried = zPodWire::CarriedBytes(source, pod.myHead);
        if (pod.myCarried != pod.myHead.myCount || source.GetRemaining() != pod.myCarried)
            return std::nullopt;
        return pod;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Whether a member may put a new item of theClassID into theFolder, which takes contributions:
// notes and branches into discussions, discussions into topic folders, library messages into the
// other (upload) folders.
bool IsAllowedClass(const zFolder& theFolder, uint16_t theClassID)
{
    if (theFolder.GetClassID() == kDiscussionClassID)
        return theClassID == kNoteClassID || theClassID == kDiscussionClassID;
    if (theFolder.IsTopicFolder())
        return theClassID == kDiscussionClassID;
    return theClassID == kLibraryMessageClassID;
}

// The fields the service keeps of a contributed library message: its size on the wire (the
// file pods' compressed content), no downloads yet, and a rating when the member gave none.
void FillContributionFields(const zOID& theMessage)
{
    zItemLocker locker(theMessage, kPrimaryIndex);
    auto* message = locker.GetPtrAs<zLibraryMsg>();
    if (!message)
        return;
    uint32_t compressed = 0;
    for (const uint16_t part : lsItemPods::Parts(theMessage)) {
        zItemLocker pod(theMessage, part);
        if (auto* content = pod.GetPtrAs<zPod>(); content && content->GetFileForm() == zPod::kCompressedFile)
            compressed += content->RefreshSize();
    }
    message->SetDownloads(0);
    if (message->GetRating().IsEmpty())
        message->SetRating(cDynString::FromResource(zLibraryMsg::kTexts, 0).View());
    zItemLocker body(theMessage, kSecondaryIndex);
    if (auto* secondary = body.GetPtrAs<zLibraryMsgSecondary>())
        secondary->SetCompressedSize(compressed);
}

} // namespace

struct lsUploadGroups::Group {
    struct Pod {
        uint32_t myTotal = 0;
        uint32_t myReceived = 0;
        std::vector<std::vector<uint8_t>> myMessages;   // as they arrived, read again at the commit
    };

    std::string myMember;
    bool myHasPriorityTag = false;
    zOID myItem;   // null until an add or a part names it
    std::optional<PendingAdd> myAdd;
    std::unique_ptr<zStorable> myRecord;
    std::unique_ptr<zStorable> mySecondary;
    std::map<uint16_t, Pod> myPods;
    uint64_t myBytes = 0;
    uint64_t myLastMs = 0;
    std::string myMalformed;   // the first reason the group cannot commit (38)
    bool myIsTooLarge = false;

    // Whether a part of theItem belongs here; a part of another item spoils the group.
    bool Takes(const zOID& theItem)
    {
        if (myItem.IsNull())
            myItem = theItem;
        if (myItem == theItem)
            return true;
        if (myMalformed.empty())
            myMalformed = "parts of several items";
        return false;
    }
};

lsUploadGroups::lsUploadGroups(std::shared_ptr<lsFolderBook> theBook, uint64_t theMaxBytes)
    : myBook(std::move(theBook)), myMaxBytes(theMaxBytes)
{
}

lsUploadGroups::~lsUploadGroups() = default;

lsUploadGroups::Circuit lsUploadGroups::Of(const lsSession& theSession, uint16_t theChannel)
{
    return {theSession.GetId(), theChannel, theSession.GetMember(), theSession.HasPriorityTag()};
}

lsUploadGroups::Group& lsUploadGroups::Open(const Circuit& theCircuit, uint64_t theNowMs)
{
    std::unique_ptr<Group>& group = myGroups[Key(theCircuit.mySession, theCircuit.myChannel)];
    if (!group) {
        group = std::make_unique<Group>();
        group->myMember = theCircuit.myMember;
        group->myHasPriorityTag = theCircuit.myHasPriorityTag;
    }
    group->myLastMs = theNowMs;
    return *group;
}

void lsUploadGroups::OpenWithAdd(const Circuit& theCircuit, const zOID& theItem, const PendingAdd& theAdd,
                                 uint64_t theNowMs)
{
    const auto open = myGroups.find(Key(theCircuit.mySession, theCircuit.myChannel));
    if (open != myGroups.end() && !open->second->myItem.IsNull() && open->second->myItem != theItem)
        myGroups.erase(open);
    Group& group = Open(theCircuit, theNowMs);
    group.myItem = theItem;
    group.myAdd = theAdd;
}

std::string lsUploadGroups::OnPart(const Circuit& theCircuit, std::span<const uint8_t> theBytes, uint64_t theNowMs)
{
    Group& group = Open(theCircuit, theNowMs);
    group.myBytes += theBytes.size();
    // The bound holds for what the session stages on all its circuits together: a group per
    // channel would otherwise multiply it.
    if (group.myBytes > myMaxBytes || GetStagedBytes(theCircuit.mySession) > myMaxBytes) {
        group.myIsTooLarge = true;
        group.myRecord.reset();
        group.mySecondary.reset();
        group.myPods.clear();
        return "not staged: the group is over " + std::to_string(myMaxBytes) + " bytes";
    }
    const std::optional<lsRequestHandler::Head> head = lsRequestHandler::ReadHead(theBytes, group.myHasPriorityTag);
    const uint16_t classID = head ? head->myClassID : 0;
    auto spoil = [&](std::string theWhy) {
        if (group.myMalformed.empty())
            group.myMalformed = theWhy;
        return "not staged: " + theWhy;
    };
    if (classID < kFirstPodClassID) {
        lsRequestHandler::Decoded decoded = lsRequestHandler::Decode(theBytes, group.myHasPriorityTag);
        auto* storable = dynamic_cast<zStorable*>(decoded.myObject.get());
        if (!storable)
            return spoil("a part that does not read (" + decoded.myError + ")");
        const uint16_t part = storable->GetPartNumber();
        if (part > kSecondaryIndex || (part == kPrimaryIndex && !dynamic_cast<zItem*>(storable)))
            return spoil("class " + std::to_string(classID) + " is no item record or secondary");
        if (!group.Takes(storable->GetzOID()))
            return "not staged: it belongs to another item";
        decoded.myObject.release();
        (part == kPrimaryIndex ? group.myRecord : group.mySecondary).reset(storable);
        return "staged part " + std::to_string(part);
    }
    if (classID != zPodWire::kContentPod && classID != zPodWire::kFilePod && classID != zPodWire::kPodPart)
        return spoil("class " + std::to_string(classID) + " is no upload part");
    const std::optional<PodHead> pod = ReadPodHead(theBytes, group.myHasPriorityTag, classID);
    if (!pod || pod->myHead.myPart < kFirstPodIndex)
        return spoil("a pod message that does not read");
    if (!group.Takes(pod->myOwner))
        return "not staged: it belongs to another item";
    const uint16_t part = pod->myHead.myPart;
    const std::vector<uint8_t> bytes(theBytes.begin(), theBytes.end());
    if (classID != zPodWire::kPodPart) {
        if (pod->myCarried > pod->myHead.myTotalSize)
            return spoil("pod " + std::to_string(part) + " carries more than its size");
        group.myPods[part] = Group::Pod{pod->myHead.myTotalSize, pod->myCarried, {bytes}};
        return "staged pod " + std::to_string(part) + " first message";
    }
    // A part out of order is not taken; its pod then stays incomplete and the group is refused.
    const auto staged = group.myPods.find(part);
    if (staged == group.myPods.end())
        return "not staged: pod " + std::to_string(part) + " has no first message";
    Group::Pod& into = staged->second;
    if (pod->myHead.myPosition != into.myReceived || uint64_t(into.myReceived) + pod->myCarried > into.myTotal)
        return "not staged: pod " + std::to_string(part) + " part at " + std::to_string(pod->myHead.myPosition)
               + ", " + std::to_string(into.myReceived) + " of " + std::to_string(into.myTotal) + " bytes staged";
    into.myReceived += pod->myCarried;
    into.myMessages.push_back(bytes);
    return "staged pod " + std::to_string(part) + " at " + std::to_string(pod->myHead.myPosition);
}

lsUploadGroups::Outcome lsUploadGroups::Commit(lsService& theService, const Circuit& theCircuit)
{
    const auto found = myGroups.find(Key(theCircuit.mySession, theCircuit.myChannel));
    if (found == myGroups.end())
        return {zStatusResponseSM::kInvalidRequest, "no group is open"};
    const std::unique_ptr<Group> group = std::move(found->second);
    myGroups.erase(found);
    if (group->myIsTooLarge)
        return {kOverLimit, "over " + std::to_string(myMaxBytes) + " bytes"};
    if (!group->myMalformed.empty())
        return {zStatusResponseSM::kInvalidRequest, group->myMalformed};
    if (!group->myRecord)
        return {zStatusResponseSM::kInvalidRequest, "no item record"};
    for (const auto& [part, pod] : group->myPods)
        if (pod.myReceived != pod.myTotal)
            return {zStatusResponseSM::kInvalidRequest, "pod " + std::to_string(part) + " is incomplete: "
                                                            + std::to_string(pod.myReceived) + " of "
                                                            + std::to_string(pod.myTotal) + " bytes"};
    const zOID id = group->myItem;
    const uint16_t classID = group->myRecord->GetClassID();
    const lsMemberTable::Member* member = theService.GetMembers().Find(group->myMember);
    const bool isEditor = member && member->myIsEditor;
    const bool isExisting = id.IsInStore(kPrimaryIndex);
    // A member's mail sent again after a dropped line: the service has it already, unchanged, and
    // the send that follows delivers it once.
    if (!isEditor && isExisting && classID == kMailMessageClassID && theService.IsIssuedTo(id, group->myMember))
        return {zStatusResponseSM::kSuccess, "mail stored already"};
    // A note or discussion posted again after a dropped line is filed once: the note is answered
    // as posted already, the discussion as taken.
    if (!isEditor && isExisting && (classID == kNoteClassID || classID == kDiscussionClassID) && group->myAdd
        && theService.IsIssuedTo(id, group->myMember)) {
        zItemLocker folderLocker(group->myAdd->myFolder, kPrimaryIndex);
        auto* folder = folderLocker.GetPtrAs<zFolder>();
        if (folder && folder->HasChild(id))
            return classID == kNoteClassID ? Outcome{kAlreadyPosted, "note posted already"}
                                           : Outcome{zStatusResponseSM::kSuccess, "discussion filed already"};
    }
    if (!isEditor && (isExisting || !theService.IsIssuedTo(id, group->myMember)))
        return {zStatusResponseSM::kRefused, "the id was not issued to " + group->myMember};
    if (group->myAdd) {
        zItemLocker folderLocker(group->myAdd->myFolder, kPrimaryIndex);
        auto* folder = folderLocker.GetPtrAs<zFolder>();
        if (!folder)
            return {zStatusResponseSM::kRefused, "the target folder is gone"};
        const lsFolderBook::Folder* kept = myBook->Find(group->myAdd->myFolder);
        const bool isOpen = kept && kept->myAccess == lsFolderBook::Access::Contribute && IsAllowedClass(*folder, classID);
        if (!isEditor && !isOpen)
            return {zStatusResponseSM::kRefused, "class " + std::to_string(classID) + " may not go into that folder"};
        if (!folder->HasChild(id) && folder->GetChildCount() >= lsWireParts::kMaxFolderChildren)
            return {kOverLimit, "the folder is full"};
    } else if (!isEditor && classID != kMailMessageClassID) {
        return {zStatusResponseSM::kRefused, "an upload of class " + std::to_string(classID) + " into no folder"};
    }

    zHashTable* table = zHashTable::GetTable();
    const uint32_t now = theService.GetServiceTime();
    // The add and a new discussion's entry go to the folder book in one write.
    lsFolderBook::Batch changes(*myBook);
    try {
        // An editor's re-upload replaces the parts it brings: the stored ones stay whole until
        // the new ones are written, all in one change.
        if (isExisting) {
            std::vector<uint16_t> replaced;
            if (group->mySecondary && id.IsInStore(kSecondaryIndex))
                replaced.push_back(kSecondaryIndex);
            for (const auto& [part, pod] : group->myPods)
                if (id.IsInStore(part))
                    replaced.push_back(part);
            if (!table->BeginReplacement(id, replaced, zHashTable::Arrival::Complete))
                throw std::runtime_error("a part of the stored item is in use");
        }
        auto& record = static_cast<zItem&>(*group->myRecord);
        // Mail and notes are from the member who uploads them, and a discussion is started by
        // that member, whatever the record claims.
        if (auto* mail = dynamic_cast<zMailMsg*>(&record))
            mail->SetFromAddress(zAddress(zServiceInfo::kNetwork, group->myMember));
        if (auto* note = dynamic_cast<zNoteMessage*>(&record))
            note->SetFromAddress(zAddress(zServiceInfo::kNetwork, group->myMember));
        auto* discussion = dynamic_cast<zDiscussionFolder*>(&record);
        if (discussion && !isExisting)
            discussion->SetFromDisplay(group->myMember);
        uint32_t time = now;
        if (isExisting) {
            zItemLocker stored(id, kPrimaryIndex);
            if (auto* item = stored.GetPtrAs<zItem>(); item && item->GetLastModified().GetValue() >= time)
                time = item->GetLastModified().GetValue() + 1;   // newer, or the store keeps its copy
        }
        record.SetLastModified(cTimeStamp(time));
        // The record names its highest part; pods beyond it would never be found again.
        if (!group->myPods.empty() && record.GetLastPart() < group->myPods.rbegin()->first)
            record.SetLastPart(group->myPods.rbegin()->first);
        record.ChangeFlags(lsWireParts::kChangedFlag, false);
        if (table->AddReceivedObject(std::move(group->myRecord)) != 0)
            throw std::runtime_error("the store kept its own copy of the item");
        if (group->mySecondary && table->AddReceivedObject(std::move(group->mySecondary)) != 0)
            throw std::runtime_error("the store kept its own secondary record");
        for (const auto& [part, pod] : group->myPods)
            for (const std::vector<uint8_t>& message : pod.myMessages) {
                lsRequestHandler::Decoded decoded = lsRequestHandler::Decode(message, group->myHasPriorityTag);
                if (!decoded.myObject)
                    throw std::runtime_error("pod " + std::to_string(part) + ": " + decoded.myError);
            }
        lsItemPods::NormalizeHeldFlags(id);
        if (classID == kLibraryMessageClassID)
            FillContributionFields(id);
        // The item with every part it brought, in one change, before the folder names it and
        // before the answer says it is stored.
        table->WriteVersion(id);
        if (group->myAdd) {
            zItemLocker folderLocker(group->myAdd->myFolder, kPrimaryIndex);
            auto* folder = folderLocker.GetPtrAs<zFolder>();
            if (!folder->HasChild(id)) {
                folder->AdoptChild(id, group->myAdd->myPosition);
                const auto* parent = dynamic_cast<zDiscussionFolder*>(folder);
                const bool isBranch = parent && parent->GetBranchList().Contains(id);
                myBook->Record(group->myAdd->myFolder, lsFolderBook::Change::Added, id, now, group->myMember, isBranch);
            }
        }
        // A new discussion or branch takes notes and branches from members.
        if (discussion && !isExisting)
            myBook->AddFolder(id, lsFolderBook::Access::Contribute, now);
        table->WriteBackChanged();
        if (!changes.Commit())
            theService.GetTrace().Line("error: the folder log cannot be written");
    } catch (const std::exception& failure) {
        // Nothing half made stays of a new item; an existing one stays as it was stored.
        if (table->IsReplacing(id))
            table->AbandonReplacement(id);
        if (!isExisting && id.IsInStore(kPrimaryIndex))
            id.DeleteFromStore(zOID::Removal::WithItem);
        return {zStatusResponseSM::kInvalidRequest, std::string("the commit failed: ") + failure.what()};
    }
    return {zStatusResponseSM::kSuccess, "committed class " + std::to_string(classID) + " with "
                                             + std::to_string(group->myPods.size()) + " pods"};
}

bool lsUploadGroups::Discard(uint64_t theSession, uint16_t theChannel)
{
    return myGroups.erase(Key(theSession, theChannel)) != 0;
}

size_t lsUploadGroups::DiscardSession(uint64_t theSession)
{
    return std::erase_if(myGroups, [&](const auto& theEntry) { return theEntry.first.first == theSession; });
}

size_t lsUploadGroups::Expire(uint64_t theNowMs)
{
    return std::erase_if(myGroups, [&](const auto& theEntry) { return theNowMs - theEntry.second->myLastMs >= kSilenceMs; });
}

uint64_t lsUploadGroups::GetStagedBytes(uint64_t theSession) const
{
    uint64_t bytes = 0;
    for (auto at = myGroups.lower_bound(Key(theSession, 0)); at != myGroups.end() && at->first.first == theSession; ++at)
        bytes += at->second->myIsTooLarge ? 0 : at->second->myBytes;
    return bytes;
}

size_t lsUploadGroups::GetCount(uint64_t theSession) const
{
    size_t count = 0;
    for (const auto& [key, group] : myGroups)
        count += key.first == theSession ? 1 : 0;
    return count;
}
