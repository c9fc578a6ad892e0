// Feeds arbitrary bytes to the frame decoder in two pieces, and every frame it accepts to the
// payload readers of the session frames.

#include "platform/comm/comm_frame.h"
#include "platform/comm/comm_frame_decoder.h"
#include "platform/comm/comm_payload.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

// The decoded results are dropped, since only the reading matters here. Data and Close frames fall
// to the default and their payloads are not looked at.
void Inspect(const cCommFrame& theFrame)
{
    switch (theFrame.myType) {
    case cCommFrame::Hello: (void)cCommPayload::DecodeHello(theFrame.myPayload); break;
    case cCommFrame::Welcome: (void)cCommPayload::DecodeWelcome(theFrame.myPayload); break;
    case cCommFrame::Refuse:
    case cCommFrame::Bye: (void)cCommPayload::DecodeReason(theFrame.myPayload); break;
    case cCommFrame::Opened: (void)cCommPayload::DecodeStatus(theFrame.myPayload); break;
    default: break;
    }
}

std::string AsString(const std::vector<uint8_t>& theBytes)
{
    return std::string(theBytes.begin(), theBytes.end());
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte says where the line splits the rest, as reads of a socket would.
    std::span<const uint8_t> input(data + 1, size - 1);
    // The + 1 lets the split fall anywhere from 0 to the full size, so either piece may be empty.
    // With 100 bytes of input, a first byte of 37 gives 37 % 101 = 37, and 100 leaves the second
    // piece empty.
    const size_t split = input.empty() ? 0 : data[0] % (input.size() + 1);
    // One decoder serves both pieces, since a frame cut by the split has to be completed from what
    // it kept of the first.
    cCommFrameDecoder decoder;
    for (std::span<const uint8_t> piece : {input.first(split), input.subspan(split)}) {
        while (!piece.empty()) {
            cCommFrame frame;
            size_t used = 0;
            const cCommFrameDecoder::Status status = decoder.Decode(piece, used, frame);
            // Drops what Decode consumed before the status is looked at, so the next pass starts
            // right after a finished frame. One piece can thus yield several frames.
            piece = piece.subspan(used);
            if (status == cCommFrameDecoder::Status::Frame) {
                Inspect(frame);
                continue;
            }
            // Any status but Frame and NeedMore gives up the whole input, including a second piece
            // not yet fed.
            if (status != cCommFrameDecoder::Status::NeedMore)
                return 0;
        }
    }
    return 0;
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    cCommPayload::Hello hello;
    hello.myProgramVersion = 0x0100;
    hello.myName = "member";
    hello.myPassword = "password";
    // The leading 0 is the split byte, not part of a frame: it makes the first piece empty, so all
    // the frames arrive together in the second.
    std::vector<uint8_t> line = {0};
    cCommFrame::Encode(cCommFrame::Hello, 0, cCommPayload::Encode(hello), line);
    cCommFrame::Encode(cCommFrame::Welcome, 0, cCommPayload::Encode(cCommPayload::Welcome{0, 1000, "Service"}), line);
    cCommFrame::Encode(cCommFrame::Opened, 4101, cCommPayload::EncodeStatus(0), line);
    cCommFrame::Encode(cCommFrame::Data, 4101, std::vector<uint8_t>(4096, 0x41), line);
    cCommFrame::Encode(cCommFrame::Close, 4101, {}, line);
    cCommFrame::Encode(cCommFrame::Bye, 0, cCommPayload::Encode(cCommPayload::Reason{2, "protocol error"}), line);
    seeds.push_back(AsString(line));
    // The same frames again, now cut after 37 bytes: the line holds a 4096-byte payload, so the
    // remainder of 37 is 37 itself.
    line[0] = 37;
    seeds.push_back(AsString(line));
    std::vector<uint8_t> refuse = {0};
    cCommFrame::Encode(cCommFrame::Refuse, 0, cCommPayload::Encode(cCommPayload::Reason{1, {}}), refuse);
    seeds.push_back(AsString(refuse));
}
