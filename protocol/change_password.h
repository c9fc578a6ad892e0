#pragma once
// zChangePasswordSM: asks the service to change the user's password; on catalog and circuit 4096.
// Fields after the header: a 32-bit and a 16-bit value (0 and 0 from the only caller), the current
// password and the new one as counted strings (16-bit length, the characters).
//
// The service needs the passwords in this form, so the class keeps them out of every other place:
// nothing prints or logs it, the linearizer it is written into zeroes its buffers when it lets
// them go, and the copies that the service end's reader makes are zeroed when it is destroyed.
// The sending side's strings stay the caller's (the dialog's fields).

#include "platform/core/dyn_string.h"
#include "protocol/service_message.h"

#include <cstdint>
#include <string_view>

class zChangePasswordSM : public zServiceRequest {
    OV_CLASS(zChangePasswordSM, zServiceRequest)

    static constexpr uint16_t kClassID = kChangePasswordID;
    static constexpr uint16_t kRequestCode = 2;

    // The views must stay valid until the request has been sent.
    zChangePasswordSM(uint32_t theValue, uint16_t theWord, std::string_view theCurrent, std::string_view theNew);
    explicit zChangePasswordSM(zDecompressor& theSource);
    ~zChangePasswordSM() override;

    uint16_t GetClassID() const override { return kClassID; }
    uint32_t GetSize() const override { return sizeof(zChangePasswordSM); }
    void Linearize(zLinearizer& theLinearizer) override;
    uint16_t GetCatalogID() const override { return kPasswordCatalog; }
    uint32_t GetCircuitID() const override { return kPasswordCatalog; }

    uint32_t GetValue() const { return myValue; }
    uint16_t GetWord() const { return myWord; }
    std::string_view GetCurrentPassword() const { return myCurrent; }
    std::string_view GetNewPassword() const { return myNew; }

private:
    uint32_t myValue;
    uint16_t myWord;
    std::string_view myCurrent;
    std::string_view myNew;
    // What the reader read; the views above point into them.
    cDynString myReadCurrent;
    cDynString myReadNew;
};
