/*
 * Speaks the framed protocol over one connected socket. LogIn drives the opening exchange through
 * Send and Next, and the caller then uses the same two directly. Bytes received beyond the current
 * frame stay in myIn, so frames that arrive together are handed out one by one over later calls.
 * The socket should be a blocking one, since a send or recv that gives 0 or less is taken as the
 * end of the line.
 */
#pragma once
// The client end of a benchmark's line to the service: frames sent whole and read back through
// the shared codec. Failures go to the benchmark's own fail routine, which does not return.

#include "platform/comm/comm_frame.h"
#include "platform/comm/comm_frame_decoder.h"
#include "platform/comm/comm_payload.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class cBenchFrameLine {
public:
    using FailRoutine = void (*)(const std::string&);

    // Takes theFd, which it closes.
    cBenchFrameLine(int theFd, FailRoutine theFail) : myFd(theFd), myFail(theFail) {}
    ~cBenchFrameLine() { ::close(myFd); }
    cBenchFrameLine(const cBenchFrameLine&) = delete;
    cBenchFrameLine& operator=(const cBenchFrameLine&) = delete;

    // HELLO as theName, then the OPEN of theChannel; each must be accepted.
    void LogIn(const std::string& theName, const std::string& thePassword, uint16_t theChannel)
    {
        cCommPayload::Hello hello;
        hello.myProtocolVersion = cCommFrame::kProtocolVersion;
        hello.myProgramVersion = 0x0100;
        hello.myName = theName;
        hello.myPassword = thePassword;
        Send(cCommFrame::Hello, 0, cCommPayload::Encode(hello));
        // The very next frame is taken as the reply, whatever its channel, so no other answer may
        // be outstanding on the line here.
        if (Next().myType != cCommFrame::Welcome)
            myFail("the login was refused");
        Send(cCommFrame::Open, theChannel, {});
        if (Next().myType != cCommFrame::Opened)
            myFail("channel " + std::to_string(theChannel) + " did not open");
    }
    void Send(uint8_t theType, uint16_t theChannel, std::span<const uint8_t> thePayload)
    {
        myOut.clear();
        cCommFrame::Encode(theType, theChannel, thePayload, myOut);
        for (size_t at = 0; at < myOut.size();) {
            // send may take part of the frame, so the loop goes on from what went out.
            // MSG_NOSIGNAL makes a closed peer an error result instead of a SIGPIPE.
            const ssize_t n = ::send(myFd, myOut.data() + at, myOut.size() - at, MSG_NOSIGNAL);
            if (n <= 0)
                myFail("the service closed the line");
            at += size_t(n);
        }
    }
    cCommFrame Next()
    {
        for (;;) {
            cCommFrame frame;
            size_t used = 0;
            const cCommFrameDecoder::Status status = myDecoder.Decode(myIn, used, frame);
            // The decoder's used bytes go before its status is looked at, so a returned frame is
            // not decoded again by the next call.
            myIn.erase(myIn.begin(), myIn.begin() + std::ptrdiff_t(used));
            if (status == cCommFrameDecoder::Status::Frame)
                return frame;
            if (status != cCommFrameDecoder::Status::NeedMore)
                myFail("a frame does not decode");
            uint8_t buffer[8192];
            const ssize_t n = ::recv(myFd, buffer, sizeof buffer, 0);
            if (n <= 0)
                myFail("the service closed the line");
            myIn.insert(myIn.end(), buffer, buffer + n);
        }
    }

private:
    int myFd;
    FailRoutine myFail;
    cCommFrameDecoder myDecoder;
    std::vector<uint8_t> myIn;
    std::vector<uint8_t> myOut;
};
