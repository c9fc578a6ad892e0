#pragma once
// zOIDTranslator: the store's record of temporary ids (kind 4) that new local items carry until the
// service assigns their permanent ids. It keeps the ids still waiting (pending), the pairs it has
// learned (temporary, permanent) and the stored records that still hold a temporary id (to
// rewrite). Once an id is known its item's parts are re-keyed at once; records that mention it are
// rewritten when no request is outstanding, and pairs that nothing needs any more are dropped, so
// the record stays small. Every pair learned in the current connection stays until it ends: the
// waiters and requests of the connection hold temporary ids in memory, out of reach of the rewrite.
//
// Stored form after the storable part: pending, learned temporary ids, learned permanent ids (each
// a zOID list) and the records to rewrite (16-bit count, then zOID and part each).

#include "items/simple_list.h"
#include "items/simple_oid_list.h"
#include "items/storable.h"

#include <cstdint>
#include <functional>

class zOIDTranslator : public zStorable {
    OV_CLASS(zOIDTranslator, zStorable)

    static constexpr uint16_t kClassID = 2089;
    // Pairs kept when the others are dropped, besides those of the current connection.
    static constexpr uint16_t kKeptPairs = 64;
    // The most pairs kept at all: what half the largest record holds, so that the pending ids and
    // the records to rewrite have the other half.
    static uint16_t GetMostKeptPairs();

    // The service layer's part: whether any new-id request is outstanding, and the sending of one
    // (the temporary id and the item's class id). Without them nothing is outstanding and nothing
    // is sent.
    using OutstandingProbe = std::function<bool()>;
    using RequestSender = std::function<void(const zOID& theTemporary, uint16_t theClassID)>;
    static void SetOutstandingProbe(OutstandingProbe theProbe);
    static void SetRequestSender(RequestSender theSender);
    static bool HasOutstandingRequests();

    zOIDTranslator();
    explicit zOIDTranslator(zDecompressor& theSource);
    static void Register();

    uint16_t GetClassID() const override { return kClassID; }
    uint16_t GetPartNumber() const override { return kPrimaryIndex; }
    void Linearize(zLinearizer& theLinearizer) override;
    bool MayHoldTemporaryzOIDs() const override { return false; }
    // Room for the record to double.
    uint32_t GetGrowthReserve(uint32_t theUsed) const override { return theUsed; }

    bool IsPending(const zOID& theID) const;
    // For a temporary id: replaces it in place by the permanent id learned last for it.
    bool Translate(zOID& theID) const;
    // Enters a temporary id and asks the service for its permanent id when connected.
    bool AddPending(const zOID& theID);
    // At session start: drops ids that are translated already or whose item is gone, asks again
    // for the others. The pairs learned from here on are kept until EndConnection.
    void ResendPending();
    // The connection is over: its waiters and requests are gone, and its pairs may be dropped.
    void EndConnection() { myConnectionFirst = kNoConnection; }
    // The service's answer. Applied only when theTemporary is pending, theAnswer is a service id
    // (kind 1) and nothing is stored under it: every stored part is re-keyed, the pair learned.
    // Answers whether the item existed and was re-keyed.
    bool ApplyNewzOID(const zOID& theTemporary, const zOID& theAnswer);
    void LearnPair(const zOID& theTemporary, const zOID& thePermanent);
    // No request outstanding and nothing pending.
    bool CanTranslate() const;
    bool NoteNeedsRewrite(const zOID& theID, uint16_t thePart);
    bool ForgetRewrite(const zOID& theID, uint16_t thePart);
    bool NeedsRewrite(const zOID& theID, uint16_t thePart) const;
    // Writes back every listed record again (through a translating linearizer), then drops the
    // pairs that nothing needs.
    void RewriteAll();
    // Drops learned pairs once no stored record can still need them: nothing pending or outstanding,
    // no record to rewrite, every changed object in memory written. The newest kKeptPairs stay, and
    // those learned in the current connection (up to GetMostKeptPairs in all).
    void DropUnneededPairs();
    // Whether the store must write records through a translating linearizer.
    bool HasIdsOnRecord() const { return myPending.GetCount() != 0 || myLearnedTemporary.GetCount() != 0; }

    const zSimplezOIDList& GetPending() const { return myPending; }
    const zSimplezOIDList& GetLearnedTemporary() const { return myLearnedTemporary; }
    const zSimplezOIDList& GetLearnedPermanent() const { return myLearnedPermanent; }
    const ListOfzSOID& GetToRewrite() const { return myToRewrite; }

private:
    static constexpr uint32_t kNoConnection = UINT32_MAX;

    void MarkChanged() { SetStateFlags(kMarkChanged, true); }
    bool RemovePending(const zOID& theID);
    // Every folder the item is in keeps one entry for it where the service listed its permanent id
    // beside the temporary one.
    void JoinInParents(const zOID& theTemporary, const zOID& thePermanent);

    zSimplezOIDList myPending;
    zSimplezOIDList myLearnedTemporary;
    zSimplezOIDList myLearnedPermanent;
    ListOfzSOID myToRewrite;
    // The index in the learned lists of the current connection's first pair; never stored.
    uint32_t myConnectionFirst = kNoConnection;
};

// The store's translator (in the cache's translator entry), or null while no store is open.
zOIDTranslator* GetStoreTranslator();
void SetStoreTranslator(zOIDTranslator* theTranslator);
