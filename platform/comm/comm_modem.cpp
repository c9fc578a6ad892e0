/*
 * Plays the steps of a dial-up, either as text lines to a modem or as nothing but a TCP connect. A
 * sending step writes its line and returns; WaitForResponse is then called repeatedly, with the
 * same text passed back in, until the answer is no longer NotYet. The steps share myLine, myConfig
 * and mySecret: a secret step records what it sent, and the waits after it strip the echo.
 */
#include "platform/comm/comm_modem.h"

#include "platform/comm/comm_connection.h"
#include "platform/core/dyn_string.h"
#include "platform/frame/frame_log.h"

#include <chrono>
#include <thread>

namespace {

constexpr char kCr[] = "\r";

// The guard time around "+++": a modem takes the escape only after a silence.
uint32_t GuardMs(uint32_t theResponseTimeoutMs)
{
    // A quarter of the time-out, capped at one second: 2000 ms gives 500, and 4000 ms or more
    // gives 1000.
    return std::min<uint32_t>(1000, theResponseTimeoutMs / 4);
}

}   // namespace

cCommModem::cCommModem(uint32_t theTimeoutSeconds, uint32_t thePause)
    : myConfig(cCommConfig::Read()), myPause(thePause)
{
    cCommConnection* opening = cCommConnection::GetOpening();
    if (opening)
        myConfig = opening->GetConfig();
    // A connection's line is only borrowed, so it must stay alive for as long as the modem uses
    // it.
    myLine = opening ? &opening->GetLine() : &myOwnLine;
    // A configured time-out wins when it differs from the default; otherwise 30 seconds passed in
    // become 30000 ms.
    myResponseTimeoutMs = myConfig.myResponseTimeoutMs != cCommConfig::kDefaultResponseTimeoutMs
                              ? myConfig.myResponseTimeoutMs
                              : theTimeoutSeconds * 1000;
}

cCommModem::~cCommModem()
{
    std::fill(mySecret.begin(), mySecret.end(), '\0');
}

int cCommModem::OpenPort(uint16_t, uint16_t)
{
    // The TCP connect goes on in WaitForResponse, so that the loop runs meanwhile.
    myFailure = IsStandIn() ? myLine->BeginTcp(myConfig.myServiceHost, myConfig.myServicePort)
                            : myLine->OpenSerial(myConfig.myDevice, mySettings.GetSpeed());
    if (myFailure.empty())
        return 0;
    if (cFrameLog* log = GetFrameLog())
        log->LogLine("comm: " + myFailure);
    return -1;
}

int cCommModem::StepConnect()
{
    switch (myLine->StepConnect(myFailure)) {
    case cCommLine::Step::Done:
        return Arrived;
    case cCommLine::Step::WantRead:
    case cCommLine::Step::WantWrite:
        return NotYet;
    case cCommLine::Step::Failed:
        break;
    }
    if (cFrameLog* log = GetFrameLog())
        log->LogLine("comm: " + myFailure);
    return PortFailed;
}

void cCommModem::SendLine(std::string_view theText)
{
    if (IsStandIn() || !myLine->IsOpen())
        return;
    std::string line(theText);
    line += kCr;
    myLine->WriteAll(line, myResponseTimeoutMs);
}

void cCommModem::SendSecretLine(std::string_view theText)
{
    std::fill(mySecret.begin(), mySecret.end(), '\0');
    // Stored before the line goes out, so the first wait after it already filters the echo.
    mySecret = std::string(theText);
    SendLine(theText);
}

void cCommModem::PrepareModem()
{
    // Whatever the modem said before (a ring, an old result) is not an answer to us.
    std::string stale;
    if (!IsStandIn())
        myLine->ReadAvailable(stale, 4096);
}

void cCommModem::InitModem() { SendLine(myConfig.myInitString); }
void cCommModem::Dial() { SendLine(mySettings.GetDialString()); }
void cCommModem::SendPadStep1() { SendLine(""); }
void cCommModem::SendPadStep2() { SendLine(myConfig.myPadTerminal); }
void cCommModem::SendGatewayStep() { SendLine("C " + myConfig.myGatewayAddress); }
void cCommModem::SendGatewayPassword() { SendSecretLine(myConfig.myGatewayLogin); }
void cCommModem::SendLogin() { SendSecretLine(myConfig.myServerLogin); }
void cCommModem::SendFinalStep() {}

void cCommModem::HangUp()
{
    if (IsStandIn() || !myLine->IsOpen())
        return;
    // The escape must stand alone between two silences, so this call blocks for both guard times
    // before it sends ATH0.
    const uint32_t guard = GuardMs(myResponseTimeoutMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(guard));
    myLine->WriteAll("+++", myResponseTimeoutMs);
    std::this_thread::sleep_for(std::chrono::milliseconds(guard));
    SendLine("ATH0");
    myLine->PulseDtr();
}

void cCommModem::ClosePort()
{
    myLine->Close();
}

int cCommModem::WaitForResponse(uint16_t theMode, uint32_t, cDynString& theReceived, std::string_view theExpected)
{
    if (IsStandIn())
        return StepConnect();
    // Starting from the text kept so far lets an answer split over two reads match, such as "CONN"
    // now and "ECT" next time.
    std::string text(theReceived.View());
    myLine->ReadAvailable(text, 4096);
    // An empty secret would be found at position 0 of whatever text there is, and erasing nothing
    // would loop forever.
    if (!mySecret.empty())
        for (size_t at; (at = text.find(mySecret)) != std::string::npos;)
            text.erase(at, mySecret.size());
    int answer = NotYet;
    if (theMode == Dialing) {
        if (text.find("CONNECT") != std::string::npos)
            answer = Arrived;
        else if (text.find("BUSY") != std::string::npos)
            answer = Busy;
        else if (text.find("NO DIALTONE") != std::string::npos || text.find("NO DIAL TONE") != std::string::npos)
            answer = NoDialTone;
        else if (text.find("NO CARRIER") != std::string::npos || text.find("NO ANSWER") != std::string::npos)
            answer = NoNetwork;
    }
    if (answer == NotYet && !theExpected.empty() && text.find(theExpected) != std::string::npos)
        answer = Arrived;
    // Only the tail can still complete an answer.
    if (text.size() > kMaxKept)
        text.erase(0, text.size() - kMaxKept);
    // The caller gets the trimmed text back for the next call: 300 bytes lose their first 44 and
    // keep the last 256.
    theReceived = text;
    return answer;
}
