/*
 * Resizes the buffer and turns a failed allocation into xMemoryExhausted, which carries the size
 * asked for.
 */
#include "platform/core/buffer.h"

#include "platform/core/library_errors.h"

#include <new>
#include <string>

void cBuffer::Resize(uint32_t theSize)
{
    try {
        myBytes.resize(theSize);
    } catch (const std::bad_alloc&) {
        throw xMemoryExhausted(theSize, "no room for a buffer of " + std::to_string(theSize) + " bytes");
    }
}
