#include "platform/frame/block_expander.h"

#include "platform/frame/kes_general.h"

// The magicless frame format is among zstd's advanced parameters.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>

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

    // Decode into the 4096-byte buffer plus one spare byte: output that reaches the spare byte, or
    // a frame that wants more room, is longer than any block could have been.
    ZSTD_DCtx* stream = myContext->myStream;
    ZSTD_DCtx_reset(stream, ZSTD_reset_session_only);
    uint8_t spare[cPodBlock::kMaxSourceBytes + 1];
    ZSTD_inBuffer in{data, dataLength, 0};
    ZSTD_outBuffer out{spare, sizeof spare, 0};
    for (;;) {
        const size_t before = in.pos + out.pos;
        const size_t result = ZSTD_decompressStream(stream, &out, &in);
        if (ZSTD_isError(result)) {
            ZSTD_DCtx_reset(stream, ZSTD_reset_session_only);
            BadBlock(std::string("with a damaged frame: ") + ZSTD_getErrorName(result));
        }
        if (out.pos > cPodBlock::kMaxSourceBytes)
            BadBlock("that expands beyond 4096 bytes");
        if (result == 0)
            break;   // the frame is complete
        if (in.pos + out.pos == before)
            BadBlock("whose frame ends early");
    }
    if (in.pos != in.size)
        BadBlock("with bytes after its frame");
    std::memcpy(myBytes.data(), spare, out.pos);
    return {myBytes.data(), out.pos};
}
