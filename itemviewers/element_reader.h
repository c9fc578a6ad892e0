#pragma once
// zElementReader: reads a metafile element's content byte by byte through a 4096-byte buffer, so
// that replaying a picture costs one read of the stored content per 4096 bytes. Past the end every
// byte reads as 0.
//
// The reader does not keep the element's stream: the body may drop the stream it handed out (after
// a save its stored range is stale), so the source is asked for the stream again at every fill.

#include "platform/core/object.h"

#include <array>
#include <cstdint>
#include <functional>

class cStream;

// The abstract reader of the picture player.
class zReader : public cObject {
    OV_CLASS(zReader, cObject)

    virtual uint32_t GetSize() = 0;
    virtual void Rewind() = 0;
    virtual uint8_t ReadByte() = 0;
    virtual bool AtEnd() const = 0;
    virtual bool IsReaderValid() = 0;
};

class zElementReader : public zReader {
    OV_CLASS(zElementReader, zReader)

    static constexpr uint32_t kBufferSize = 4096;
    // The content's stream at its start, or null when there is none (any more).
    using Source = std::function<cStream*()>;

    explicit zElementReader(Source theSource);

    uint32_t GetSize() override { return mySize; }
    // Position 0, the size taken again, and a fill.
    void Rewind() override;
    // Reads the next piece; answers its count (0 at the end, where the buffer holds one 0 byte).
    uint32_t Fill();
    uint8_t ReadByte() override;
    const uint8_t* GetBuffer() const { return myBuffer.data(); }
    // True when the last fill read nothing.
    bool AtEnd() const override { return myCount == 0; }
    bool IsReaderValid() override;

private:
    Source mySource;
    uint32_t mySize = 0;
    uint32_t myPosition = 0;
    uint32_t myCount = 0;
    uint32_t myCursor = 0;
    std::array<uint8_t, kBufferSize> myBuffer{};
};
