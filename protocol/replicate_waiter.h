#pragma once
// zReplicateWaiter: brings an item (and, for folders, what the item's replication step asks for)
// from the service into the local store, or brings a stored copy up to date. It sends item and
// item update requests, keeps an outstanding-request record of each (by context, by item, by
// message number), lets each arrival finish the requests it completes and goes when nothing is
// outstanding. A second request for an item already asked for within the waiter waits on the
// first (a duplicate); it is sent as well only when it asks for more.

#include "protocol/outstanding_request.h"
#include "protocol/replicate_parameters.h"
#include "protocol/waiter.h"

#include <map>
#include <memory>

class zItemRequestSM;
class zListRequestSM;

class zReplicateWaiter : public zWaiter {
    OV_CLASS(zReplicateWaiter, zWaiter)

    // Registers on the circuit of the item's catalog. theContext (or none) is the caller's.
    zReplicateWaiter(const zOID& theItem, const zReplicateParameters& theParameters, uint16_t thePriority,
                     zRequestContext* theContext);
    ~zReplicateWaiter() override;

    void Start() override;
    bool UsesCircuit(uint32_t theCircuitID) const override;
    bool IsWaitingFor(const zOID& theID) const override { return myByItem.count(Key(theID)) != 0; }

    // True when a request was registered.
    bool RequestItem(zRequestContext* theContext, int16_t theLevel, const zOID& theID, uint16_t theExtent,
                     uint16_t theSurcharge, uint16_t theDepth);
    bool RequestItemWithOwnDepth(zRequestContext* theContext, int16_t theLevel, const zOID& theID, uint16_t theExtent,
                                 uint16_t theSurcharge)
    {
        return RequestItem(theContext, theLevel, theID, theExtent, theSurcharge, myParameters.GetDepth());
    }
    virtual void RegisterRequest(std::unique_ptr<zItemRequestSM> theRequest, int16_t theLevel, zRequestContext* theContext);
    // Sends a list request and keeps it; false, sending nothing, when one for the same folder and
    // list is outstanding already (every part of a folder that arrives takes the walk's step).
    virtual bool RequestList(std::unique_ptr<zListRequestSM> theRequest, int16_t theLevel);
    // True when the waiter holds theContext (it then completes and frees it).
    bool HasRequestContext(const zRequestContext* theContext) const { return myByContext.count(theContext) != 0; }
    void RemoveOutstanding(zOutstandingRequest* theRequest);

    // Makes a waiter for theItem and starts it. A waiter that has nothing to wait for leaves its
    // status in theStatus and goes at once: null.
    static zReplicateWaiter* StartFor(const zOID& theItem, const zReplicateParameters& theParameters,
                                      uint16_t thePriority, uint16_t& theStatus);
    // Brings theItem up to date as its own replication does when it is stored; otherwise, on line,
    // through a new waiter. Off line: null and status 1004.
    static zWaiter* ReplicateWithParameters(const zOID& theItem, const zReplicateParameters& theParameters,
                                            uint16_t thePriority, uint16_t& theStatus);
    // True the first time: the definitions are fetched once per waiter.
    bool MarkDefinitionsFetched() { return myDefinitionsFetched++ == 0; }
    // True when the walk may enter theFolder at theLevel: the first time in this replication, or
    // higher up the tree than before. A list from the service can name a folder itself or an
    // ancestor, and the walk would go round for ever, on the stack and through the line.
    bool EnterFolder(const zOID& theFolder, int16_t theLevel);

    const zOID& GetItem() const { return myItem; }
    const zReplicateParameters& GetParameters() const { return myParameters; }
    size_t GetOutstandingCount() const { return myByNumber.size(); }
    // The program-wide count of live replicate waiters.
    static uint16_t GetLiveCount();

protected:
    bool TestArrival(const zOID& theID, uint16_t thePart, bool& theCompleted) override;
    bool HandleResponse(zServiceMessage& theMessage) override;
    bool HasMoreToWait() const override { return !myByNumber.empty() && !IsCancelled(); }

private:
    static std::pair<uint32_t, uint32_t> Key(const zOID& theID) { return {theID.GetFirstHalf(), theID.GetSecondHalf()}; }
    void Register(std::unique_ptr<zOutstandingRequest> theRecord, zRequestContext* theContext);

    zOID myItem;
    zReplicateParameters myParameters;
    zRequestContext* myContext;                     // the caller's, or made by Start
    std::map<const zRequestContext*, std::unique_ptr<zOutstandingRequestsForContext>> myByContext;
    std::map<std::pair<uint32_t, uint32_t>, zOutstandingItemRequest*> myByItem;
    std::map<uint16_t, std::unique_ptr<zOutstandingRequest>> myByNumber;
    uint16_t myDefinitionsFetched = 0;
    std::map<std::pair<uint32_t, uint32_t>, int16_t> myEnteredFolders;   // the lowest level each was entered at
};
