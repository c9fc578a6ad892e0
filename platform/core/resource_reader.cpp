/*
 * Takes little-endian numbers and texts from a byte span, moving one offset forward. Each sized
 * read calls Need before it touches the bytes, so the offset never passes the end and GetRemaining
 * cannot wrap below zero. The fields must be read in the order they are stored, as there is no way
 * back.
 */
#include "platform/core/resource_reader_p.h"

#include "platform/core/library_errors.h"
#include "platform/core/resource_store.h"

#include <algorithm>

uint16_t cResourceReader::ReadU16(const char* theField)
{
    Need(2, theField);
    // The low byte comes first: 34 12 reads as 0x1234.
    uint16_t value = static_cast<uint16_t>(myBytes[myOffset] | (myBytes[myOffset + 1] << 8));
    myOffset += 2;
    return value;
}

uint32_t cResourceReader::ReadU32(const char* theField)
{
    Need(4, theField);
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | myBytes[myOffset + i];
    myOffset += 4;
    return value;
}

std::string cResourceReader::ReadText(const char* theField)
{
    uint16_t length = ReadU16(theField);
    // The offset is already past the length here, so a failure names the place where the text
    // should start.
    Need(length, theField);
    std::string text(reinterpret_cast<const char*>(myBytes.data() + myOffset), length);
    myOffset += length;
    return text;
}

std::string cResourceReader::ReadPadded(uint32_t theSize, const char* theField)
{
    Need(theSize, theField);
    const uint8_t* field = myBytes.data() + myOffset;
    const uint8_t* end = std::find(field, field + theSize, uint8_t(0));
    // The whole field is passed, however short its text, so the next read starts at the next
    // field.
    myOffset += theSize;
    return std::string(reinterpret_cast<const char*>(field), static_cast<size_t>(end - field));
}

std::span<const uint8_t> cResourceReader::ReadRest()
{
    auto rest = myBytes.subspan(myOffset);
    myOffset = GetSize();
    return rest;
}

void cResourceReader::ExpectEnd() const
{
    if (myOffset != GetSize())
        Fail(std::to_string(GetRemaining()) + " bytes follow its last field at offset " + std::to_string(myOffset));
}

void cResourceReader::Fail(const std::string& theFault) const
{
    throw xResourceNotLoaded(cResourceStore::Describe(myType, myNumber) + " is malformed: " + theFault);
}

void cResourceReader::Need(uint32_t theCount, const char* theField) const
{
    // Compared with the bytes left, not as offset plus count, which could wrap at 32 bits.
    if (theCount > GetRemaining())
        Fail(std::string("it is short: ") + theField + " at offset " + std::to_string(myOffset) + " needs " +
             std::to_string(theCount) + " bytes, " + std::to_string(GetRemaining()) + " are left");
}
