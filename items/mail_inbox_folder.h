#pragma once
// zMailInboxFolder: the mail top folder. Its fixed children (the drafts, outgoing and sent mail
// boxes, the address book and the member directory) lead its list and are never removed; the
// received mail follows them in date order. Its contents date starts at 1 January 1 so that the
// first new-mail request asks for everything.
//
// The service lists the mail delivered at or after the time it is asked for, so the mail of the
// second of the last answer comes again in the next one. The folder keeps what the last answer
// that was worked off listed, and under which time, and takes none of it a second time: what the
// user deleted or moved out stays out, and nothing is fetched twice. Stored after the folder's
// form: that time (32) and the ids (zOID list); a record without them reads as an empty list.

#include "items/mail_box_folder.h"

class zMailInboxFolder : public zMailBoxFolder {
    OV_CLASS(zMailInboxFolder, zMailBoxFolder)

    static constexpr uint16_t kClassID = 2170;

    explicit zMailInboxFolder(const zOID& theID);
    explicit zMailInboxFolder(zDecompressor& theSource);

    static void RegisterClass();
    static zOID CreateWithzOID(const zOID& theID);

    uint32_t GetSize() const override { return sizeof(zMailInboxFolder); }
    void Linearize(zLinearizer& theLinearizer) override;
    bool IsFixedChild(const zOID& theID) const override;
    uint16_t GetFixedChildCount() const override { return 5; }
    // A fixed child stays.
    bool RemoveChild(const zOID& theChild) override;
    // Always the new-mail list since the contents date, also for this local folder; nothing at
    // depth 1 once the list was refreshed in this session.
    uint16_t RequestChildList(zWaiter* theWaiter, uint16_t theDepth, uint16_t thePriority, int16_t theLevel = 0) override;
    // After a failed request the mail messages that did not arrive whole are taken out; the
    // contents date stays, so the next request asks for them again. After a successful one its
    // list is what the next answer does not take again.
    void OnRequestComplete(const zRequestContext& theContext) override;
    // A new-mail list goes through the sorted insert, so new mail follows the fixed children in
    // date order; any other list answer is the folder's.
    // What the last worked-off answer listed is dropped from the new one first. Mail sent to
    // oneself whose sender's copy is still held under its id is deferred: neither filed nor
    // fetched, and the folder keeps the date it asked from, so the next answer lists it again.
    bool ApplyListResponse(zListResponse& theResponse) override;

private:
    void KeepDateForDeferred();

    cTimeStamp myListedTime;         // the contents date that myListed was answered under
    zSimplezOIDList myListed;
    cTimeStamp myPendingTime;        // the answer being worked off, until its request completes
    zSimplezOIDList myPending;
    bool myHasPending = false;
    cTimeStamp myPendingSince;       // the contents date the answer being worked off was asked for
    zSimplezOIDList myDeferred;      // what it left for a later answer
};
