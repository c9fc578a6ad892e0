/*
 * Decides which layout keys and values may stand together on an element and under its parent's
 * layout rule. A key or value is first turned into an index, which then selects a row or column of
 * a character table where 'X' forbids the pair. BDLFindGeometryConflict runs a whole list of
 * key-values through both steps and reports the first conflict.
 */
#include "platform/bdlc/geometry_rules.h"

#include "platform/bdlc/bdl_vocabulary.h"

#include <array>
#include <vector>

namespace {

// The order fixes the rows and columns of kTable, so an entry can't move without its row and
// column.
const uint16_t kEntries[kBDLGeometryCount] = {
    731, 732, 733, 734, 735, 736,   // LAYOUTRULE values
    279,                            // SPACING
    299, 300, 291,                  // XPOS, YPOS, RECTANGLE
    303, 304, 295, 276,             // XRATIO, YRATIO, WIDTH, HEIGHT
    301, 302,                       // XDISTANCEFROMRIGHT, YDISTANCEFROMBOTTOM
    286, 287, 288, 289,             // BD_LEFTOFFSET .. BD_BOTTOMOFFSET
    704, 705, 706, 707, 708, 709, 710, 711,   // JUSTIFICATION values
};

// Only the cells on and right of the diagonal carry rules; those left of it are all 'X'. A pair
// must be looked up with the smaller index as the row.
const char* const kTable[kBDLGeometryCount] = {
    "PXXXXXPXMXMMMMXMMMMMXXXXMMMM",
    "XPXXXXPMXXMMMMMXMMMMMMMMXXXX",
    "XXPXXXPXMXMMMMXMMMMMXXXXMMMM",
    "XXXPXXPMXXMMMMMXMMMMMMMMXXXX",
    "XXXXPXPXMXMMMMXMMMMMXXXXMMMM",
    "XXXXXPPMXXMMMMMXMMMMMMMMXXXX",
    "XXXXXXPMMMMMMMMMMMMMMMMMMMMM",
    "XXXXXXXUUXUUUUUUXMXMXXXXMMMM",
    "XXXXXXXXUXUUUUUUMXMXMMMMXXXX",
    "XXXXXXXXXUXXXXXXXXXXXXXXXXXX",
    "XXXXXXXXXXBBXBUUMMMMMMMMMMMM",
    "XXXXXXXXXXXBBXUUMMMMMMMMMMMM",
    "XXXXXXXXXXXXBBUUMMMMMMMMMMMM",
    "XXXXXXXXXXXXXBUUMMMMMMMMMMMM",
    "XXXXXXXXXXXXXXUUXMXMXXXXMMMM",
    "XXXXXXXXXXXXXXXUMXMXMMMMXXXX",
    "XXXXXXXXXXXXXXXXMMMMMXXMMMMM",
    "XXXXXXXXXXXXXXXXXMMMMMMMMXXM",
    "XXXXXXXXXXXXXXXXXXMMXMXMMMMM",
    "XXXXXXXXXXXXXXXXXXXMMXMMXMXM",
    "XXXXXXXXXXXXXXXXXXXXMXXXXXXX",
    "XXXXXXXXXXXXXXXXXXXXXMXXXXXX",
    "XXXXXXXXXXXXXXXXXXXXXXMXXXXX",
    "XXXXXXXXXXXXXXXXXXXXXXXMXXXX",
    "XXXXXXXXXXXXXXXXXXXXXXXXMXXX",
    "XXXXXXXXXXXXXXXXXXXXXXXXXMXX",
    "XXXXXXXXXXXXXXXXXXXXXXXXXXMX",
    "XXXXXXXXXXXXXXXXXXXXXXXXXXXM",
};

// Every entry is below 1024: one lookup instead of a search for each key-value checked.
constexpr uint16_t kIndexRange = 1024;

// Gives -1 for a number that is no entry.
int IndexOf(uint16_t theEntry)
{
    static const auto theIndexes = [] {
        std::array<int8_t, kIndexRange> indexes;
        indexes.fill(-1);
        for (int i = 0; i < kBDLGeometryCount; ++i)
            indexes[kEntries[i]] = static_cast<int8_t>(i);
        return indexes;
    }();
    return theEntry < kIndexRange ? theIndexes[theEntry] : -1;
}

} // namespace

// JUSTIFICATION is indexed by its value, other keys by their id: 281 with value 704 gives 20, and
// 299 gives 7 whatever its value.
int BDLGeometryIndex(uint16_t theKey, uint32_t theValue)
{
    uint16_t id = theKey & ~BDLKey::FlagBit;
    if (id == BDLKey::JUSTIFICATION)
        return IndexOf(static_cast<uint16_t>(theValue));
    return IndexOf(id);
}

int BDLGeometryRuleIndex(uint16_t theRule) { return BDLGeometryIndex(theRule, theRule); }

char BDLGeometryCell(int theRow, int theColumn)
{
    // A blank is not 'X', so an index of -1 forbids nothing.
    if (theRow < 0 || theRow >= kBDLGeometryCount || theColumn < 0 || theColumn >= kBDLGeometryCount)
        return ' ';
    return kTable[theRow][theColumn];
}

bool BDLGeometryForbids(int theRow, int theColumn) { return BDLGeometryCell(theRow, theColumn) == 'X'; }

std::span<const uint16_t> BDLGeometryEntries() { return kEntries; }

BDLGeometryConflict BDLFindGeometryConflict(uint16_t theParentRule, std::span<const BDLGeometryKeyValue> theValues)
{
    // 0 means no parent rule. Rule 731 gives row 0, which forbids XPOS in column 7.
    int rule = theParentRule ? BDLGeometryRuleIndex(theParentRule) : -1;
    std::vector<int> indexes;
    indexes.reserve(theValues.size());
    for (const BDLGeometryKeyValue& value : theValues)
        indexes.push_back(BDLGeometryIndex(value.myKey, value.myValue));
    for (size_t i = 0; i < theValues.size(); ++i) {
        int a = indexes[i];
        if (a < 0)
            continue;
        if (rule >= 0 && BDLGeometryForbids(rule, a))
            return {BDLGeometryConflict::Kind::ParentRule, i, 0};
        for (size_t j = 0; j < theValues.size(); ++j) {
            int b = indexes[j];
            // Taking only b > a stays right of the diagonal and skips repeated keys. For RECTANGLE
            // followed by XPOS the result is i = 1, j = 0.
            if (b > a && BDLGeometryForbids(a, b))
                return {BDLGeometryConflict::Kind::SameElement, i, j};
        }
    }
    return {};
}
