/*
 * Turns the session messages into byte payloads and back. Encoding chains calls on one writer,
 * which appends the fields with no names or tags, so the matching decoder must read the same
 * fields in the same order. Decoding stops at the first field that fails and gives no value unless
 * the reader has used up the whole span.
 */
#include "platform/comm/comm_payload.h"

#include "platform/comm/comm_frame.h"

#include <algorithm>

cCommPayload::cWriter& cCommPayload::cWriter::U16(uint16_t theValue)
{
    // The low byte goes first whatever the machine's own byte order: 0x1234 is written as 34 12.
    myBytes.push_back(uint8_t(theValue));
    myBytes.push_back(uint8_t(theValue >> 8));
    return *this;
}

cCommPayload::cWriter& cCommPayload::cWriter::U32(uint32_t theValue)
{
    // The low half goes first too, so 0x12345678 is written as 78 56 34 12.
    U16(uint16_t(theValue));
    return U16(uint16_t(theValue >> 16));
}

cCommPayload::cWriter& cCommPayload::cWriter::String(std::string_view theText)
{
    // A control payload holds at most 1024 bytes, and HELLO carries two strings; a longer text is cut
    // rather than sent in a frame the peer must refuse.
    const size_t length = std::min<size_t>(theText.size(), kMaxString);
    // The length is at most 500 here, so the cast loses nothing.
    U16(uint16_t(length));
    myBytes.insert(myBytes.end(), theText.begin(), theText.begin() + length);
    return *this;
}

bool cCommPayload::cReader::U16(uint16_t& theValue)
{
    // myAt never passes the size, so the subtraction cannot wrap. A failed read leaves both myAt
    // and theValue as they were.
    if (myBytes.size() - myAt < 2)
        return false;
    theValue = uint16_t(myBytes[myAt] | myBytes[myAt + 1] << 8);
    myAt += 2;
    return true;
}

bool cCommPayload::cReader::U32(uint32_t& theValue)
{
    uint16_t lo = 0, hi = 0;
    // All four bytes are checked for before either half is read, so the two U16 calls below cannot
    // fail and a short input consumes nothing.
    if (myBytes.size() - myAt < 4)
        return false;
    U16(lo);
    U16(hi);
    theValue = uint32_t(lo) | uint32_t(hi) << 16;
    return true;
}

bool cCommPayload::cReader::String(std::string& theText)
{
    uint16_t length = 0;
    const size_t before = myAt;
    // The length may read well while the text behind it is cut short; going back to before the
    // length makes a failed string consume nothing.
    if (!U16(length) || myBytes.size() - myAt < length) {
        myAt = before;
        return false;
    }
    theText.assign(reinterpret_cast<const char*>(myBytes.data() + myAt), length);
    myAt += length;
    return true;
}

std::vector<uint8_t> cCommPayload::Encode(const Hello& theHello)
{
    cWriter w;
    // The largest result is 6 bytes of numbers and two strings of 2 + 500 bytes: 1010 in all.
    w.U16(theHello.myProtocolVersion).U16(theHello.myProgramVersion).U16(theHello.myFlags);
    w.String(theHello.myName).String(theHello.myPassword);
    // Bytes gives a reference to the writer's member, so without the move the vector would be
    // copied.
    return std::move(w.Bytes());
}

std::vector<uint8_t> cCommPayload::Encode(const Welcome& theWelcome)
{
    cWriter w;
    w.U16(theWelcome.myResultCode).U32(theWelcome.myServiceTime).String(theWelcome.myServiceName);
    return std::move(w.Bytes());
}

std::vector<uint8_t> cCommPayload::Encode(const Reason& theReason)
{
    cWriter w;
    w.U16(theReason.myReason).String(theReason.myText);
    return std::move(w.Bytes());
}

std::vector<uint8_t> cCommPayload::EncodeStatus(uint16_t theStatus)
{
    cWriter w;
    w.U16(theStatus);
    return std::move(w.Bytes());
}

std::optional<cCommPayload::Hello> cCommPayload::DecodeHello(std::span<const uint8_t> theBytes)
{
    cReader r(theBytes);
    Hello h;
    if (!r.U16(h.myProtocolVersion) || !r.U16(h.myProgramVersion) || !r.U16(h.myFlags) || !r.String(h.myName)
        || !r.String(h.myPassword) || !r.IsAtEnd())
        return std::nullopt;
    return h;
}

std::optional<cCommPayload::Welcome> cCommPayload::DecodeWelcome(std::span<const uint8_t> theBytes)
{
    cReader r(theBytes);
    Welcome w;
    if (!r.U16(w.myResultCode) || !r.U32(w.myServiceTime) || !r.String(w.myServiceName) || !r.IsAtEnd())
        return std::nullopt;
    return w;
}

std::optional<cCommPayload::Reason> cCommPayload::DecodeReason(std::span<const uint8_t> theBytes)
{
    cReader r(theBytes);
    Reason reason;
    if (!r.U16(reason.myReason) || !r.String(reason.myText) || !r.IsAtEnd())
        return std::nullopt;
    return reason;
}

std::optional<uint16_t> cCommPayload::DecodeStatus(std::span<const uint8_t> theBytes)
{
    cReader r(theBytes);
    uint16_t status = 0;
    if (!r.U16(status) || !r.IsAtEnd())
        return std::nullopt;
    return status;
}
