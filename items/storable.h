#pragma once
// zStorable: the base of every object of the local store. It adds its zOID, the state word that tells
// the store whether to write it back, a format version and the usage stamp of the object cache.
// Linearized after the transferable head: zOID (8), version (2), and in store form the state (2).
//
// State bits, always changed through SetStateFlags:
//   0x01 came from the service (read in wire form)     0x08 changed locally since it came
//   0x02 set at construction                           0x10 has a stored record
//   0x04 changed: to be written back                   0x20 persistent (only these are written)

#include "items/oid.h"
#include "items/transferable.h"

#include <cstdint>
#include <memory>

class cObjectList;
class zWaiter;

class zStorable : public zTransferable {
    OV_CLASS(zStorable, zTransferable)

    enum StateBits : uint16_t {
        kFromService = 0x0001,
        kConstructed = 0x0002,
        kChanged = 0x0004,
        kChangedLocally = 0x0008,
        kHasRecord = 0x0010,
        kPersistent = 0x0020,
        kContentInMemory = 0x8000,   // a pod's content lives in its memory stream
        kMarkChanged = kChanged | kChangedLocally,
    };
    static constexpr uint16_t kNewState = kConstructed | kPersistent;                  // 0x22
    static constexpr uint16_t kReceivedState = kNewState | kFromService;               // 0x23

    // A new local id (kind 5 when local only, else temporary), state 0x22.
    zStorable(uint16_t theCatalog, bool theLocalOnly);
    // The given id, state 0x22.
    explicit zStorable(const zOID& theID);
    // Reads the zOID and the version (left in the decompressor), then in store form the stored
    // state less 0x04 plus 0x10; in wire form the state is 0x23, and an id of kind 4 or 5 is
    // refused: the service never sends local objects.
    explicit zStorable(zDecompressor& theSource);
    zStorable(const zStorable& theOther);
    zStorable& operator=(const zStorable&) = delete;
    ~zStorable() override;

    const zOID& GetzOID() const { return myzOID; }
    // Re-keying belongs to the store (a clone, a temporary id made permanent).
    void SetzOID(const zOID& theID) { myzOID = theID; }
    uint16_t GetState() const { return myState; }
    bool HasState(uint16_t theBits) const { return (myState & theBits) != 0; }
    // Sets (theOn) or clears the bits of theMask. When the word changed and theMask holds neither
    // 0x04 nor 0x10, 0x04 is set too. Answers the old word.
    uint16_t SetStateFlags(uint16_t theMask, bool theOn);
    uint16_t GetVersion() const { return myVersion; }
    uint16_t GetUsageStamp() const { return myUsageStamp; }
    void SetUsageStamp(uint16_t theStamp) { myUsageStamp = theStamp; }

    uint16_t GetCatalogID() const override { return myzOID.GetDBCatID(); }
    // The transferable head, then the zOID, the version (the current one) and in store form the state.
    void Linearize(zLinearizer& theLinearizer) override;

    virtual uint16_t GetPartNumber() const = 0;
    // True leaves a resident object unwritten by the store's write-back (items kept in memory).
    virtual bool DefersWriteBack() const { return false; }
    // Whether the record may hold temporary ids that the translator must follow.
    virtual bool MayHoldTemporaryzOIDs() const { return true; }
    // Extra bytes kept free behind a record of theUsed bytes: none for an object from the service,
    // else half the used length.
    virtual uint32_t GetGrowthReserve(uint32_t theUsed) const;
    // How an operation done for the object ended (9047 done, 9048 failed ...); answers the code.
    virtual uint16_t HandleOutcome(uint16_t theCode, cObject* theObject);
    // A waiter this object waits on tells it of progress; the tasks act on theValue.
    virtual uint16_t OnWaiterNotify(uint16_t theValue, zWaiter* theWaiter) { (void)theWaiter; return theValue; }
    // Hands this object's local state to a fresh copy of the same part: the record bit, and the
    // copy is marked changed so that the state carried over is written back.
    virtual void CopyStateTo(zStorable& theOther) const;
    // Takes one lock off the object's own cache entry.
    virtual void Unlock();
    // Unlock, then clears 0x10 and 0x01: the object counts as new and local.
    virtual void ReleaseAsNew();
    // Copies the object through its store form under theNewID into the store as a new object;
    // the source stays unchanged. thePairs maps ids among objects copied together (or none).
    virtual void CloneAs(const zOID& theNewID, const cObjectList* thePairs);

    // Enters a new object in the store; its cache entry stays locked until Unlock. Answers the
    // object, now owned by the store. Raises when the part is cached already.
    static zStorable* AddToStore(std::unique_ptr<zStorable> theObject);
    // The zOID of a linearized storable (class id, zOID ...) without building it.
    static zOID PeekzOID(const void* theBuffer, uint32_t theLength);
    // The head that the reading constructor takes (id, version, and in store form the state word),
    // for a reader that takes an object where it lies without making it; answers the state the
    // object would have.
    static uint16_t ReadHead(zDecompressor& theSource, zOID& theID, uint16_t& theVersion);

    // Storables alive now; the version written into new records.
    static uint32_t GetLiveCount();
    static uint16_t GetCurrentVersion();
    // Raises the current version to theVersion when that is higher; answers the larger.
    static uint16_t RaiseVersion(uint16_t theVersion);

private:
    void Stamp();

    uint16_t myState;
    zOID myzOID;
    uint16_t myVersion;
    uint16_t myUsageStamp = 0;
};
