/*
 * Takes the bytes of one client message through to the answer queued on its session. OnData
 * settles what the head alone decides (faults, classes only the service sends, upload parts), then
 * decodes the rest, tells the request listeners and runs the handler found in myHandlers by class
 * id. A handler returns its messages and OnData queues them; the password change returns none and
 * leaves its answer to a check that finishes later. The handlers defined here are the starting
 * set, and a later Register for the same class id replaces them.
 */
#include "localservice/request_handler.h"

#include "localservice/login_guard.h"
#include "localservice/password_checks.h"
#include "localservice/service.h"
#include "localservice/session.h"
#include "localservice/upload_groups.h"
#include "localservice/wire_parts.h"
#include "items/db_constructors.h"
#include "platform/comm/comm_frame.h"
#include "platform/frame/time_stamp.h"
#include "protocol/application_id_mapping.h"
#include "protocol/cancel_requests.h"
#include "protocol/change_password.h"
#include "protocol/delete_requests.h"
#include "protocol/folder_request.h"
#include "protocol/item_request.h"
#include "protocol/list_request.h"
#include "protocol/list_response.h"
#include "protocol/new_zoid_request.h"
#include "protocol/service_classes.h"
#include "protocol/status_response.h"
#include "query/query_messages.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

#include <exception>
#include <string>

