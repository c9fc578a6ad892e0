#pragma once
// zModemChore: the dial-up sequence, one step at a time on the chore scheduler while the
// connection-progress dialog runs modally. It opens the port, initialises the modem, dials, then
// steps through the packet network's and the gateway's prompts, each time waiting (bounded by the
// modem's response time-out) for the response text that [COMM] names. States:
//    8 initialise   9 dial   10-11 network (PAD)   12-13 gateway   14 service login
//   15 switch the line to frames   16 failed or cancelled (finishes)   17 connected   18 port failed

#include "platform/core/dyn_string.h"
#include "platform/frame/chore.h"

#include <cstdint>
#include <string>

class cCommModem;
class zConnectionMessage;

class zModemChore : public cChore {
    OV_CLASS(zModemChore, cChore)

    enum State : uint16_t {
        kInitialize = 8, kDial = 9, kPad1 = 10, kPad2 = 11, kGateway = 12, kGatewayPassword = 13,
        kLogin = 14, kFinal = 15, kFailed = 16, kConnected = 17, kPortFailed = 18,
    };

    zModemChore(cCommModem& theModem, zConnectionMessage& theDialog);

    void DoStep(StepAnswer& theAnswer) override;
    void Stop() override;
    // The dialog (and the modem it owns) has gone: the next step finishes.
    void ForgetDialog();

    uint16_t GetState() const { return myState; }
    void SetState(uint16_t theState) { myState = theState; }
    const cDynString& GetReceived() const { return myReceived; }

    // The failure texts.
    static constexpr const char* kPortFailedText =
        "Unable to open the selected communications port. \r\nPlease check your communications settings and try again.";
    static constexpr const char* kBusyText = "The telephone number is busy.\r\nPlease check your telephone number settings and try again.";
    static constexpr const char* kNoNetworkText =
        "Unable to connect to the network.\r\nPlease check your telephone number settings and try again.";
    static constexpr const char* kNoDialToneText =
        "No dial tone detected.\r\nPlease check that your modem is connected to the telephone and try again.";
    static constexpr const char* kMuteText = "Your modem is not responding. \r\nPlease check the modem and its connections and try again.";
    static constexpr const char* kNoPadText = "Unable to establish network connection.\r\nPlease try again.";
    static constexpr const char* kNoGatewayText = "Unable to reach Orvane network.\r\nPlease try again.";
    static constexpr const char* kNoServiceText = "Unable to connect to Orvane.\r\nPlease try again.";

private:
    void Enter(StepAnswer& theAnswer);
    void CheckResponse(StepAnswer& theAnswer);
    void Fail(int theAnswer);
    std::string GetExpected() const;
    void BeginWait();

    cCommModem* myModem;
    zConnectionMessage* myDialog;
    uint16_t myState = kInitialize;
    uint16_t myEntered = 0;
    uint16_t myFlag = 1;
    cDynString myReceived;
    uint32_t myStateStart = 0;
};
