#pragma once
// zDebugMessage: a notice from the service, shown to the user in a box titled
// "Server Notification". Fields after the header: the text (counted string). It is not handed to
// the circuit's waiters.

#include "platform/core/dyn_string.h"
#include "protocol/service_message.h"

#include <string_view>

class zDebugMessage : public zServiceMessage {
    OV_CLASS(zDebugMessage, zServiceMessage)

    static constexpr uint16_t kClassID = kDebugMessageID;
    static constexpr std::string_view kCaption = "Server Notification";

    zDebugMessage(uint16_t theMessageNumber, std::string_view theText);
    explicit zDebugMessage(zDecompressor& theSource);

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return sizeof(zDebugMessage); }
    void Linearize(zLinearizer& theLinearizer) override;
    // Posts the box; it shows from the message loop.
    void HandleReceived() override;

    const cDynString& GetText() const { return myText; }

private:
    cDynString myText;
};
