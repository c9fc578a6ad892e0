/*
 * Tests the two halves of the pod block format, one method byte followed by stored bytes or by a
 * zstd frame without its magic number. Blocks from cBlockCompressor go back through
 * cBlockExpander, frames made directly with zstd stand for other encoders, and damaged or
 * oversized blocks must end in the one error code for bad blocks. A source block holds at most
 * 4096 bytes, so larger files are cut up and expanded block by block in order.
 */
#include "platform/frame/block_compressor.h"
#include "platform/frame/block_expander.h"
#include "platform/frame/kes_general.h"

#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The same seed gives the same bytes on each run, so a failure can be repeated. Such noise does
// not shrink, which drives the compressor to the stored method.
Bytes RandomBytes(size_t theCount, uint32_t theSeed)
{
    std::mt19937 random(theSeed);
    Bytes bytes(theCount);
    for (uint8_t& b : bytes)
        b = uint8_t(random());
    return bytes;
}

// The 45-character sentence repeats about 91 times in 4096 bytes, so this content compresses very
// well.
Bytes TextBytes(size_t theCount)
{
    const std::string line = "The quick brown fox jumps over the lazy dog. ";
    Bytes bytes(theCount);
    for (size_t i = 0; i < theCount; ++i)
        bytes[i] = uint8_t(line[i % line.size()]);
    return bytes;
}

// A span owns no bytes; a result that is kept beyond the next call on the codec, or compared as a
// vector, is copied first.
Bytes ToBytes(std::span<const uint8_t> theSpan)
{
    return Bytes(theSpan.begin(), theSpan.end());
}

// A block of method 1 made by zstd itself, magicless, with the given content-size and checksum
// flags: what another encoder (the service) may send.
Bytes ForeignFrame(const Bytes& theContent, int theLevel = 3, bool theContentSize = false, bool theChecksum = false)
{
    ZSTD_CCtx* stream = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(stream, ZSTD_c_format, ZSTD_f_zstd1_magicless);
    ZSTD_CCtx_setParameter(stream, ZSTD_c_compressionLevel, theLevel);
    ZSTD_CCtx_setParameter(stream, ZSTD_c_contentSizeFlag, theContentSize);
    ZSTD_CCtx_setParameter(stream, ZSTD_c_checksumFlag, theChecksum);
    // The bound is zstd's worst case for this input, and one more byte in front is left for the
    // method. The frame is therefore written from offset 1, and the final size is the frame's
    // length plus 1.
    Bytes block(1 + ZSTD_compressBound(theContent.size()));
    const size_t length = ZSTD_compress2(stream, block.data() + 1, block.size() - 1, theContent.data(), theContent.size());
    ZSTD_freeCCtx(stream);
    EXPECT_FALSE(ZSTD_isError(length));
    block.resize(length + 1);
    block[0] = cPodBlock::Zstd;
    return block;
}

// Gives 0 when the block expands and the code when it is refused; another type of exception passes
// through and fails the test. Each call uses a new expander, so no case affects the next. The
// block's size has to fit in 16 bits.
uint16_t ExpandErrorCode(const Bytes& theBlock)
{
    cBlockExpander expander;
    try {
        expander.Expand(theBlock.data(), uint16_t(theBlock.size()));
    } catch (const xKesGeneral& error) {
        return error.GetCode();
    }
    return 0;
}

TEST(PodBlockCodec, BlocksRoundTripExactly)
{
    struct Case { const char* name; Bytes source; };
    const Case cases[] = {
        {"empty", {}},
        {"one byte", {0x41}},
        {"4096 zeros", Bytes(4096, 0)},
        {"4096 bytes of text", TextBytes(4096)},
        {"4096 random bytes", RandomBytes(4096, 7)},
        {"1808 bytes of text", TextBytes(1808)},
        {"100 random bytes", RandomBytes(100, 3)},
    };
    // One compressor and one expander serve all cases, so leftovers from an earlier block would
    // show up in a later one.
    cBlockCompressor compressor;
    cBlockExpander expander;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes block = ToBytes(compressor.Compress(c.source.data(), uint16_t(c.source.size())));
        ASSERT_GE(block.size(), 1u);
        // Storing costs just the method byte, so a block may never be longer than its source plus
        // 1. For the empty source this and the check above leave exactly one byte.
        EXPECT_LE(block.size(), c.source.size() + 1);
        EXPECT_LE(block.size(), size_t(cPodBlock::kMaxBlockBytes));
        EXPECT_EQ(ToBytes(expander.Expand(block.data(), uint16_t(block.size()))), c.source);
        // Into the caller's room: the expanded bytes at its start, and nothing written past it.
        Bytes room(cPodBlock::kMaxSourceBytes + 64, 0xEE);
        const size_t count = expander.ExpandInto(block.data(), uint16_t(block.size()), room.data());
        EXPECT_EQ(Bytes(room.begin(), room.begin() + ptrdiff_t(count)), c.source);
        // The 64 bytes behind the largest possible result are a guard area: still 0xEE means
        // nothing was written there. Bytes between the result and the guard are not checked.
        EXPECT_EQ(Bytes(room.begin() + cPodBlock::kMaxSourceBytes, room.end()), Bytes(64, 0xEE));
    }
}

