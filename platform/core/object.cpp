/*
 * Answers kind tests by walking from an object's class record through the base pointers to the
 * root record, whose base is null. The root's equality, order and hash all rest on the object's
 * address.
 */
#include "platform/core/object.h"

#include <cstring>

bool cClassRecord::IsDerivedFrom(const cClassRecord* theOther) const
{
    // The walk starts at this record, so a class counts as derived from itself.
    for (const cClassRecord* r = this; r; r = r->myBase)
        if (r == theOther)
            return true;
    return false;
}

const cClassRecord* cObject::ClassRecord()
{
    static const cClassRecord theRecord("cObject", nullptr);
    return &theRecord;
}

bool cObject::IsEqual(const cObject& theOther) const
{
    return this == &theOther;
}

int cObject::Compare(const cObject& theOther) const
{
    if (this == &theOther)
        return 0;
    return this < &theOther ? -1 : 1;
}

uint32_t cObject::Hash() const
{
    auto address = reinterpret_cast<uintptr_t>(this);
    // Folds the upper half into the lower: 0x100000010 gives 0x11.
    return static_cast<uint32_t>(address ^ (address >> 32));
}

bool cObject::IsKindOf(const cClassRecord* theClass) const
{
    return GetClass()->IsDerivedFrom(theClass);
}

bool cObject::IsKindOf(const char* theClassName) const
{
    for (const cClassRecord* r = GetClass(); r; r = r->GetBase())
        if (std::strcmp(r->GetName(), theClassName) == 0)
            return true;
    return false;
}
