/*
 * Picks an object part's first file number, 1 to 4; stepping by four from there keeps the four
 * series apart, as 3, 7, 11 never meets 4, 8, 12.
 */
#include "store/record_address.h"

#include "store/store_file_spec.h"

namespace {

constexpr uint16_t kLocalCatalog = 0x1001;

bool IsLocalPart(const zOID& theID)
{
    return theID.GetType() == kLocalCatalog || theID.GetKind() == zOID::kLocalKind;
}

} // namespace

uint8_t FileNumberFor(const zOID& theID, uint16_t thePart, zFilePurpose thePurpose)
{
    const uint8_t base = IsLocalPart(theID) ? 1 : 2;
    if (thePurpose == zFilePurpose::Record && thePart >= kFirstPodIndex)
        return uint8_t(base + 2);
    return base;
}

uint8_t NextFileNumber(uint8_t theFileNumber)
{
    // Added as unsigned so that 254 gives 258 for the limit test instead of wrapping to 2, another
    // series' number.
    const unsigned next = unsigned(theFileNumber) + 4;
    return next <= zFileSpec::kLastFileNumber ? uint8_t(next) : 0;
}
