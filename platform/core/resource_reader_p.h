#pragma once
// Bounded reading of a resource's bytes for the readers of resource_templates.h; nothing outside
// platform/core includes it. Every read checks the bytes left first, and a failed check throws
// xResourceNotLoaded naming the resource, the field and the offset.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

class cResourceReader {
public:
    cResourceReader(std::span<const uint8_t> theBytes, uint16_t theType, uint16_t theNumber)
        : myBytes(theBytes), myType(theType), myNumber(theNumber) {}

    uint16_t ReadU16(const char* theField);
    int16_t ReadI16(const char* theField) { return static_cast<int16_t>(ReadU16(theField)); }
    uint32_t ReadU32(const char* theField);
    // A u16 length, then that many bytes.
    std::string ReadText(const char* theField);
    // A field of theSize bytes holding a text up to its first NUL (all of it when it has none).
    std::string ReadPadded(uint32_t theSize, const char* theField);
    // The bytes left, all taken.
    std::span<const uint8_t> ReadRest();

    uint32_t GetOffset() const { return myOffset; }
    uint32_t GetSize() const { return static_cast<uint32_t>(myBytes.size()); }
    uint32_t GetRemaining() const { return GetSize() - myOffset; }
    std::span<const uint8_t> GetBytes() const { return myBytes; }

    // Bytes after the last field mean the resource is not in the form its reader expects.
    void ExpectEnd() const;
    [[noreturn]] void Fail(const std::string& theFault) const;

private:
    void Need(uint32_t theCount, const char* theField) const;

    std::span<const uint8_t> myBytes;
    uint32_t myOffset = 0;
    uint16_t myType;
    uint16_t myNumber;
};
