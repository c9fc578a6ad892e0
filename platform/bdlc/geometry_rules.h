#pragma once
// The geometry rules of a layout: which geometry properties of an element may stand together, and
// which of them a parent's LAYOUTRULE allows. 28 entries (the six rules, the placement keys and the
// JUSTIFICATION values) and a 28 by 28 table of which only 'X' forbids. The compiler checks a source
// with them; the book-design model checks a stored design with the same table.

#include <cstdint>
#include <span>

inline constexpr int kBDLGeometryCount = 28;

// The index of a key-value in the geometry table, or -1. The key's flag bit is ignored; for
// JUSTIFICATION the value is looked up instead of the key.
int BDLGeometryIndex(uint16_t theKey, uint32_t theValue);
// The index of a parent's layout rule (the rule value looked up as a key), or -1.
int BDLGeometryRuleIndex(uint16_t theRule);
// The table's character at (row, column); ' ' outside it.
char BDLGeometryCell(int theRow, int theColumn);
bool BDLGeometryForbids(int theRow, int theColumn);
// The entries of the index table, in index order.
std::span<const uint16_t> BDLGeometryEntries();

struct BDLGeometryKeyValue {
    uint16_t myKey;
    uint32_t myValue;
};

struct BDLGeometryConflict {
    enum class Kind : uint8_t { None, ParentRule, SameElement };
    Kind myKind = Kind::None;
    size_t myFirst = 0;    // the element's key-value (index into the list)
    size_t mySecond = 0;   // the other key-value of the element, for SameElement
    explicit operator bool() const { return myKind != Kind::None; }
};

// The first forbidden combination of one element's key-values, in the order the model's check meets
// them: for each geometry key-value A in list order, first against the parent's rule, then against
// every geometry key-value B of the element whose index is above A's. theParentRule 0: no rule.
BDLGeometryConflict BDLFindGeometryConflict(uint16_t theParentRule, std::span<const BDLGeometryKeyValue> theValues);