TEST(PodBlockCodec, TextIsCompressedAndNoiseIsStored)
{
    cBlockCompressor compressor;
    const Bytes text = TextBytes(4096);
    auto block = compressor.Compress(text.data(), 4096);
    EXPECT_EQ(block[0], cPodBlock::Zstd);
    EXPECT_LT(block.size(), 200u);

    const Bytes noise = RandomBytes(4096, 11);
    block = compressor.Compress(noise.data(), 4096);
    EXPECT_EQ(block[0], cPodBlock::Stored);
    // One method byte and the 4096 source bytes unchanged.
    EXPECT_EQ(block.size(), 4097u);
}

TEST(PodBlockCodec, OwnFramesCarryNoContentSizeNorChecksum)
{
    cBlockCompressor compressor;
    const Bytes text = TextBytes(4096);
    auto block = compressor.Compress(text.data(), 4096);
    ASSERT_EQ(block[0], cPodBlock::Zstd);
    ZSTD_frameHeader header{};
    // A result of 0 means the header was read completely; a positive one would mean that more
    // input is needed. The format must be given because the frame has no magic number.
    ASSERT_EQ(ZSTD_getFrameHeader_advanced(&header, block.data() + 1, block.size() - 1, ZSTD_f_zstd1_magicless), 0u);
    EXPECT_EQ(header.frameContentSize, ZSTD_CONTENTSIZE_UNKNOWN);
    EXPECT_EQ(header.checksumFlag, 0u);
    // The limit is 1 << 17, or 131072 bytes (128 KB).
    EXPECT_LE(header.windowSize, 1u << 17);
}

TEST(PodBlockCodec, AFileGoesInBlocksOfOneStateInOrder)
{
    // 10000 bytes: blocks for 4096, 4096 and 1808 bytes, expanded in order by one state.
    const Bytes file = TextBytes(10000);
    cBlockCompressor compressor;
    std::vector<Bytes> blocks;
    for (size_t at = 0; at < file.size(); at += 4096) {
        // The last round takes what is left: 10000 - 8192 = 1808 bytes.
        const uint16_t n = uint16_t(std::min<size_t>(4096, file.size() - at));
        blocks.push_back(ToBytes(compressor.Compress(file.data() + at, n)));
    }
    ASSERT_EQ(blocks.size(), 3u);
    cBlockExpander expander;
    Bytes restored;
    std::vector<size_t> sizes;
    for (const Bytes& block : blocks) {
        auto part = expander.Expand(block.data(), uint16_t(block.size()));
        sizes.push_back(part.size());
        restored.insert(restored.end(), part.begin(), part.end());
    }
    EXPECT_EQ(sizes, (std::vector<size_t>{4096, 4096, 1808}));
    EXPECT_EQ(restored, file);
}

TEST(PodBlockCodec, ReadsFramesOfOtherEncoders)
{
    const Bytes text = TextBytes(3000);
    struct Case { const char* name; Bytes block; };
    const Case cases[] = {
        {"level 1", ForeignFrame(text, 1)},
        {"level 19", ForeignFrame(text, 19)},
        {"with content size and checksum", ForeignFrame(text, 3, true, true)},
    };
    cBlockExpander expander;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ToBytes(expander.Expand(c.block.data(), uint16_t(c.block.size()))), text);
    }
}

