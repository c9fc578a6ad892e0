#pragma once
// The requests for one item: zItemRequestSM asks for the parts that a replicate flag word names
// (extent bits 0x0FC0, depth 0x3000, 0x4000 not live); zItemUpdateRequestSM asks for the changes
// of a copy in the local store since its modification time. The surcharged variants add the charge
// the user accepted. Their request code is the priority of the waiter that asks (0 to 7).
//
// Fields after the header:
//   item request:            zOID (8), flag word (2) [, surcharge (2)]
//   item update request:     zOID (8), time of the stored copy (4), content word (2) [, surcharge (2)]
// The content word: low 6 bits the requested extent bits shifted down by 6, bits 6 and up the
// requested extent bits (and 0x0080) that the stored copy does not hold yet.

#include "items/oid.h"
#include "platform/frame/time_stamp.h"
#include "protocol/service_message.h"

#include <cstdint>

class zItemRequestSM : public zServiceRequest {
    OV_CLASS(zItemRequestSM, zServiceRequest)

    static constexpr uint16_t kClassID = kItemRequestID;
    static constexpr uint16_t kExtentBits = 0x0FC0;
    static constexpr uint16_t kDefaultPriority = 6;

    zItemRequestSM(const zOID& theItem, uint16_t theFlags, uint16_t theRequestCode);
    explicit zItemRequestSM(zDecompressor& theSource);

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return sizeof(zItemRequestSM); }
    void Linearize(zLinearizer& theLinearizer) override;
    uint16_t GetCatalogID() const override { return myItemzOID.GetType(); }

    virtual void GetItemzOID(zOID& theID) const { theID = myItemzOID; }
    virtual bool IsSurcharged() const { return false; }
    virtual uint16_t GetExtentBits() const { return myFlags & kExtentBits; }
    virtual uint16_t GetSurcharge() const { return 0; }
    const zOID& GetItem() const { return myItemzOID; }
    // The flag word as sent: the replicate flag word, or an update request's content word.
    uint16_t GetFlagWord() const { return myFlags; }

protected:
    // For the update request, whose fields follow the zOID in another order.
    struct ItemOnly {};
    zItemRequestSM(zDecompressor& theSource, ItemOnly);
    void SetFlagWord(uint16_t theFlags) { myFlags = theFlags; }
    // The request part and the zOID.
    void LinearizeItem(zLinearizer& theLinearizer);

private:
    zOID myItemzOID;
    uint16_t myFlags = 0;
};

class zSurchargedItemRequestSM : public zItemRequestSM {
    OV_CLASS(zSurchargedItemRequestSM, zItemRequestSM)

    static constexpr uint16_t kClassID = kSurchargedItemRequestID;

    zSurchargedItemRequestSM(const zOID& theItem, uint16_t theFlags, uint16_t theSurcharge, uint16_t theRequestCode);
    explicit zSurchargedItemRequestSM(zDecompressor& theSource);

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return sizeof(zSurchargedItemRequestSM); }
    void Linearize(zLinearizer& theLinearizer) override;
    bool IsSurcharged() const override { return true; }
    uint16_t GetSurcharge() const override { return mySurcharge; }

private:
    uint16_t mySurcharge;
};

class zItemUpdateRequestSM : public zItemRequestSM {
    OV_CLASS(zItemUpdateRequestSM, zItemRequestSM)

    static constexpr uint16_t kClassID = kItemUpdateRequestID;
    // The code the request is built with before the priority replaces it.
    static constexpr uint16_t kInitialCode = 2;

    // Reads the stored copy's modification time and missing content while the item is locked; an
    // item that is not in the store counts as holding nothing, with no time.
    zItemUpdateRequestSM(const zOID& theItem, uint16_t theFlags, uint16_t thePriority);
    // The service end's reader; the kept flag word is rebuilt from the content word's low bits.
    explicit zItemUpdateRequestSM(zDecompressor& theSource);

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return sizeof(zItemUpdateRequestSM); }
    void Linearize(zLinearizer& theLinearizer) override;
    uint16_t GetExtentBits() const override { return myRequestedFlags & kExtentBits; }

    uint16_t GetContentWord() const { return GetFlagWord(); }
    uint16_t GetRequestedFlags() const { return myRequestedFlags; }
    const cTimeStamp& GetStoredTime() const { return myStoredTime; }

    static uint16_t MakeContentWord(uint16_t theRequested, uint16_t theMissing);

private:
    cTimeStamp myStoredTime;
    uint16_t myRequestedFlags;
};

class zSurchargedItemUpdateRequestSM : public zItemUpdateRequestSM {
    OV_CLASS(zSurchargedItemUpdateRequestSM, zItemUpdateRequestSM)

    static constexpr uint16_t kClassID = kSurchargedItemUpdateRequestID;

    zSurchargedItemUpdateRequestSM(const zOID& theItem, uint16_t theFlags, uint16_t theSurcharge, uint16_t thePriority);
    explicit zSurchargedItemUpdateRequestSM(zDecompressor& theSource);

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return sizeof(zSurchargedItemUpdateRequestSM); }
    void Linearize(zLinearizer& theLinearizer) override;
    bool IsSurcharged() const override { return true; }
    uint16_t GetSurcharge() const override { return mySurcharge; }

private:
    uint16_t mySurcharge;
};
