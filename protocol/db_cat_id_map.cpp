/*
 * Keeps catalog-to-circuit pairs in a growing array whose used slots come first, so a search stops
 * at the count. Each constructor first lays down the fixed pair and then, if there is a setting,
 * parses it into a second map of the same type. Add consults that second map before storing a
 * pair, and Lookup reads only the main one.
 */
#include "protocol/db_cat_id_map.h"

#include "platform/core/dyn_string.h"
#include "platform/core/profile.h"
#include "platform/frame/app_holders.h"

#include <algorithm>
#include <limits>

namespace {

std::optional<cDynString> ReadRemapSetting()
{
    const cProfile* profile = GetAppProfile();
    cDynString value;
    if (!profile || !profile->ProfileReadString("CustomerSupport", "Remap", value))
        return std::nullopt;
    return value;
}

// Leading decimal digits; anything else gives 0. Saturates rather than wraps.
uint32_t LeadingNumber(std::string_view theText)
{
    uint64_t value = 0;
    for (char c : theText) {
        if (c < '0' || c > '9')
            break;
        // The 64-bit value is capped after each digit, so the next multiplication by ten cannot
        // overflow.
        value = std::min<uint64_t>(value * 10 + uint64_t(c - '0'), std::numeric_limits<uint32_t>::max());
    }
    return uint32_t(value);
}

} // namespace

zDBCatIDMap::zDBCatIDMap(FixedPairOnly) : myCount(1), myPairs(kInitialCapacity)
{
    myPairs[0] = Pair{kHomeCatalog, kHomeCatalog};
}

zDBCatIDMap::zDBCatIDMap(std::optional<std::string_view> theRemap) : zDBCatIDMap(FixedPairOnly{})
{
    if (theRemap)
        ReadRemap(*theRemap);
}

zDBCatIDMap::zDBCatIDMap() : zDBCatIDMap(FixedPairOnly{})
{
    if (std::optional<cDynString> remap = ReadRemapSetting())
        ReadRemap(remap->View());
}

zDBCatIDMap::~zDBCatIDMap() = default;

void zDBCatIDMap::ReadRemap(std::string_view theRemap)
{
    // Plain new, since make_unique cannot reach the private constructor. The new map already holds
    // 4101 -> 4101 and the first pair wins, so a setting of "4101,7" does not redirect 4101.
    myRemap.reset(new zDBCatIDMap(FixedPairOnly{}));
    // Every comma and every semicolon ends a number; each comma makes one pair.
    std::vector<std::string_view> numbers;
    size_t start = 0;
    for (size_t i = 0; i <= theRemap.size(); ++i) {
        if (i == theRemap.size() || theRemap[i] == ',' || theRemap[i] == ';') {
            numbers.push_back(theRemap.substr(start, i - start));
            start = i + 1;
        }
    }
    const size_t pairs = size_t(std::count(theRemap.begin(), theRemap.end(), ','));
    for (size_t p = 0; p < pairs; ++p) {
        // "1,2,3" has two commas but three numbers: 1 -> 2 is added, and the second pair would
        // need a fourth number, so the loop ends.
        if (2 * p + 1 >= numbers.size())
            break;
        myRemap->Add(uint16_t(LeadingNumber(numbers[2 * p])), LeadingNumber(numbers[2 * p + 1]));
    }
}

std::optional<uint16_t> zDBCatIDMap::FindPair(uint16_t theFrom) const
{
    for (uint16_t i = 0; i < myCount && i < myPairs.size(); ++i)
        if (myPairs[i].myFrom == theFrom)
            return myPairs[i].myTo;
    return std::nullopt;
}

uint32_t zDBCatIDMap::Lookup(uint16_t theCatalog) const
{
    if (theCatalog != 0)
        if (std::optional<uint16_t> to = FindPair(theCatalog))
            return *to;
    // With no pair added for them, 5 answers 1 and 5000 answers 0.
    return theCatalog >= 1 && theCatalog <= 4095 ? 1 : 0;
}

void zDBCatIDMap::Add(uint16_t theCatalog, uint32_t theCircuitID)
{
    if (myRemap)
        if (std::optional<uint16_t> to = myRemap->FindPair(uint16_t(theCircuitID)); to && *to != 0)
            theCircuitID = *to;
    if (theCircuitID == 0 || theCatalog == 0 || myCount == std::numeric_limits<uint16_t>::max())
        return;
    // Doubling here guarantees a free, zeroed slot at index myCount, which the loop below may
    // reach.
    if (myCount == myPairs.size())
        myPairs.resize(myPairs.size() * 2);
    for (uint16_t i = 0; i <= myCount; ++i) {
        if (myPairs[i].myFrom == 0) {
            myPairs[i] = Pair{theCatalog, uint16_t(theCircuitID)};
            ++myCount;
            return;
        }
    }
}
