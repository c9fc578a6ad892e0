#pragma once
// zBookDesignID: the design number by which an item names the book design that lays it out. The
// design's book-design item is stored under a kind-1 zOID: the number in bytes 0-3, bytes 4-5
// zero, the book-design catalog 4105 in bytes 6-7. Reading an id back takes bytes 0-1 only.

#include "items/oid.h"

#include <array>
#include <cstdint>

class cString;

class zBookDesignID {
public:
    static constexpr uint16_t kCatalog = 4105;
    // The built-in designs; 30 is the design that shows a book-design item itself.
    static constexpr int32_t kFirstBuiltIn = 3;
    static constexpr int32_t kLastBuiltIn = 35;
    static constexpr int32_t kBookDesignDesign = 30;

    constexpr zBookDesignID() = default;
    constexpr explicit zBookDesignID(int16_t theNumber) : myNumber(theNumber) {}
    constexpr explicit zBookDesignID(uint16_t theNumber) : myNumber(theNumber) {}
    constexpr explicit zBookDesignID(int32_t theNumber) : myNumber(theNumber) {}
    // The low 16 bits of the id's object number; 0 for the null id.
    constexpr explicit zBookDesignID(const zOID& theID) : myNumber(theID.IsNull() ? 0 : theID.GetLowWord()) {}

    // The number; callers keep its low 16 bits (0 means none).
    constexpr int32_t getIDInto16Bits() const { return myNumber; }
    constexpr int32_t GetNumber() const { return myNumber; }
    constexpr bool IsNull() const { return myNumber == 0; }
    // The id of the design's book-design item; the null id for design 0.
    constexpr zOID GetzOID() const { return myNumber == 0 ? zOID() : zOID(uint32_t(myNumber), kCatalog); }
    constexpr bool Equals(int16_t theNumber) const { return myNumber == int32_t(theNumber); }
    // Sets theText to the number in decimal.
    void AsText(cString& theText) const;

    friend constexpr bool operator==(const zBookDesignID&, const zBookDesignID&) = default;

private:
    int32_t myNumber = 0;
};

// The ids of the built-in designs 3 to 35, fixed for the whole run.
inline constexpr std::array<zOID, zBookDesignID::kLastBuiltIn - zBookDesignID::kFirstBuiltIn + 1> kBuiltInDesignzOIDs = [] {
    std::array<zOID, zBookDesignID::kLastBuiltIn - zBookDesignID::kFirstBuiltIn + 1> ids{};
    for (int32_t n = zBookDesignID::kFirstBuiltIn; n <= zBookDesignID::kLastBuiltIn; ++n)
        ids[size_t(n - zBookDesignID::kFirstBuiltIn)] = zBookDesignID(n).GetzOID();
    return ids;
}();
// The id of built-in design theNumber; the null id outside 3..35.
constexpr zOID GetBuiltInDesignzOID(int32_t theNumber)
{
    if (theNumber < zBookDesignID::kFirstBuiltIn || theNumber > zBookDesignID::kLastBuiltIn)
        return zOID();
    return kBuiltInDesignzOIDs[size_t(theNumber - zBookDesignID::kFirstBuiltIn)];
}
