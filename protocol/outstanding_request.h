#pragma once
// The records a replicate waiter keeps of the requests it sent. A request context stands for one
// thing a caller wants done (open this item); several requests may contribute to it, and it
// completes, successfully or not, when the last of them is finished. Each outstanding request
// interprets the answers meant for it: status responses, list responses and the arrival of the
// requested item. Any non-zero status the service gives a request ends it at once and fails its
// context, so that nobody waits for the circuit's time-out.

#include "items/oid.h"
#include "protocol/request_context.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class zItemRequestSM;
class zListRequestSM;
class zReplicateWaiter;
class zServiceMessage;
class zServiceRequest;
class zStatusResponseSM;

class zOutstandingRequest {
public:
    // Level -1 is the waiter's own item.
    zOutstandingRequest(std::unique_ptr<zServiceRequest> theRequest, int16_t theLevel);
    // Tells the circuit manager that the number is finished: answered, or withdrawn from the
    // service when it never was.
    virtual ~zOutstandingRequest();
    zOutstandingRequest(const zOutstandingRequest&) = delete;
    zOutstandingRequest& operator=(const zOutstandingRequest&) = delete;

    virtual zRequestContext* GetContext() const = 0;
    virtual bool IsDuplicate() const { return false; }
    // True when the message was this request's answer and has been handled.
    virtual bool OnResponse(zReplicateWaiter& theWaiter, zServiceMessage& theMessage) = 0;
    virtual bool OnStatus(zReplicateWaiter& theWaiter, zStatusResponseSM& theStatus) = 0;
    // True when the request is now finished.
    virtual bool OnItemArrived(zReplicateWaiter& theWaiter, uint16_t thePart) { (void)theWaiter; (void)thePart; return false; }

    zServiceRequest& GetRequest() const { return *myRequest; }
    uint16_t GetMessageNumber() const { return myNumber; }
    int16_t GetLevel() const { return myLevel; }
    uint16_t GetFailureStatus() const { return myFailure; }
    bool IsAnswered() const { return myAnswered; }

protected:
    void SetFailure(uint16_t theCode) { myFailure = theCode; }
    void SetAnswered(bool theAnswered) { myAnswered = theAnswered; }

private:
    std::unique_ptr<zServiceRequest> myRequest;
    uint16_t myNumber;
    int16_t myLevel;
    uint16_t myFailure = 0;
    bool myAnswered = false;
};

class zOutstandingItemRequest : public zOutstandingRequest {
public:
    static constexpr uint16_t kWellKnownLocalNumber = 1;

    zOutstandingItemRequest(std::unique_ptr<zItemRequestSM> theRequest, int16_t theLevel, zRequestContext* theContext,
                            bool theDuplicate);

    zRequestContext* GetContext() const override { return myContext; }
    bool IsDuplicate() const override { return myDuplicate; }
    bool OnResponse(zReplicateWaiter& theWaiter, zServiceMessage& theMessage) override;
    bool OnStatus(zReplicateWaiter& theWaiter, zStatusResponseSM& theStatus) override;
    bool OnItemArrived(zReplicateWaiter& theWaiter, uint16_t thePart) override;

    void AddDuplicate(zOutstandingItemRequest* theOther) { myDuplicates.push_back(theOther); }
    bool HasDuplicates() const { return !myDuplicates.empty(); }
    const zItemRequestSM& GetItemRequest() const { return *myItemRequest; }
    const zOID& GetItem() const;

private:
    // Whether the stored copy now holds what was asked for.
    bool CheckComplete();
    // The stored item counts as brought up to date in this connection.
    void StampConnection();
    void TellDuplicates(zReplicateWaiter& theWaiter, uint16_t thePart, zStatusResponseSM* theStatus);

    zItemRequestSM* myItemRequest;                   // the request again, typed
    zRequestContext* myContext;                      // owned by its group
    std::vector<zOutstandingItemRequest*> myDuplicates;   // owned by the waiter's table
    bool myDuplicate;
};

class zOutstandingListRequest : public zOutstandingRequest {
public:
    zOutstandingListRequest(std::unique_ptr<zListRequestSM> theRequest, int16_t theLevel);

    zRequestContext* GetContext() const override;
    // A status ends the request; a list response is applied by its folder, which then takes the
    // walk's step for its children.
    bool OnResponse(zReplicateWaiter& theWaiter, zServiceMessage& theMessage) override;
    bool OnStatus(zReplicateWaiter& theWaiter, zStatusResponseSM& theStatus) override;
    const zListRequestSM& GetListRequest() const;
};

// The requests of one context, by message number; owns the context.
class zOutstandingRequestsForContext {
public:
    explicit zOutstandingRequestsForContext(zRequestContext* theContext) : myContext(theContext) {}

    void Add(zOutstandingRequest* theRequest) { myRequests[theRequest->GetMessageNumber()] = theRequest; }
    // A failed request fails the context; the last one out completes it.
    void Remove(zOutstandingRequest* theRequest);
    bool HasFailed() const { return myFailed; }
    bool IsEmpty() const { return myRequests.empty(); }
    zRequestContext* GetContext() const { return myContext.get(); }

private:
    std::map<uint16_t, zOutstandingRequest*> myRequests;   // not owned
    std::unique_ptr<zRequestContext> myContext;
    bool myFailed = false;
};
