#pragma once
// zRecordAddress: where a record lies, in 32 bits: the record file's number in bits 24-31 and the
// byte offset of the record's header in bits 0-23. 0 is the null address (offset 0 lies inside
// the file header). FileNumberFor chooses the index and record files of an object part; a full
// record file is followed by the next file of its series (+4).

#include "items/oid.h"

#include <cstdint>

class zRecordAddress {
public:
    static constexpr uint32_t kLargestOffset = 0xFFFFFF;

    constexpr zRecordAddress() = default;
    constexpr explicit zRecordAddress(uint32_t theValue) : myValue(theValue) {}
    constexpr zRecordAddress(uint8_t theFileNumber, uint32_t theOffset)
        : myValue(uint32_t(theFileNumber) << 24 | (theOffset & kLargestOffset)) {}

    constexpr uint32_t GetValue() const { return myValue; }
    constexpr uint8_t GetFileNumber() const { return uint8_t(myValue >> 24); }
    constexpr uint32_t GetOffset() const { return myValue & kLargestOffset; }
    constexpr bool IsNull() const { return myValue == 0; }

    friend constexpr bool operator==(zRecordAddress, zRecordAddress) = default;

private:
    uint32_t myValue = 0;
};

enum class zFilePurpose { Index, Record };

// Local parts (type word 0x1001 or kind 5) go to the user files, the rest to the system files:
// index 1 or 2; records of parts 0-2 to 1 or 2, of pods to 3 or 4.
uint8_t FileNumberFor(const zOID& theID, uint16_t thePart, zFilePurpose thePurpose);
// The next record file of theFileNumber's series, or 0 when the series has no more names.
uint8_t NextFileNumber(uint8_t theFileNumber);