namespace {

using Messages = lsRequestHandler::Messages;
using Request = lsRequestHandler::Request;

// OnData asks this before it runs a handler. A class whose handler writes a pod has to be listed
// here, or answers still being sent would read the pod after the change.
bool IsPodChangingClass(uint16_t theClassID)
{
    return theClassID == zServiceMessage::kEndOfGroupID || theClassID == zServiceMessage::kDeleteItemRequestID
           || theClassID == zServiceMessage::kDeletePodRequestID;
}

Messages One(lsStreamScheduler::Message theMessage)
{
    // Filled with push_back because a braced list would copy the message and its bytes instead of
    // moving them.
    Messages messages;
    messages.push_back(std::move(theMessage));
    return messages;
}

uint16_t NumberOf(const Request& theRequest)
{
    return theRequest.myMessage.GetMessageNumber();
}

// Two steps have to succeed before the id leaves the service: the number is issued, then the id is
// recorded for the member. When the second fails the number is already spent and is not given back
// here, which leaves a gap in the catalog's numbers but no duplicate.
Messages NewzOID(Request& theRequest)
{
    // The static casts in these handlers are unchecked. They hold only while each handler is
    // registered for class ids whose messages decode to the type it names.
    auto& request = static_cast<zNewzOIDRequestSR&>(theRequest.myMessage);
    // The client's temporary id serves only to name the catalog; its number is not used.
    const uint16_t catalog = request.GetTemporaryzOID().GetType();
    const std::optional<uint32_t> number = theRequest.myService.GetIdCounters().Issue(catalog);
    if (!number) {
        // The counter could not be made durable: handing out the number could issue it twice.
        theRequest.myService.GetTrace().Line("error: the id counter of catalog " + std::to_string(catalog)
                                             + " cannot be written; 2050 refused");
        return One(lsRequestHandler::Status(NumberOf(theRequest), zStatusResponseSM::kRefused, zOID()));
    }
    const zOID made(*number, catalog);
    // Not kept, the id would be refused at its upload after a restart of the service.
    if (!theRequest.myService.RecordIssued(made, theRequest.mySession.GetMember(), request.GetObjectClassID())) {
        theRequest.myService.GetTrace().Line("error: the issued ids cannot be written; 2050 refused");
        return One(lsRequestHandler::Status(NumberOf(theRequest), zStatusResponseSM::kRefused, zOID()));
    }
    zNewzOIDResponseSM answer(NumberOf(theRequest), made, theRequest.myChannel);
    return One(lsRequestHandler::EncodeWithzOID(answer, made));
}

// An entry for the catalog in the fault map wins over the catalog table, so a test can force any
// application id without touching the catalogs.
Messages ApplicationIDMapping(Request& theRequest)
{
    auto& request = static_cast<zOODBApplicationIDMappingSR&>(theRequest.myMessage);
    const uint16_t catalog = request.GetRequestedCatalog();
    const auto& faults = theRequest.myService.GetFaults().myMap;
    const auto forced = faults.find(catalog);
    const uint16_t application = forced != faults.end() ? forced->second
                                                        : theRequest.myService.GetCatalogs().GetApplicationID(catalog);
    zOODBApplicationIDMappingSM answer(NumberOf(theRequest), catalog, application);
    return One(lsRequestHandler::Encode(answer));
}

// The two hashes of a change run off the loop, like a login's check, and count as its failures
// do; the session reads no more requests until the answer is queued (lsService::OnPasswordChecks).
Messages ChangePassword(Request& theRequest)
{
    auto& request = static_cast<zChangePasswordSM&>(theRequest.myMessage);
    lsService& service = theRequest.myService;
    const std::string& member = theRequest.mySession.GetMember();
    // The reason goes to the trace alone; the client gets the same kRefused status whichever test
    // failed.
    auto refuse = [&](const char* theWhy) {
        service.GetTrace().Line("session " + std::to_string(theRequest.mySession.GetId()) + " password change refused"
                                + theWhy);
        return One(lsRequestHandler::Status(NumberOf(theRequest), zStatusResponseSM::kRefused, zOID()));
    };
    // Both refusals come before Submit, so a refused change starts no hash and leaves the session
    // reading requests.
    if (!lsMemberTable::IsAcceptablePassword(request.GetNewPassword()))
        return refuse("");
    if (service.GetLoginGuard().GetMemberLockedUntil(member, theRequest.myNowMs) != 0)
        return refuse(": locked after failed checks");
    // The check outlives this call, while the request's message is destroyed when OnData returns.
    // So the passwords are copied, the session is named by its id, and channel, number and
    // priority travel along for the answer that is queued later.
    lsPasswordChecks::Check check;
    check.mySession = theRequest.mySession.GetId();
    check.myDigest = service.GetMembers().GetDigestToCheck(member);
    check.myPassword = std::string(request.GetCurrentPassword());
    check.myNewPassword = std::string(request.GetNewPassword());
    check.myChannel = theRequest.myChannel;
    check.myNumber = NumberOf(theRequest);
    // Limited to 7 just as OnData limits the priority of an immediate answer: a request code of 9
    // gives 7, a code of 3 stays 3.
    check.myPriority = std::min<uint16_t>(request.GetRequestCode(), 7);
    service.GetPasswordChecks().Submit(std::move(check));
    theRequest.mySession.BeginPasswordChange();
    return {};
}

Messages Logout(Request& theRequest)
{
    theRequest.mySession.Logout(theRequest.myChannel);
    return {};
}

// The mode is a set of bits, so one request can stop streams, discard the upload group, do both,
// or do neither and leave only the trace line. No status is sent back.
Messages Cancel(Request& theRequest)
{
    auto& request = static_cast<zCancelRequestsSR&>(theRequest.myMessage);
    std::string what;
    if (request.GetMode() & zCancelRequestsSR::kCancelListed) {
        std::vector<uint16_t> numbers;
        const ListOfUSHORT& listed = request.GetNumbers();
        for (uint16_t i = 0; i < listed.GetCount(); ++i)
            numbers.push_back(listed.Get(i));
        // The numbers are looked up on the request's own channel. The trace sets the streams
        // stopped against the numbers listed: three numbers with two stopped reads "stopped 2 of 3
        // streams".
        const size_t stopped = theRequest.mySession.GetScheduler().Cancel(theRequest.myChannel, numbers);
        what += " stopped " + std::to_string(stopped) + " of " + std::to_string(numbers.size()) + " streams";
    }
    if (request.GetMode() & zCancelRequestsSR::kCancelUploadGroup) {
        lsUploadGroups* uploads = theRequest.myService.GetUploads();
        // The uploads may be null; that case and a Discard that finds nothing are traced alike as
        // "none open".
        const bool isDropped = uploads && uploads->Discard(theRequest.mySession.GetId(), theRequest.myChannel);
        what += isDropped ? " upload group discarded" : " upload group: none open";
    }
    theRequest.myService.GetTrace().Line("session " + std::to_string(theRequest.mySession.GetId()) + " cancel on "
                                         + std::to_string(theRequest.myChannel) + what);
    return {};
}

// A service without content: every item is unknown, every folder too, and no group is open.
Messages UnknownItem(Request& theRequest)
{
    // Several request classes share this handler, hence the checked casts. A message of neither
    // type leaves the id as constructed, and the status goes out with that.
    zOID item;
    if (auto* request = dynamic_cast<zItemRequestSM*>(&theRequest.myMessage))
        item = request->GetItem();
    else if (auto* add = dynamic_cast<zAddItemToFolderSR*>(&theRequest.myMessage))
        item = add->GetItem();
    return One(lsRequestHandler::Status(NumberOf(theRequest), zStatusResponseSM::kNonexistentItem, item));
}

// Answers the full list and the delta list alike, so the cast relies on both requests decoding to
// a zListRequestSM.
Messages UnknownFolder(Request& theRequest)
{
    auto& request = static_cast<zListRequestSM&>(theRequest.myMessage);
    return One(lsRequestHandler::Status(NumberOf(theRequest), zStatusResponseSM::kNonexistentFolder, request.GetFolder()));
}

// The client gets a regular list answer without entries, stamped with the service time, rather
// than an error status.
Messages EmptyMailList(Request& theRequest)
{
    auto& request = static_cast<zNewMailMessageListRequestSR&>(theRequest.myMessage);
    zNewMailMessageListResponseSM answer(request.GetFolder(), request.GetAttribute(), NumberOf(theRequest));
    answer.SetTime(cTimeStamp(theRequest.myService.GetServiceTime()));
    return One(lsRequestHandler::Encode(answer));
}

Messages NoGroupOpen(Request& theRequest)
{
    return One(lsRequestHandler::Status(NumberOf(theRequest), zStatusResponseSM::kInvalidRequest, zOID()));
}

// Only the trace shows that the request arrived; no status goes back.
Messages IgnoredDelete(Request& theRequest)
{
    auto& request = static_cast<zDeleteItemRequestSR&>(theRequest.myMessage);
    theRequest.myService.GetTrace().Line("session " + std::to_string(theRequest.mySession.GetId()) + " delete of "
                                         + std::to_string(request.GetzOID().GetFirstHalf()) + ": nothing to delete");
    return {};
}

} // namespace