TEST(PodBlockCodec, BadBlocksAreAnErrorOfThePodNeverAnOverrun)
{
    const Bytes text = TextBytes(4096);
    Bytes good = ForeignFrame(text);
    Bytes truncated(good.begin(), good.end() - 3);
    Bytes trailing = good;
    trailing.push_back(0);
    Bytes twoFrames = good;
    // The second frame is added without its method byte, so what follows the first is a complete
    // frame and not just stray bytes.
    twoFrames.insert(twoFrames.end(), good.begin() + 1, good.end());
    Bytes corrupt = good;
    // Starting at index 4 leaves the method byte and the first bytes of the frame alone, so the
    // block is still taken for a zstd one and the damage is met further in.
    for (size_t i = 4; i < corrupt.size(); i += 3)
        corrupt[i] ^= 0x5A;
    Bytes withMagic = good;   // a frame with its magic number is not a block's frame
    withMagic.insert(withMagic.begin() + 1, {0x28, 0xB5, 0x2F, 0xFD});
    // One method byte and 4097 data bytes, a single byte over the limit for a source block.
    Bytes stored4098(4098, 0x20);
    stored4098[0] = cPodBlock::Stored;
    const Bytes checked = ForeignFrame(text, 3, false, true);
    // A zstd checksum is four bytes at the end of the frame. Cutting two leaves the compressed
    // data whole, so only a check that the frame is complete can catch this.
    Bytes checksumCut(checked.begin(), checked.end() - 2);
    // A one-byte header (no window byte, single segment) and a last block of the reserved type.
    Bytes reserved = {cPodBlock::Zstd, 0x20, 0x00, 0x07, 0x00, 0x00, 0x00, 0x00};

    struct Case { const char* name; Bytes block; };
    const Case cases[] = {
        {"no method byte", {}},
        {"stored, 4097 data bytes", stored4098},
        {"unknown method byte", {7, 1, 2, 3}},
        {"frame cut short", truncated},
        {"checksum cut short", checksumCut},
        {"reserved block type", reserved},
        {"bytes after the frame", trailing},
        {"two frames", twoFrames},
        {"damaged frame", corrupt},
        {"frame with magic number", withMagic},
        {"expands to 4097 bytes", ForeignFrame(TextBytes(4097))},
        {"expands to 1 MB", ForeignFrame(Bytes(1 << 20, 0))},
        {"method byte alone", {cPodBlock::Zstd}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Whatever the cause, the caller sees the same code. The cases that expand to too much are
        // well-formed frames, so the refusal has to come from the 4096-byte limit on the output.
        EXPECT_EQ(ExpandErrorCode(c.block), cPodBlock::kBadBlockCode);
    }
}

TEST(PodBlockCodec, AFrameAskingForAHugeWindowIsRefused)
{
    // A frame declaring a 128 MB window, whatever its content: refused before any allocation.
    ZSTD_CCtx* stream = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(stream, ZSTD_c_format, ZSTD_f_zstd1_magicless);
    ZSTD_CCtx_setParameter(stream, ZSTD_c_windowLog, 27);
    ZSTD_CCtx_setParameter(stream, ZSTD_c_contentSizeFlag, 0);
    const Bytes text = TextBytes(100);
    Bytes block(1 + ZSTD_compressBound(text.size()));
    // Streamed, so the encoder does not know the size and keeps the window it was given.
    ZSTD_inBuffer in{text.data(), text.size(), 0};
    ZSTD_outBuffer out{block.data() + 1, block.size() - 1, 0};
    // The data goes in with ZSTD_e_continue first and the frame is ended by a separate call. In
    // the second call 0 means the frame is completely written, and out.pos is then its length.
    ZSTD_compressStream2(stream, &out, &in, ZSTD_e_continue);
    ASSERT_EQ(ZSTD_compressStream2(stream, &out, &in, ZSTD_e_end), 0u);
    ZSTD_freeCCtx(stream);
    block.resize(out.pos + 1);
    block[0] = cPodBlock::Zstd;
    ZSTD_frameHeader header{};
    ASSERT_EQ(ZSTD_getFrameHeader_advanced(&header, block.data() + 1, block.size() - 1, ZSTD_f_zstd1_magicless), 0u);
    // Makes sure that the header really declares 1 << 27 bytes; with a smaller window the refusal
    // below would not be tested.
    ASSERT_EQ(header.windowSize, 1ull << 27);
    EXPECT_EQ(ExpandErrorCode(block), cPodBlock::kBadBlockCode);
}

TEST(PodBlockCodec, AnExpanderGoesOnAfterABadBlock)
{
    cBlockExpander expander;
    const Bytes bad = ForeignFrame(TextBytes(5000));
    // The frame itself is sound but holds 5000 bytes, so expansion fails on the size limit. The
    // same expander must then handle the next block as if it were new.
    EXPECT_THROW(expander.Expand(bad.data(), uint16_t(bad.size())), xKesGeneral);
    const Bytes good = ForeignFrame(TextBytes(10));
    EXPECT_EQ(ToBytes(expander.Expand(good.data(), uint16_t(good.size()))), TextBytes(10));
}

TEST(PodBlockCodec, MoreThan4096SourceBytesIsTheCallersFault)
{
    cBlockCompressor compressor;
    const Bytes source(4097, 0);
    // Too long a source is a std::length_error and not xKesGeneral, which is kept for bad blocks.
    // 4097 still fits in 16 bits, so the compressor sees the true size.
    EXPECT_THROW(compressor.Compress(source.data(), 4097), std::length_error);
}

} // namespace
