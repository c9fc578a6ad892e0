#pragma once
// The layout geometry check run after a design is compiled: every layout is walked from its root
// down, and each element's geometry properties are checked against its parent's layout rule and
// against one another with the language's table of forbidden combinations. The first forbidden
// one raises xBDGeomComboNotAllowed (13127), naming the layout, the element's pre-order
// position (the root is 0) and the two key-values; the design is not changed.

#include "bookdesign/bd_key.h"
#include "items/attribute_value.h"

#include <cstdint>

class zBDElem;
class zBDItem;
class zBDLayout;
class zOID;

// Checks each layout of the stored design theDesign in order; a design not in the store passes.
void CheckLayoutGeometry(const zOID& theDesign);
// The same over a design in hand, stored or not.
void CheckDesignGeometry(const zBDItem& theDesign);
// Checks theElement (a child of theParent, or a root without one) and its subtree.
void CheckElementGeometry(const zBDElem* theParent, const zBDElem& theElement, const zBDLayout& theLayout,
                          const zOID& theDesign, uint16_t theLayoutIndex, uint32_t& thePosition, uint8_t theLevel);
// The index of a key-value in the geometry table, or -1 (JUSTIFICATION by its value).
int GeometryIndex(zBDKey theKey, zAttributeValue theValue);
