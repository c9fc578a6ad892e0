/*
 * Borrows the set, which must outlive the iterator and its walk.
 */
#include "platform/core/set_iterator.h"

#include "platform/core/hash_set.h"

cSetIterator::cSetIterator(const cHashSet& theSet) : mySet(&theSet)
{
}

bool cSetIterator::Step()
{
    return myWalk.Step(mySet->myBuckets);
}
