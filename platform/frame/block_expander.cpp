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
            std::memcpy(myBytes.data(), data, dataLength);
        return {myBytes.data(), dataLength};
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

    // Straight into the block's buffer, one frame piece at a time, as the decoder asks for them:
    // output that would pass 4096 bytes is refused by the decoder, and the frame's end is known
    // exactly, so bytes behind it are not taken for a second frame.
    ZSTD_DCtx* stream = myContext->myStream;
    size_t result = ZSTD_decompressBegin(stream);
    const uint8_t* in = data;
    size_t left = dataLength;
    size_t produced = 0;
    while (!ZSTD_isError(result)) {
        const size_t needed = ZSTD_nextSrcSizeToDecompress(stream);
        if (needed == 0)
            break;   // the frame is complete
        if (needed > left)
            BadBlock("whose frame ends early");
        result = ZSTD_decompressContinue(stream, myBytes.data() + produced, myBytes.size() - produced, in, needed);
        if (!ZSTD_isError(result)) {
            produced += result;
            in += needed;
            left -= needed;
        }
    }
    if (ZSTD_isError(result)) {
        if (ZSTD_getErrorCode(result) == ZSTD_error_dstSize_tooSmall)
            BadBlock("that expands beyond 4096 bytes");
        BadBlock(std::string("with a damaged frame: ") + ZSTD_getErrorName(result));
    }
    if (left != 0)
        BadBlock("with bytes after its frame");
    return {myBytes.data(), produced};
}
