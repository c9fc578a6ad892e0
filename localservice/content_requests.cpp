#include "localservice/content_requests.h"

#include "localservice/request_handler.h"
#include "localservice/service.h"
#include "localservice/wire_parts.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "protocol/item_request.h"
#include "protocol/list_request.h"
#include "protocol/list_response.h"
#include "protocol/small_responses.h"
#include "protocol/status_response.h"

namespace {

using Messages = lsRequestHandler::Messages;
using Request = lsRequestHandler::Request;

constexpr uint16_t kRecordExtent = 0x0040;
constexpr uint16_t kSecondaryExtent = 0x0080;
constexpr uint16_t kPodExtents = 0x0F00;
constexpr uint16_t kChildrenAttribute = 46;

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

// The whole child list; a delta request gets it too, since no history of changes is kept yet,
// which the client applies as it applies a delta.
Messages ServeList(Request& theRequest)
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
    zListContentsSM answer(id, kChildrenAttribute, number);
    answer.SetTime(cTimeStamp(theRequest.myService.GetServiceTime()));
    const zSimplezOIDList& children = folder->GetChildList();
    for (uint16_t i = 0; i < children.GetCount(); ++i)
        answer.GetIDs().Append(children[i]);
    return One(lsRequestHandler::Encode(answer));
}

} // namespace

void lsContentRequests::Install(lsRequestHandler& theRequests)
{
    for (uint16_t id : {zServiceMessage::kItemRequestID, zServiceMessage::kItemUpdateRequestID,
                        zServiceMessage::kSurchargedItemRequestID, zServiceMessage::kSurchargedItemUpdateRequestID})
        theRequests.Register(id, ServeItem);
    theRequests.Register(zServiceMessage::kListRequestID, ServeList);
    theRequests.Register(zServiceMessage::kListDeltaRequestID, ServeList);
}
