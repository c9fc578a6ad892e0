/*
 * Checks the frame codec and the payload encoders against exact bytes. Frames come from
 * cCommFrame::Encode or are written by hand and closed with WithCrc; they are then compared or fed
 * to a cCommFrameDecoder, which answers with a status, the number of bytes used and the frame. The
 * decoder keeps state between calls, so the caller moves its span on by the used count before
 * calling again, and an error stays in force for that decoder. The payload tests cover the
 * structures that travel inside frames: their byte order, the refusal of wrong lengths and the
 * size limit on encoding.
 */
#include "platform/comm/comm_frame.h"
#include "platform/comm/comm_frame_decoder.h"
#include "platform/comm/comm_payload.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using Status = cCommFrameDecoder::Status;

Bytes Str(std::string_view theText)
{
    return Bytes(theText.begin(), theText.end());
}

// Decodes every frame of theBytes; stops at the first error.
Status DecodeAll(const Bytes& theBytes, std::vector<cCommFrame>& theFrames)
{
    // One decoder serves the entire line, because the state of a failed or half-read frame lives
    // in it.
    cCommFrameDecoder decoder;
    std::span<const uint8_t> rest(theBytes);
    for (;;) {
        cCommFrame frame;
        size_t used = 0;
        const Status s = decoder.Decode(rest, used, frame);
        // The span moves on before the status is looked at, so that the next call starts behind
        // the frame just taken.
        rest = rest.subspan(used);
        if (s == Status::Frame) {
            theFrames.push_back(frame);
            continue;
        }
        return s;
    }
}

// Appends the checksum of all bytes given, low byte first: 0xCBF43926 would be added as 26 39 F4
// CB. Hand-written headers get a matching checksum this way, so a refusal comes from the field
// under test.
Bytes WithCrc(Bytes theBytes)
{
    const uint32_t crc = cCommFrame::Crc32(theBytes);
    for (int i = 0; i < 4; ++i)
        theBytes.push_back(uint8_t(crc >> (8 * i)));
    return theBytes;
}

}   // namespace

TEST(CommFrame, Crc32IsTheIeeeChecksum)
{
    // The usual check value of CRC-32 pins the polynomial, the bit order and both inversions at
    // once.
    EXPECT_EQ(cCommFrame::Crc32(Str("123456789")), 0xCBF43926u);
    // With no bytes between them, the inversions at the start and the end cancel out, which leaves
    // 0.
    EXPECT_EQ(cCommFrame::Crc32({}), 0u);
    // Long inputs run through the eight-byte path; split anywhere, the checksum is the same.
    Bytes big(1000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t(i * 7 + 3);
    const uint32_t whole = cCommFrame::Crc32(big);
    // The second argument continues an earlier checksum: the first 13 bytes give the seed for the
    // other 987. Since 13 is no multiple of eight, the second part is cut into different blocks
    // than the whole.
    EXPECT_EQ(cCommFrame::Crc32(std::span(big).subspan(13), cCommFrame::Crc32(std::span(big).first(13))), whole);
}

TEST(CommFrame, FoldedChecksumsMatchTheTableFormAndTheCopyTakesEveryByte)
{
    // Lengths on each side of the folded paths' 256, 128, 64 and 16-byte steps; odd offsets on
    // both sides.
    Bytes source(4200);
    // 131 is odd, so the pattern runs through all 256 byte values before it repeats, and a byte
    // copied from a neighbouring position shows up.
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(i * 131 + 17);
    for (size_t length : {size_t(0), size_t(1), size_t(15), size_t(63), size_t(64), size_t(65), size_t(80), size_t(127),
                          size_t(255), size_t(256), size_t(257), size_t(383), size_t(400), size_t(1000), size_t(4096),
                          size_t(4099)}) {
        for (size_t offset : {size_t(0), size_t(3)}) {
            SCOPED_TRACE(testing::Message() << length << " bytes at " << offset);
            const std::span<const uint8_t> bytes = std::span(source).subspan(offset, length);
            // The 16 extra bytes are guards: 5 in front of the copy and 11 behind it, filled with
            // 0xEE to reveal a write outside the range. For length 4099 the copy ends at index
            // 4104 of 4115.
            Bytes target(length + 16, 0xEE);
            // A seed other than 0 checks that each form carries on from an earlier checksum, even
            // for length 0.
            const uint32_t seed = 0x12345678;
            EXPECT_EQ(cCommFrame::Crc32(bytes, seed), cCommFrame::Crc32ByTable(bytes, seed));
            EXPECT_EQ(cCommFrame::Crc32Copy(target.data() + 5, bytes, seed), cCommFrame::Crc32ByTable(bytes, seed));
            EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), target.begin() + 5));
            EXPECT_EQ(Bytes(target.begin(), target.begin() + 5), Bytes(5, 0xEE));
            EXPECT_EQ(Bytes(target.begin() + 5 + long(length), target.end()), Bytes(11, 0xEE));
        }
    }
}

