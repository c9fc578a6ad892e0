#pragma once
// Walks the members of a cHashSet, bucket by bucket, each bucket in insertion order. Each Step
// answers whether it reached a member. Made on the stack, or on the heap for a caller to delete.

#include "platform/core/object.h"
#include "platform/core/hash_buckets.h"

#include <cstdint>

class cHashSet;

class cSetIterator : public cObject {
    OV_CLASS(cSetIterator, cObject)

    explicit cSetIterator(const cHashSet& theSet);

    // Moves to the next member; false at the end. Remove members after the walk, not during it.
    bool Step();
    // The member the last step reached: an object (null for a number member), or its number.
    cObject* GetCurrent() const { return myWalk.GetCurrent().myKey; }
    uint32_t GetNumber() const { return myWalk.GetCurrent().myNumber; }
    bool IsNumber() const { return myWalk.HasCurrent() && GetCurrent() == nullptr; }
    bool IsDone() const { return myWalk.IsDone(); }
    void Reset() { myWalk.Reset(); }

private:
    const cHashSet* mySet;
    cHashBuckets::Walk myWalk;
};