// The query classes get no handler here. Until lsQueryRequests::Install registers them, a search
// is answered 39 by OnData.
lsRequestHandler::lsRequestHandler()
{
    Register(zServiceMessage::kNewzOIDRequestID, NewzOID);
    Register(zServiceMessage::kApplicationIDMappingRequestID, ApplicationIDMapping);
    Register(zServiceMessage::kChangePasswordID, ChangePassword);
    Register(zServiceMessage::kLogoutRequestID, Logout);
    Register(zServiceMessage::kCancelRequestsID, Cancel);
    for (uint16_t id : {zServiceMessage::kItemRequestID, zServiceMessage::kItemUpdateRequestID,
                        zServiceMessage::kSurchargedItemRequestID, zServiceMessage::kSurchargedItemUpdateRequestID,
                        zServiceMessage::kAddItemToFolderID, zServiceMessage::kAddItemToFolderAtPositionID,
                        zServiceMessage::kRemoveItemFromFolderID})
        Register(id, UnknownItem);
    Register(zServiceMessage::kListRequestID, UnknownFolder);
    Register(zServiceMessage::kListDeltaRequestID, UnknownFolder);
    Register(zServiceMessage::kNewMailMessageListRequestID, EmptyMailList);
    Register(zServiceMessage::kEndOfGroupID, NoGroupOpen);
    Register(zServiceMessage::kDeleteItemRequestID, IgnoredDelete);
    Register(zServiceMessage::kDeletePodRequestID, IgnoredDelete);
}

void lsRequestHandler::RegisterClasses()
{
    // Declared before the flag so that the table is constructed before the classes are registered.
    // Both are static locals, so the work is done on the first call and later calls change
    // nothing.
    static zDBConstructors theTable;
    static const bool isDone = [] {
        RegisterRequestClasses();
        RegisterQueryRequestClasses();
        return true;
    }();
    (void)isDone;
}

void lsRequestHandler::Register(uint16_t theClassID, Handler theHandler)
{
    // The last registration for a class id wins. A handler must not replace itself while it runs,
    // since the assignment would destroy the function OnData is still calling.
    myHandlers[theClassID] = std::move(theHandler);
}

