#pragma once
// Walks a dictionary's associations in its iteration order: bucket by bucket, each bucket in
// insertion order. Each Step answers whether it reached an association.

#include "platform/core/object.h"
#include "platform/core/hash_buckets.h"

#include <cstdint>

class cDictionary;

class cDictionaryIterator : public cObject {
    OV_CLASS(cDictionaryIterator, cObject)

    explicit cDictionaryIterator(const cDictionary& theDictionary);

    // Moves to the next association; false at the end. Removing associations during a walk is not
    // supported (collect them, then remove), but it never makes the walk read outside the dictionary.
    bool Step();
    // The association the last step reached: its key object (null for a number key), its number
    // key, its value. All null or 0 before the first step and after the end.
    cObject* GetKey() const { return myWalk.GetCurrent().myKey; }
    uint32_t GetNumber() const { return myWalk.GetCurrent().myNumber; }
    cObject* GetValue() const { return myWalk.GetCurrent().myValue; }
    bool HasNumberKey() const { return myWalk.HasCurrent() && GetKey() == nullptr; }
    bool IsDone() const { return myWalk.IsDone(); }
    void Reset() { myWalk.Reset(); }

private:
    const cDictionary* myDictionary;
    cHashBuckets::Walk myWalk;
};
