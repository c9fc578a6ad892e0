#pragma once
// What the service does with one DATA frame: reads the message with the client's own classes,
// in the session's wire form, and answers it through the handler registered for its class id.
// Every request is concluded: by its answer, or by a status with its number (38 for a message
// that does not read, 39 for a class the service only sends or does not serve). The handlers of
// the content (items, lists, folders, uploads) register themselves over the ones here, which
// answer as a service without content does.

#include "localservice/stream_scheduler.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class lsService;
class lsSession;
class zOID;
class zServiceMessage;
class zTransferable;

class lsRequestHandler {
public:
    using Messages = std::vector<lsStreamScheduler::Message>;
    struct Request {
        lsService& myService;
        lsSession& mySession;
        uint16_t myChannel;
        zServiceMessage& myMessage;
        uint64_t myNowMs;
    };
    using Handler = std::function<Messages(Request&)>;
    // An upload part (a storable or pod, class id below 1125) as its bytes arrived, unread: a pod's
    // reading constructor would write it into the store at once. Answers what became of it.
    using UploadHandler = std::function<std::string(lsService&, lsSession&, uint16_t theChannel,
                                                    std::span<const uint8_t> theBytes, uint64_t theNowMs)>;

    // The header fields every message leads with, read without building the message.
    struct Head {
        uint16_t myClassID = 0;
        uint16_t myNumber = 0;
        std::optional<uint16_t> myRequestCode;   // known only when it leads (the priority tag)
    };

    lsRequestHandler();

    // The constructor table of the process with every request the client sends; once per process.
    static void RegisterClasses();

    void Register(uint16_t theClassID, Handler theHandler);
    void SetUploadHandler(UploadHandler theHandler) { myUploadHandler = std::move(theHandler); }
    // Called with the class id of each request before it is served, so that what is kept in
    // memory of the store can be dropped before a request that may change it.
    void AddRequestListener(std::function<void(uint16_t theClassID)> theListener)
    {
        myRequestListeners.push_back(std::move(theListener));
    }

    void OnData(lsService& theService, lsSession& theSession, uint16_t theChannel, std::span<const uint8_t> theBytes,
                uint64_t theNowMs);

    static std::optional<Head> ReadHead(std::span<const uint8_t> theBytes, bool theHasPriorityTag);
    // The message read by the client's own classes in the session's form: an object, or the
    // reason it is none (a short or overlong message, a class that may not arrive).
    struct Decoded {
        std::unique_ptr<zTransferable> myObject;
        std::string myError;
    };
    static Decoded Decode(std::span<const uint8_t> theBytes, bool theHasPriorityTag);
    // One answer in the form the client reads: the class id first, never a request code.
    static lsStreamScheduler::Message Encode(zServiceMessage& theMessage);
    // An answer about theID whose class writes only its message part: the id follows it, as the
    // client reads these answers.
    static lsStreamScheduler::Message EncodeWithzOID(zServiceMessage& theMessage, const zOID& theID);
    static lsStreamScheduler::Message Status(uint16_t theNumber, uint16_t theCode, const zOID& theID);
    // Whether only the service sends theClassID.
    static bool IsServiceOnlyClass(uint16_t theClassID);

private:
    void Answer(lsSession& theSession, uint16_t theChannel, uint16_t theNumber, uint16_t thePriority,
                Messages theMessages, uint64_t theNowMs);

    std::map<uint16_t, Handler> myHandlers;
    UploadHandler myUploadHandler;
    std::vector<std::function<void(uint16_t)>> myRequestListeners;
};