// Reads little-endian words: request code, class and number with a priority tag, class and number
// without. The tagged bytes 02 00 10 27 05 00 give code 2, class 10000 and number 5. Without the
// tag the code stays unset, which lets OnData choose its default. Nothing is consumed; Decode
// reads the same bytes from the start.
std::optional<lsRequestHandler::Head> lsRequestHandler::ReadHead(std::span<const uint8_t> theBytes, bool theHasPriorityTag)
{
    // Does not check its range, so each use has to follow the size test for its layout.
    auto word = [&](size_t theAt) { return uint16_t(theBytes[theAt] | (theBytes[theAt + 1] << 8)); };
    Head head;
    if (theHasPriorityTag) {
        if (theBytes.size() < 6)
            return std::nullopt;
        head.myRequestCode = word(0);
        head.myClassID = word(2);
        head.myNumber = word(4);
        return head;
    }
    if (theBytes.size() < 4)
        return std::nullopt;
    head.myClassID = word(0);
    head.myNumber = word(2);
    return head;
}

// A class listed here is answered 39 before it is decoded and before the listeners hear of it. A
// new response class belongs in this list.
bool lsRequestHandler::IsServiceOnlyClass(uint16_t theClassID)
{
    switch (theClassID) {
    case zServiceMessage::kNewzOIDResponseID:
    case zServiceMessage::kApplicationIDMappingResponseID:
    case zServiceMessage::kItemUpToDateID:
    case zServiceMessage::kItemUnavailableID:
    case zServiceMessage::kListContentsID:
    case zServiceMessage::kListDeltaContentsID:
    case zServiceMessage::kQueryResultID:
    case zServiceMessage::kAttributeResultID:
    case zServiceMessage::kStatusResponseID:
    case zServiceMessage::kNewMailMessageListResponseID:
    case zServiceMessage::kDebugMessageID:
        return true;
    default:
        return false;
    }
}

// An error text and an object never come back together. Both can be missing, when ReadArrival
// yields null, and OnData catches that with its cast to a message.
lsRequestHandler::Decoded lsRequestHandler::Decode(std::span<const uint8_t> theBytes, bool theHasPriorityTag)
{
    Decoded decoded;
    try {
        zDecompressor source(theBytes.data(), uint32_t(theBytes.size()), zLinearizer::WireForm);
        source.SetPriorityTag(theHasPriorityTag);
        decoded.myObject = ReadArrival(source);
        // A message has to use up its bytes exactly: if 18 of 20 are read, the error is "2 bytes
        // after the message" and the object already built is discarded below.
        if (!source.IsAtEnd())
            decoded.myError = std::to_string(source.GetRemaining()) + " bytes after the message";
    } catch (const std::exception& failure) {
        decoded.myError = failure.what();
    }
    if (!decoded.myError.empty())
        decoded.myObject.reset();
    return decoded;
}

lsStreamScheduler::Message lsRequestHandler::Encode(zServiceMessage& theMessage)
{
    lsStreamScheduler::Message message = lsWireParts::Record(theMessage, false);
    message.myNumber = theMessage.GetMessageNumber();
    return message;
}

// The id's eight bytes follow the encoded message, so a 12-byte encoding becomes 20 bytes.
lsStreamScheduler::Message lsRequestHandler::EncodeWithzOID(zServiceMessage& theMessage, const zOID& theID)
{
    lsStreamScheduler::Message message = Encode(theMessage);
    message.myBytes.insert(message.myBytes.end(), theID.GetBytes(), theID.GetBytes() + 8);
    return message;
}

lsStreamScheduler::Message lsRequestHandler::Status(uint16_t theNumber, uint16_t theCode, const zOID& theID)
{
    zStatusResponseSM answer = zStatusResponseSM::MakeAnswer(theNumber, theCode, theID);
    return Encode(answer);
}

void lsRequestHandler::Answer(lsSession& theSession, uint16_t theChannel, uint16_t theNumber, uint16_t thePriority,
                              Messages theMessages, uint64_t theNowMs)
{
    theSession.QueueStream(theChannel, theNumber, thePriority, std::move(theMessages), theNowMs);
}

