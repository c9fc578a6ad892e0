#include "platform/frame/block_compressor.h"

// The magicless frame format is among zstd's advanced parameters.
#define ZSTD_STATIC_LINKING_ONLY
#include <zstd.h>

#include <cstring>
#include <new>
#include <stdexcept>

class cBlockCompressor::Context {
public:
    Context() : myStream(ZSTD_createCCtx())
    {
        if (!myStream)
            throw std::bad_alloc();
        Configure();
    }
    ~Context() { ZSTD_freeCCtx(myStream); }

    // A frame without magic number, checksum, content size or dictionary id: the block's own
    // length and the pod's framing say all of that.
    void Configure()
    {
        ZSTD_CCtx_reset(myStream, ZSTD_reset_session_and_parameters);
        ZSTD_CCtx_setParameter(myStream, ZSTD_c_format, ZSTD_f_zstd1_magicless);
        ZSTD_CCtx_setParameter(myStream, ZSTD_c_checksumFlag, 0);
        ZSTD_CCtx_setParameter(myStream, ZSTD_c_contentSizeFlag, 0);
        ZSTD_CCtx_setParameter(myStream, ZSTD_c_dictIDFlag, 0);
        ZSTD_CCtx_setParameter(myStream, ZSTD_c_compressionLevel, ZSTD_CLEVEL_DEFAULT);
    }

    ZSTD_CCtx* myStream;
};

cBlockCompressor::cBlockCompressor() : myContext(std::make_unique<Context>()) {}

cBlockCompressor::~cBlockCompressor() = default;

void cBlockCompressor::Reset()
{
    myContext->Configure();
}

std::span<const uint8_t> cBlockCompressor::Compress(const uint8_t* theBytes, uint16_t theCount)
{
    if (theCount > cPodBlock::kMaxSourceBytes)
        throw std::length_error("a pod block stands for at most 4096 bytes");

    // A frame only when it is shorter than the bytes themselves; otherwise the block is stored.
    // The frame must leave room for the method byte within the stored size.
    const size_t room = theCount;
    if (theCount > 0) {
        const size_t length = ZSTD_compress2(myContext->myStream, myBlock.data() + 1, room, theBytes, theCount);
        if (!ZSTD_isError(length) && length < room) {
            myBlock[0] = cPodBlock::Zstd;
            return {myBlock.data(), length + 1};
        }
        // A frame that did not fit leaves the session mid-frame: start the next one clean.
        ZSTD_CCtx_reset(myContext->myStream, ZSTD_reset_session_only);
    }
    myBlock[0] = cPodBlock::Stored;
    if (theCount > 0)
        std::memcpy(myBlock.data() + 1, theBytes, theCount);
    return {myBlock.data(), size_t(theCount) + 1};
}