TEST(CommFrame, EncodesTheLayoutByteForByte)
{
    // DATA on channel 0x1005 with payload "AB": magic, type, flags, channel, length, payload, CRC.
    const Bytes head = {0x4F, 0x56, 0x20, 0x00, 0x05, 0x10, 0x02, 0x00, 'A', 'B'};
    // Channel and length are both low byte first: 05 10 is 0x1005 and 02 00 is 2. Eight header
    // bytes, two of payload and four of checksum make 14.
    EXPECT_EQ(cCommFrame::Encode(cCommFrame::Data, 0x1005, Str("AB")), WithCrc(head));
    // The CRC of these ten bytes, worked out by hand from the table-free bitwise form.
    const Bytes frame = cCommFrame::Encode(cCommFrame::Data, 0x1005, Str("AB"));
    // WithCrc calls the same Crc32 as the test's other expectations, so a fault shared with Encode
    // would go unseen there. This loop computes the value without it.
    uint32_t c = 0xFFFFFFFF;
    for (uint8_t b : head) {
        c ^= b;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    c = ~c;
    EXPECT_EQ(Bytes(frame.end() - 4, frame.end()), (Bytes{uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)}));
    // A session frame without payload.
    EXPECT_EQ(cCommFrame::Encode(cCommFrame::Close, 7, {}), WithCrc({0x4F, 0x56, 0x12, 0x00, 0x07, 0x00, 0x00, 0x00}));
}

TEST(CommFrame, DecodesFramesWhateverTheyAreSplitInto)
{
    // The line is 4133 bytes long: 8 + 4096 + 4 = 4108 for the first frame, then 12 and 13. The
    // chunk of 4108 therefore ends exactly on a frame boundary, while the chunk of 1 splits each
    // field.
    Bytes line = cCommFrame::Encode(cCommFrame::Data, 3, Bytes(4096, 0xAA));
    cCommFrame::Encode(cCommFrame::Closed, 3, {}, line);
    cCommFrame::Encode(cCommFrame::Data, 9, Str("x"), line);
    for (size_t chunk : {size_t(1), size_t(7), size_t(4108), line.size()}) {
        SCOPED_TRACE(chunk);
        cCommFrameDecoder decoder;
        std::vector<cCommFrame> frames;
        for (size_t at = 0; at < line.size(); at += chunk) {
            std::span<const uint8_t> piece(line.data() + at, std::min(chunk, line.size() - at));
            // A piece can hold the end of one frame and the start of the next, so Decode is called
            // until the piece is used up. Each call has to take some bytes for the loop to end.
            while (!piece.empty()) {
                cCommFrame frame;
                size_t used = 0;
                const Status s = decoder.Decode(piece, used, frame);
                piece = piece.subspan(used);
                ASSERT_NE(s, Status::BadCrc);
                if (s == Status::Frame)
                    frames.push_back(frame);
            }
        }
        ASSERT_EQ(frames.size(), 3u);
        EXPECT_EQ(frames[0].myPayload, Bytes(4096, 0xAA));
        EXPECT_EQ(frames[1].myType, cCommFrame::Closed);
        EXPECT_EQ(frames[1].myChannel, 3);
        EXPECT_EQ(frames[2].myChannel, 9);
        EXPECT_EQ(decoder.GetPartialCount(), 0u);
    }
}

