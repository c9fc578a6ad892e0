/*
 * Keeps the length and position for subclasses that do not override these operations.
 */
#include "platform/core/stream.h"

#include <algorithm>

uint32_t cStream::GetLength()
{
    return myLength;
}

bool cStream::SetLength(uint32_t theLength)
{
    myLength = theLength;
    myPosition = std::min(myPosition, myLength);
    return true;
}

uint32_t cStream::GetPosition()
{
    return myPosition;
}

uint32_t cStream::Seek(uint32_t thePosition)
{
    // Asks the virtual GetLength, not myLength, so an overriding subclass sets the limit.
    myPosition = std::min(thePosition, GetLength());
    return myPosition;
}

bool cStream::Open(uint16_t)
{
    return true;
}

bool cStream::Close()
{
    return true;
}

bool cStream::AppendInPlace(uint32_t, const Filler&)
{
    return false;
}
