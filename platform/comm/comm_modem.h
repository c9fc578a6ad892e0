#pragma once
// The modem of a dial-up: the dial-up chore calls one operation a step and waits for the answer
// with WaitForResponse. Over a serial line it speaks to a Hayes-style modem, the packet network's
// PAD and the service's gateway ([COMM] Transport=modem); over TCP it stands in: OpenPort begins
// the TCP connection, the first wait for an answer lasts until it is made, and every other step
// succeeds at once. It talks on the line of the
// connection being opened (cCommConnection::GetOpening), which keeps the line when the dial-up
// succeeds; without one it has a line of its own.
//
// WaitForResponse never blocks: it takes what has arrived, keeps only a bounded tail of it, and
// answers at once. The caller measures the time-out.

#include "platform/comm/comm_config.h"
#include "platform/comm/comm_line.h"
#include "platform/comm/comm_settings.h"
#include "platform/core/object.h"

#include <cstdint>
#include <string>
#include <string_view>

class cDynString;

class cCommModem : public cObject {
    OV_CLASS(cCommModem, cObject)

    enum Mode : uint16_t { Response = 0, Dialing = 1 };
    // PortFailed: the TCP connection of the stand-in could not be made.
    enum Answer : int { Arrived = 1, NotYet = -1, Busy = -2, NoNetwork = -4, NoDialTone = -5, PortFailed = -6 };
    // The received text keeps at most this many bytes: enough for any expected text.
    static constexpr size_t kMaxKept = 256;

    // theTimeoutSeconds is the default response time-out ([COMM] ResponseTimeout overrides it);
    // thePause is the pause between steps.
    cCommModem(uint32_t theTimeoutSeconds, uint32_t thePause);
    ~cCommModem() override;

    uint32_t GetResponseTimeoutMs() const { return myResponseTimeoutMs; }
    uint32_t GetPause() const { return myPause; }
    const cCommConfig& GetConfig() const { return myConfig; }
    cCommLine& GetLine() { return *myLine; }

    // Negative on failure. The two numbers are the sizes of the line's input and output buffers.
    int OpenPort(uint16_t theInputSize, uint16_t theOutputSize);
    void PrepareModem();
    void InitModem();
    void Dial();
    void SendPadStep1();
    void SendPadStep2();
    void SendGatewayStep();
    void SendGatewayPassword();
    void SendLogin();
    // The line switches to frames: nothing is sent.
    void SendFinalStep();
    void HangUp();
    void ClosePort();

    int WaitForResponse(uint16_t theMode, uint32_t theTimeoutMs, cDynString& theReceived, std::string_view theExpected);

    // What the modem last failed at, for the log.
    const std::string& GetFailure() const { return myFailure; }
    // Over TCP: no modem, only the connection to the service.
    bool IsStandIn() const { return myConfig.myTransport == cCommConfig::Transport::Tcp; }

private:
    int StepConnect();
    void SendLine(std::string_view theText);
    void SendSecretLine(std::string_view theText);

    cCommConfig myConfig;
    cCommSettings mySettings;
    cCommLine myOwnLine;
    cCommLine* myLine;
    uint32_t myResponseTimeoutMs;
    uint32_t myPause;
    std::string mySecret;   // the last secret sent: its echo never enters the received text
    std::string myFailure;
};
