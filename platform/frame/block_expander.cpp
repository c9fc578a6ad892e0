#include "platform/frame/block_expander.h"

#include "platform/frame/kes_general.h"

// The magicless frame format is among zstd's advanced parameters.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>
#include <zstd_errors.h>

#include <cstring>
#include <new>
#include <string>

namespace {

// A block of at most 4096 bytes needs no window beyond this; a frame that asks for more is refused
// before the decoder would allocate for it.
constexpr int kMaxWindowLog = 17;

[[noreturn]] void BadBlock(const std::string& theWhy)
{
    throw xKesGeneral(cPodBlock::kBadBlockCode, xKesGeneral::KeepRunning, "pod block " + theWhy);
}

} // namespace

class cBlockExpander::Context {
public:
    Context() : myStream(ZSTD_createDCtx())
    {
        if (!myStream)
            throw std::bad_alloc();
        Configure();
    }
    ~Context() { ZSTD_freeDCtx(myStream); }

    void Configure()
    {
        ZSTD_DCtx_reset(myStream, ZSTD_reset_session_and_parameters);
        ZSTD_DCtx_setParameter(myStream, ZSTD_d_format, ZSTD_f_zstd1_magicless);
        ZSTD_DCtx_setParameter(myStream, ZSTD_d_windowLogMax, kMaxWindowLog);
    }

    ZSTD_DCtx* myStream;
};

cBlockExpander::cBlockExpander() : myContext(std::make_unique<Context>()) {}

cBlockExpander::~cBlockExpander() = default;

void cBlockExpander::Reset()
{
    myContext->Configure();
}

std::span<const uint8_t> cBlockExpander::Expand(const uint8_t* theBytes, uint16_t theCount)
{
    return {myBytes.data(), ExpandInto(theBytes, theCount, myBytes.data())};
}

size_t cBlockExpander::ExpandInto(const uint8_t* theBytes, uint16_t theCount, uint8_t* theOut)
{
    if (theCount == 0)
        BadBlock("without a method byte");
    if (theCount > cPodBlock::kMaxBlockBytes)
        BadBlock("of " + std::to_string(theCount) + " bytes, above the 4097 a block may take");

    const uint8_t* data = theBytes + 1;
    const size_t dataLength = theCount - 1u;
    switch (theBytes[0]) {
    case cPodBlock::Stored:
        // At most 4096 bytes by the length check above.
        if (dataLength > 0)
            std::memcpy(theOut, data, dataLength);
        return dataLength;
    case cPodBlock::Zstd:
        break;
    default:
        BadBlock("with the unknown method " + std::to_string(theBytes[0]));
    }

    // The frame's header first: a window or a content size beyond any block's is refused before
    // the decoder sees the rest.
    ZSTD_frameHeader header{};
    const size_t headerResult = ZSTD_getFrameHeader_advanced(&header, data, dataLength, ZSTD_f_zstd1_magicless);
    if (ZSTD_isError(headerResult))
        BadBlock(std::string("with a damaged frame: ") + ZSTD_getErrorName(headerResult));
    if (headerResult != 0)
        BadBlock("whose frame ends early");
    if (header.frameType != ZSTD_frame || header.windowSize > (1ull << kMaxWindowLog))
        BadBlock("whose frame asks for a window of " + std::to_string(header.windowSize) + " bytes");
    if (header.frameContentSize != ZSTD_CONTENTSIZE_UNKNOWN && header.frameContentSize > cPodBlock::kMaxSourceBytes)
        BadBlock("that expands beyond 4096 bytes");

    // The block must be exactly one frame: the one-shot decoder would take bytes behind it for a
    // second frame. The frame's end follows from its block headers (3 bytes each: a last-block
    // bit, a 2-bit type, a 21-bit size) and its checksum flag.
    size_t at = header.headerSize;
    for (bool isLast = false; !isLast;) {
        if (dataLength - at < 3)
            BadBlock("whose frame ends early");
        const uint32_t blockHeader = uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16;
        isLast = (blockHeader & 1) != 0;
        const uint32_t type = (blockHeader >> 1) & 3;
        if (type == 3)
            BadBlock("with a damaged frame: a reserved block type");
        const size_t size = type == 1 ? 1 : blockHeader >> 3;   // a run-length block holds one byte
        at += 3;
        if (dataLength - at < size)
            BadBlock("whose frame ends early");
        at += size;
    }
    if (header.checksumFlag != 0) {
        if (dataLength - at < 4)
            BadBlock("whose frame ends early");
        at += 4;
    }
    if (at != dataLength)
        BadBlock("with bytes after its frame");

    // In one pass straight into the caller's room: output that would pass 4096 bytes is refused
    // by the decoder.
    const size_t result = ZSTD_decompressDCtx(myContext->myStream, theOut, cPodBlock::kMaxSourceBytes, data, dataLength);
    if (ZSTD_isError(result)) {
        if (ZSTD_getErrorCode(result) == ZSTD_error_dstSize_tooSmall)
            BadBlock("that expands beyond 4096 bytes");
        BadBlock(std::string("with a damaged frame: ") + ZSTD_getErrorName(result));
    }
    return result;
}
