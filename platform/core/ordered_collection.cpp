/*
 * Gives an object list value semantics: equality, order and hash come from its elements in
 * sequence, each asked through its own virtual methods. Null entries take part through the two
 * helpers, which keep them from being dereferenced.
 */
#include "platform/core/ordered_collection.h"

namespace {

bool AreEqual(const cObject* a, const cObject* b)
{
    if (!a || !b)
        return a == b;
    return a->IsEqual(*b);
}

int CompareElements(const cObject* a, const cObject* b)
{
    // Null sorts before an object, and two nulls are equal.
    if (!a || !b)
        return a == b ? 0 : (a ? 1 : -1);
    return a->Compare(*b);
}

} // namespace

bool cOrderedCollection::IsEqual(const cObject& theOther) const
{
    const auto* other = dynamic_cast<const cOrderedCollection*>(&theOther);
    if (!other || other->GetCount() != GetCount())
        return false;
    for (int32_t i = 0; i < GetCount(); ++i)
        if (!AreEqual(GetAt(i), other->GetAt(i)))
            return false;
    return true;
}

int cOrderedCollection::Compare(const cObject& theOther) const
{
    const auto* other = dynamic_cast<const cOrderedCollection*>(&theOther);
    if (!other)
        return cObjectList::Compare(theOther);
    // The first difference decides, reduced to -1 or 1; if all shared positions match, two
    // elements sort before three.
    for (int32_t i = 0; i < GetCount() && i < other->GetCount(); ++i)
        if (int order = CompareElements(GetAt(i), other->GetAt(i)))
            return order < 0 ? -1 : 1;
    if (GetCount() == other->GetCount())
        return 0;
    return GetCount() < other->GetCount() ? -1 : 1;
}

uint32_t cOrderedCollection::Hash() const
{
    uint32_t hash = static_cast<uint32_t>(GetCount());
    // The multiplication makes order count. One element hashing to 5 gives 1 * 31 + 5 = 36; a null
    // adds 0.
    for (const cObject* element : *this)
        hash = hash * 31u + (element ? element->Hash() : 0u);
    return hash;
}
