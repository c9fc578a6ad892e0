/*
 * Walks each layout depth first and gives an element's key-values, with the rule of its parent, to
 * BDLFindGeometryConflict. A conflict leaves the walk as an exception, so elements after the first
 * conflict are not looked at. The running position is shared by reference through the whole
 * recursion, which ties the numbering to the order of the walk.
 */
#include "bookdesign/geometry_check.h"

#include "bookdesign/bd_exceptions.h"
#include "bookdesign/bd_item.h"
#include "platform/bdlc/geometry_rules.h"
#include "items/item_locker.h"

#include <vector>

namespace {

// The parent's LAYOUTRULE key-value, or null; a second one is a duplicate.
const zBDKeyValue* FindLayoutRule(const zBDElem& theParent)
{
    const zBDKeyValue* rule = nullptr;
    for (const zBDKeyValue* kv = theParent.GetFirstKeyValue(); kv; kv = kv->GetNext()) {
        if (kv->GetKey().GetID() != BDLKey::LAYOUTRULE)
            continue;
        // The exception carries the first of the two.
        if (rule)
            throw xBDDuplicateKV(*rule);
        rule = kv;
    }
    return rule;
}

} // namespace

int GeometryIndex(zBDKey theKey, zAttributeValue theValue) { return BDLGeometryIndex(theKey.GetWord(), theValue.GetULong()); }

void CheckElementGeometry(const zBDElem* theParent, const zBDElem& theElement, const zBDLayout& theLayout,
                          const zOID& theDesign, uint16_t theLayoutIndex, uint32_t& thePosition, uint8_t theLevel)
{
    const zBDKeyValue* rule = theParent ? FindLayoutRule(*theParent) : nullptr;
    // 0 stands for no rule, whether the parent has none or theElement is a root.
    const uint16_t ruleValue = rule ? rule->GetWord().GetUShort() : 0;

    // The two vectors run in step, so an index in the conflict found in values also picks the
    // key-value in keyValues.
    std::vector<const zBDKeyValue*> keyValues;
    std::vector<BDLGeometryKeyValue> values;
    for (const zBDKeyValue* kv = theElement.GetFirstKeyValue(); kv; kv = kv->GetNext()) {
        keyValues.push_back(kv);
        values.push_back({kv->GetKey().GetWord(), kv->GetWord().GetULong()});
    }
    if (const BDLGeometryConflict conflict = BDLFindGeometryConflict(ruleValue, values)) {
        const zBDKeyValue& first = *keyValues[conflict.myFirst];
        if (conflict.myKind == BDLGeometryConflict::Kind::ParentRule) {
            const zBDKeyValue parentRule{zBDKey(BDLKey::LAYOUTRULE), uint32_t(ruleValue)};
            throw xBDGeomComboNotAllowed(first, parentRule, theLayoutIndex, uint16_t(thePosition), theLevel,
                                         xBDGeomComboNotAllowed::ParentAndChild);
        }
        throw xBDGeomComboNotAllowed(first, *keyValues[conflict.mySecond], theLayoutIndex, uint16_t(thePosition),
                                     theLevel, xBDGeomComboNotAllowed::TwoProperties);
    }

    // The cursor must be placed before the loop, while thePosition is still this element's own;
    // the loop and the recursion move it on.
    zBDElemCursor cursor(theLayout);
    cursor.NthElement(thePosition);
    while (const zBDElem* child = cursor.NextChild(theLevel)) {
        // Pre-order count: a root at 0 with children A and B, A having one child, gives A 1, that
        // child 2 and B 3.
        ++thePosition;
        CheckElementGeometry(&theElement, *child, theLayout, theDesign, theLayoutIndex, thePosition, uint8_t(theLevel + 1));
    }
}

void CheckLayoutGeometry(const zOID& theDesign)
{
    zItemLocker locker(theDesign);
    if (auto* design = locker.GetPtrAs<zBDItem>())
        CheckDesignGeometry(*design);
}

void CheckDesignGeometry(const zBDItem& theDesign)
{
    const ListOfzBDLayout& layouts = theDesign.GetLayouts();
    for (uint16_t i = 0; i < layouts.GetCount(); ++i) {
        const zBDLayout& layout = *layouts.Get(i);
        if (const zBDElem* root = layout.GetFirstElement()) {
            uint32_t position = 0;
            CheckElementGeometry(nullptr, *root, layout, theDesign.GetzOID(), i, position, root->GetLevel());
        }
    }
}
