/*
 * Speaks the framed protocol to a service on the loopback address over a blocking socket, so that
 * a test can send exact bytes and look at what comes back. The sending methods end in SendBytes;
 * the reading ones collect bytes in myPending, from which myDecoder cuts frames, and ReadMessage
 * turns a Data frame into an object. SendHello also fixes the form in which later messages are
 * written, so it comes before Send. Reads have a deadline and give an empty or short result when
 * it passes.
 */
#include "tests/support/wire_client.h"

#include "items/db_constructors.h"
#include "localservice/service.h"
#include "platform/comm/comm_payload.h"
#include "protocol/service_classes.h"
#include "protocol/service_message.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

#include <arpa/inet.h>
#include <algorithm>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

uint64_t NowMs()
{
    return lsService::NowMs();
}

// The answers are read with the client's own registration, once per test program.
void RegisterOnce()
{
    // The table is constructed before the registration runs and lasts until the program ends. Both
    // are statics, so a second client finds them done.
    static zDBConstructors theTable;
    static const bool isDone = [] {
        RegisterServiceClasses();
        return true;
    }();
    (void)isDone;
}

} // namespace

lsWireClient::lsWireClient()
{
    RegisterOnce();
}

lsWireClient::~lsWireClient()
{
    Close();
}

bool lsWireClient::Connect(uint16_t thePort)
{
    Close();
    myFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(thePort);
    if (myFd < 0 || ::connect(myFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        Close();
        return false;
    }
    // Everything left from an earlier connection is dropped here; old bytes or a half-read frame
    // would otherwise run into the new stream.
    myIsEnded = false;
    myDecoder = cCommFrameDecoder();
    myPending.clear();
    return true;
}

void lsWireClient::Close()
{
    if (myFd >= 0)
        ::close(myFd);
    // With -1 a second Close does nothing. Bytes already in myPending stay, so frames received
    // before the close can still be read.
    myFd = -1;
}

void lsWireClient::SendBytes(std::span<const uint8_t> theBytes)
{
    // A failed send is not reported: the loop just ends, and without a connection nothing is sent.
    // A test notices it by the answer that does not come.
    while (myFd >= 0 && !theBytes.empty()) {
        const ssize_t sent = ::send(myFd, theBytes.data(), theBytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return;
        theBytes = theBytes.subspan(size_t(sent));
    }
}

void lsWireClient::SendFrame(uint8_t theType, uint16_t theChannel, std::span<const uint8_t> thePayload)
{
    SendBytes(cCommFrame::Encode(theType, theChannel, thePayload));
}

void lsWireClient::SendHello(std::string_view theName, std::string_view thePassword, uint16_t theProgramVersion,
                             uint16_t theFlags)
{
    cCommPayload::Hello hello;
    hello.myProgramVersion = theProgramVersion;
    hello.myFlags = theFlags;
    hello.myName = theName;
    hello.myPassword = thePassword;
    // Remembered from the flags that are sent, whatever the service answers; Send and AppendFrame
    // write their messages by it.
    myHasPriorityTag = (theFlags & cCommPayload::Hello::kPriorityTag) != 0;
    SendFrame(cCommFrame::Hello, 0, cCommPayload::Encode(hello));
}

std::optional<cCommFrame> lsWireClient::Login(std::string_view theName, std::string_view thePassword,
                                              uint16_t theProgramVersion, uint16_t theFlags)
{
    SendHello(theName, thePassword, theProgramVersion, theFlags);
    // This is whatever frame comes first, an acceptance or a refusal, so the caller has to look at
    // its type.
    return ReadFrame();
}

std::optional<uint16_t> lsWireClient::Open(uint16_t theChannel)
{
    SendFrame(cCommFrame::Open, theChannel, {});
    std::optional<cCommFrame> frame = ReadFrame();
    // The very next frame has to be the answer for this channel. Another frame in its place is
    // used up and gives nullopt. A value returned is the service's status, which need not mean
    // success.
    if (!frame || frame->myType != cCommFrame::Opened || frame->myChannel != theChannel)
        return std::nullopt;
    return cCommPayload::DecodeStatus(frame->myPayload);
}

std::vector<uint8_t> lsWireClient::Linearize(zServiceMessage& theMessage, bool thePriorityTag)
{
    zLinearizer out(0, zLinearizer::WireForm);
    out.SetPriorityTag(thePriorityTag);
    theMessage.Linearize(out);
    // The bytes are copied because out ends with this call.
    return std::vector<uint8_t>(out.GetBuffer(), out.GetBuffer() + out.GetLength());
}

void lsWireClient::Send(uint16_t theChannel, zServiceMessage& theMessage)
{
    SendFrame(cCommFrame::Data, theChannel, Linearize(theMessage, myHasPriorityTag));
}

void lsWireClient::AppendFrame(std::vector<uint8_t>& theFrames, uint16_t theChannel, zServiceMessage& theMessage) const
{
    // Nothing is sent here; the caller passes theFrames to SendBytes, so that several messages can
    // leave together.
    cCommFrame::Encode(cCommFrame::Data, theChannel, Linearize(theMessage, myHasPriorityTag), theFrames);
}

std::optional<cCommFrame> lsWireClient::ReadFrame(uint32_t theWaitMs)
{
    const uint64_t deadline = NowMs() + theWaitMs;
    for (;;) {
        // Bytes at hand are decoded before socket and clock are looked at. Two frames that came in
        // one recv are thus handed out by two calls, even when the connection has ended in between
        // or the wait is 0.
        if (!myPending.empty()) {
            cCommFrame frame;
            size_t used = 0;
            const cCommFrameDecoder::Status status = myDecoder.Decode(myPending, used, frame);
            // What the decoder has used is dropped whatever the status; the rest stays for the
            // next pass.
            myPending.erase(myPending.begin(), myPending.begin() + long(used));
            if (status == cCommFrameDecoder::Status::Frame)
                return frame;
            // Neither a frame nor a wish for more bytes: the stream cannot be decoded, and waiting
            // longer would not help.
            if (status != cCommFrameDecoder::Status::NeedMore)
                return std::nullopt;
        }
        if (myFd < 0 || myIsEnded)
            return std::nullopt;
        const uint64_t now = NowMs();
        if (now >= deadline)
            return std::nullopt;
        pollfd watch{myFd, POLLIN, 0};
        if (::poll(&watch, 1, int(deadline - now)) <= 0)
            continue;
        uint8_t buffer[8192];
        const ssize_t count = ::recv(myFd, buffer, sizeof buffer, 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            // The next pass finds the flag and returns nullopt.
            myIsEnded = true;
            continue;
        }
        myPending.insert(myPending.end(), buffer, buffer + count);
    }
}

std::optional<lsWireClient::Arrival> lsWireClient::ReadMessage(uint32_t theWaitMs)
{
    // Cleared first, so that myOther only ever holds a frame from the latest call. A nullopt with
    // myOther set means that a frame of another type came; with it empty, none came.
    myOther.reset();
    std::optional<cCommFrame> frame = ReadFrame(theWaitMs);
    if (!frame)
        return std::nullopt;
    if (frame->myType != cCommFrame::Data) {
        myOther = std::move(frame);
        return std::nullopt;
    }
    Arrival arrival;
    arrival.myChannel = frame->myChannel;
    // Copied before the decoding, so the arrival has its bytes even when ReadArrival throws and
    // myObject stays empty.
    arrival.myBytes = frame->myPayload;
    try {
        // Answers always lead with their class id, whatever the session's form.
        zDecompressor source(frame->myPayload.data(), uint32_t(frame->myPayload.size()), zLinearizer::WireForm);
        source.SetPriorityTag(false);
        arrival.myObject = ReadArrival(source);
    } catch (const std::exception&) {
        // The bytes stay for the test to look at.
    }
    return arrival;
}

std::optional<cCommFrame> lsWireClient::ReadUntilEnd(uint32_t theWaitMs)
{
    std::optional<cCommFrame> bye;
    const uint64_t deadline = NowMs() + theWaitMs;
    for (uint64_t now = NowMs(); !myIsEnded && now < deadline; now = NowMs()) {
        std::optional<cCommFrame> frame = ReadFrame(uint32_t(deadline - now));
        if (!frame) {
            // A failed decoder makes ReadFrame return at once, so without this the loop would spin
            // until the deadline.
            if (myDecoder.HasFailed())
                break;
            continue;
        }
        // Frames of other types are read and dropped; of several Bye frames the last is returned.
        if (frame->myType == cCommFrame::Bye)
            bye = std::move(frame);
    }
    return bye;
}

std::vector<uint8_t> lsWireClient::ReadRaw(size_t theCount, uint32_t theWaitMs)
{
    std::vector<uint8_t> bytes;
    // Bytes that an earlier read left over come first, or the result would have a gap.
    const size_t kept = std::min(theCount, myPending.size());
    bytes.assign(myPending.begin(), myPending.begin() + long(kept));
    myPending.erase(myPending.begin(), myPending.begin() + long(kept));
    const uint64_t deadline = NowMs() + theWaitMs;
    for (uint64_t now = NowMs(); bytes.size() < theCount && myFd >= 0 && !myIsEnded && now < deadline; now = NowMs()) {
        pollfd watch{myFd, POLLIN, 0};
        if (::poll(&watch, 1, int(deadline - now)) <= 0)
            continue;
        uint8_t buffer[8192];
        // Asks for no more than is missing: with 10 wanted and 4 taken from myPending, at most 6.
        // What follows stays in the socket for the next read.
        const ssize_t count = ::recv(myFd, buffer, std::min(sizeof buffer, theCount - bytes.size()), 0);
        if (count <= 0) {
            // An interrupted recv is no end and is tried again; a closed connection or another
            // error is. The caller then gets fewer than theCount bytes.
            myIsEnded = count == 0 || errno != EINTR;
            continue;
        }
        bytes.insert(bytes.end(), buffer, buffer + count);
    }
    return bytes;
}
