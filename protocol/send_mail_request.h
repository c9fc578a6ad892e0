#pragma once
// zSendMailMsgSM: asks the service to deliver a mail message that an upload group has just put
// there. Request code 2, on the message's catalog (the mail circuit). Field after the header: the
// message's zOID (8).

#include "items/oid.h"
#include "protocol/service_message.h"

#include <cstdint>

class zSendMailMsgSM : public zServiceRequest {
    OV_CLASS(zSendMailMsgSM, zServiceRequest)

    static constexpr uint16_t kClassID = kSendMailMsgID;
    static constexpr uint16_t kRequestCode = 2;

    explicit zSendMailMsgSM(const zOID& theMessage) : zServiceRequest(kRequestCode), myMessage(theMessage) {}
    explicit zSendMailMsgSM(zDecompressor& theSource);

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return sizeof(zSendMailMsgSM); }
    void Linearize(zLinearizer& theLinearizer) override;
    uint16_t GetCatalogID() const override { return myMessage.GetType(); }
    const zOID& GetMessage() const { return myMessage; }
    // Takes the permanent id once the service has given it: a request held back until the ids are
    // translated must not depend on the pair staying learned.
    void TranslateMessage() { myMessage.Translate(); }

private:
    zOID myMessage;
};
