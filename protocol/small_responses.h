#pragma once
// Answers about one item that carry only its zOID after the header: zItemUpToDateSM (the stored
// copy is current) and zItemUnavailableSM (the service cannot give it). They do nothing on
// arrival; the viewers and browsers recognise them by class.

#include "items/oid.h"
#include "protocol/service_message.h"

#include <cstdint>

class zItemAnswerSM : public zServiceMessage {
    OV_CLASS(zItemAnswerSM, zServiceMessage)

    // Read with the zOID that the service writes after the message part; linearized, the message
    // part alone.
    const zOID& GetzOID() const { return myzOID; }

protected:
    zItemAnswerSM(uint16_t theMessageNumber, const zOID& theID) : zServiceMessage(theMessageNumber), myzOID(theID) {}
    explicit zItemAnswerSM(zDecompressor& theSource);

private:
    zOID myzOID;
};

class zItemUpToDateSM : public zItemAnswerSM {
    OV_CLASS(zItemUpToDateSM, zItemAnswerSM)

    static constexpr uint16_t kClassID = kItemUpToDateID;

    zItemUpToDateSM(uint16_t theMessageNumber, const zOID& theID) : zItemAnswerSM(theMessageNumber, theID) {}
    explicit zItemUpToDateSM(zDecompressor& theSource) : zItemAnswerSM(theSource) {}

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return sizeof(zItemUpToDateSM); }
};

class zItemUnavailableSM : public zItemAnswerSM {
    OV_CLASS(zItemUnavailableSM, zItemAnswerSM)

    static constexpr uint16_t kClassID = kItemUnavailableID;

    zItemUnavailableSM(uint16_t theMessageNumber, const zOID& theID) : zItemAnswerSM(theMessageNumber, theID) {}
    explicit zItemUnavailableSM(zDecompressor& theSource) : zItemAnswerSM(theSource) {}

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return sizeof(zItemUnavailableSM); }
};