void lsRequestHandler::OnData(lsService& theService, lsSession& theSession, uint16_t theChannel,
                              std::span<const uint8_t> theBytes, uint64_t theNowMs)
{
    lsTrace& trace = theService.GetTrace();
    const std::string who = "session " + std::to_string(theSession.GetId()) + " in " + std::to_string(theChannel);
    const std::optional<Head> head = ReadHead(theBytes, theSession.HasPriorityTag());
    if (!head) {
        trace.Line(who + " message of " + std::to_string(theBytes.size()) + " bytes too short for a header: dropped");
        return;
    }
    // Serves the answers given before the message is decoded. Without a tag the priority is 4; a
    // larger code is limited, so 12 becomes 7.
    const uint16_t priority = std::min<uint16_t>(head->myRequestCode.value_or(4), 7);
    const std::string what = who + " class " + std::to_string(head->myClassID) + " #" + std::to_string(head->myNumber);
    // Tested ahead of the split by class id, so this fault can strike an upload part as well as a
    // request; the status fault below applies to messages alone.
    if (theService.GetFaults().TakeDropOn(head->myClassID)) {
        trace.Line(what + " (drop on class fault)");
        theSession.Drop("drop on class " + std::to_string(head->myClassID));
        return;
    }
    if (head->myClassID >= zServiceMessage::kFirstMessageClassID) {
        if (IsServiceOnlyClass(head->myClassID)) {
            trace.Line(what + " not supported from a client: 39");
            Answer(theSession, theChannel, head->myNumber, priority,
                   One(Status(head->myNumber, zStatusResponseSM::kNotSupported, zOID())), theNowMs);
            return;
        }
        // A forced status takes the place of the handler: the message is neither decoded nor shown
        // to the listeners, so the request has no effect on the store.
        if (const std::optional<uint16_t> forced = theService.GetFaults().TakeStatus(head->myClassID)) {
            trace.Line(what + " answered " + std::to_string(*forced) + " (status fault)");
            Messages messages = One(Status(head->myNumber, *forced, zOID()));
            if (*forced == zStatusResponseSM::kGroupNotFinished)   // the final answer follows
                messages.push_back(Status(head->myNumber, zStatusResponseSM::kSuccess, zOID()));
            Answer(theSession, theChannel, head->myNumber, priority, std::move(messages), theNowMs);
            return;
        }
    }
    // Ids below the first message class are parts of an upload. Their raw bytes go to the upload
    // handler, whose returned text ends the trace line; no answer is queued here and the listeners
    // are not told.
    if (head->myClassID < zServiceMessage::kFirstMessageClassID) {
        trace.Line(what + " upload part " + (myUploadHandler ? myUploadHandler(theService, theSession, theChannel, theBytes, theNowMs)
                                                        : std::string("not taken: no upload group can open")));
        return;
    }
    Decoded decoded = Decode(theBytes, theSession.HasPriorityTag());
    std::unique_ptr<zTransferable>& arrived = decoded.myObject;
    const std::string& error = decoded.myError;
    // The cast of a null pointer gives null, so the one test below covers a failed decode as well
    // as an object that is not a message.
    auto* message = dynamic_cast<zServiceMessage*>(arrived.get());
    if (!error.empty() || !message) {
        trace.Line(what + " malformed (" + (error.empty() ? "not a message" : error) + "): 38");
        Answer(theSession, theChannel, head->myNumber, priority,
               One(Status(head->myNumber, zStatusResponseSM::kInvalidRequest, zOID())), theNowMs);
        return;
    }
    message->SetCatalogID(theChannel);
    // What the answers of every session are still sending of a pod is taken from the store before
    // a commit or a delete can change it; no other request writes a pod.
    if (IsPodChangingClass(head->myClassID))
        theService.SettleAnswers();
    // The listeners run before the handler so that what they keep of the store, such as the search
    // records, is dropped before a request changes it. They also hear of classes that turn out to
    // have no handler.
    for (const auto& listener : myRequestListeners)
        listener(head->myClassID);
    const auto handler = myHandlers.find(head->myClassID);
    if (handler == myHandlers.end()) {
        trace.Line(what + " no handler: 39");
        Answer(theSession, theChannel, head->myNumber, priority,
               One(Status(head->myNumber, zStatusResponseSM::kNotSupported, zOID())), theNowMs);
        return;
    }
    // The password change is traced by class and number only, as every message is.
    trace.Line(what + " request code " + std::to_string(message->GetRequestCode()));
    // Holds references to the service, the session and the decoded message, so a handler has to
    // copy whatever it needs after it returns.
    Request request{theService, theSession, theChannel, *message, theNowMs};
    Messages answers = handler->second(request);
    // The list may be empty, as after a logout or a cancel, and is still passed on to QueueStream.
    // The priority now comes from the decoded message instead of the head.
    Answer(theSession, theChannel, head->myNumber, std::min<uint16_t>(message->GetRequestCode(), 7), std::move(answers),
           theNowMs);
}