TEST(CommFrame, RefusesDamagedFramesAndStaysFailed)
{
    const Bytes good = cCommFrame::Encode(cCommFrame::Data, 1, Str("hello"));
    // Positions refer to the 17 bytes of the good frame: 8 of header, 5 of "hello", 4 of checksum.
    // Setting byte 6 to 4 shortens the length, so "hell" is checked against the 'o' and the first
    // three checksum bytes.
    auto with = [&](size_t at, uint8_t value) { Bytes b = good; b[at] = value; return b; };
    struct Case {
        const char* name;
        Bytes bytes;
        Status expected;
    } cases[] = {
        {"first magic byte", with(0, 0x00), Status::BadMagic},
        {"second magic byte", with(1, 0x57), Status::BadMagic},
        {"unknown type", with(2, 0x21), Status::BadType},
        {"type zero", with(2, 0x00), Status::BadType},
        {"flags not zero", with(3, 0x01), Status::BadType},
        {"DATA of no bytes", WithCrc({0x4F, 0x56, 0x20, 0, 1, 0, 0x00, 0x00}), Status::BadLength},
        {"DATA of 4097 bytes", WithCrc({0x4F, 0x56, 0x20, 0, 1, 0, 0x01, 0x10}), Status::BadLength},
        {"BYE of 1025 bytes", WithCrc({0x4F, 0x56, 0x30, 0, 0, 0, 0x01, 0x04}), Status::BadLength},
        {"payload byte changed", with(9, 'E'), Status::BadCrc},
        {"checksum byte changed", with(good.size() - 1, uint8_t(good.back() ^ 0x80)), Status::BadCrc},
        {"length says more than the checksum covers", with(6, 4), Status::BadCrc},
    };
    // The magic, type and flags cases keep the old checksum and still report their own status, so
    // the header is judged before the checksum.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<cCommFrame> frames;
        Bytes line = c.bytes;
        // A good frame after a bad one is never taken: there is no resynchronisation.
        line.insert(line.end(), good.begin(), good.end());
        EXPECT_EQ(DecodeAll(line, frames), c.expected);
        EXPECT_TRUE(frames.empty());
    }
    // The length is judged from the header alone: a DATA header claiming 60000 bytes fails at
    // once, with none of its payload awaited.
    cCommFrameDecoder decoder;
    // The length bytes 60 EA, low byte first, are 0xEA60 = 60000.
    const Bytes header = {0x4F, 0x56, 0x20, 0, 1, 0, 0x60, 0xEA};
    cCommFrame frame;
    size_t used = 0;
    EXPECT_EQ(decoder.Decode(header, used, frame), Status::BadLength);
    EXPECT_TRUE(decoder.HasFailed());
    // The first error sticks: an undamaged frame gets the same status and none of its bytes are
    // used. A caller that loops until its span is empty must therefore stop on an error.
    EXPECT_EQ(decoder.Decode(good, used, frame), Status::BadLength);
    EXPECT_EQ(used, 0u);
}

TEST(CommPayload, HelloIsWrittenAsItsTableSays)
{
    cCommPayload::Hello hello;
    hello.myProtocolVersion = 1;
    hello.myProgramVersion = 0x0102;
    hello.myFlags = 1;
    hello.myName = "Ann";
    hello.myPassword = "pw";
    // Three 16-bit numbers, low byte first, then each text behind its own 16-bit length: 0x0102
    // becomes 2, 1 and "Ann" becomes 3, 0, 'A', 'n', 'n'.
    const Bytes expected = {1, 0, 2, 1, 1, 0, 3, 0, 'A', 'n', 'n', 2, 0, 'p', 'w'};
    EXPECT_EQ(cCommPayload::Encode(hello), expected);
    std::optional<cCommPayload::Hello> back = cCommPayload::DecodeHello(expected);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->myName, "Ann");
    EXPECT_EQ(back->myPassword, "pw");
    EXPECT_EQ(back->myProgramVersion, 0x0102);
}

TEST(CommPayload, RefusesShortOrOverlongPayloads)
{
    // WELCOME: u16 code 5, u32 time 0x01020304, "S".
    const Bytes welcome = {5, 0, 4, 3, 2, 1, 1, 0, 'S'};
    std::optional<cCommPayload::Welcome> w = cCommPayload::DecodeWelcome(welcome);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->myResultCode, 5);
    EXPECT_EQ(w->myServiceTime, 0x01020304u);
    EXPECT_EQ(w->myServiceName, "S");
    // Each shorter prefix must fail, from the empty one up to eight bytes, where the length
    // promises one character that is not there.
    for (size_t cut = 0; cut < welcome.size(); ++cut)
        EXPECT_FALSE(cCommPayload::DecodeWelcome(std::span(welcome).first(cut))) << cut;
    Bytes longer = welcome;
    // One byte too many is refused as well: the fields have to use up the payload exactly.
    longer.push_back(0);
    EXPECT_FALSE(cCommPayload::DecodeWelcome(longer));
    // A string whose length runs past the payload.
    EXPECT_FALSE(cCommPayload::DecodeReason(Bytes{2, 0, 9, 0, 'a'}));
    EXPECT_FALSE(cCommPayload::DecodeStatus(Bytes{1}));
    EXPECT_EQ(cCommPayload::DecodeStatus(Bytes{2, 0}), 2);
    // Texts are cut so that a HELLO always fits a control frame.
    cCommPayload::Hello big;
    big.myName = std::string(3000, 'n');
    big.myPassword = std::string(3000, 'p');
    EXPECT_LE(cCommPayload::Encode(big).size(), cCommFrame::kMaxControl);
}
