#pragma once
// The stream base: a byte sequence with a length and a current position, read and written with
// in/out 32-bit counts. Memory, file, global-memory and the store's own streams derive from it.
// The base keeps the length and the position; a subclass that holds its bytes elsewhere
// overrides the queries. Positions and counts are unsigned 32-bit, as stored.

#include "platform/core/object.h"

#include <cstdint>
#include <functional>

class cStream : public cObject {
    OV_CLASS(cStream, cObject)

    cStream() = default;
    cStream(const cStream&) = delete;
    cStream& operator=(const cStream&) = delete;
    ~cStream() override = default;

    // The virtual operations, in the order the class library gives them.
    virtual uint32_t GetLength();
    // Sets the length; a position beyond the new end moves to it. Answers whether it was set.
    virtual bool SetLength(uint32_t theLength);
    virtual uint32_t GetPosition();
    // Positions the stream and answers the position reached: the base lands at most at the end,
    // so a caller that needs an exact position compares the answer with what it asked for.
    virtual uint32_t Seek(uint32_t thePosition);
    // The base has nothing to open or close: both answer true.
    virtual bool Open(uint16_t theMode);
    virtual bool Close();
    // Moves up to theCount bytes from the current position and sets theCount to the number moved;
    // the position advances by it. Failures of the medium raise; an answer of false means nothing
    // could be moved (a read at the end).
    virtual bool Read(void* theBuffer, uint32_t& theCount) = 0;
    virtual bool Write(const void* theBuffer, uint32_t& theCount) = 0;

    // Lets a writer make its bytes straight in a stream that holds them in memory, instead of
    // making them elsewhere for Write to copy: theFill gets room for theCount bytes at the end and
    // answers how many of them it filled, by which the length and the position grow. Answers
    // false, without calling theFill, when the stream has no such room (the base has none) or its
    // position is not at its end. When theFill raises, the stream is as it was.
    using Filler = std::function<uint32_t(uint8_t* theRoom)>;
    virtual bool AppendInPlace(uint32_t theCount, const Filler& theFill);

protected:
    uint32_t myLength = 0;
    uint32_t myPosition = 0;
};
