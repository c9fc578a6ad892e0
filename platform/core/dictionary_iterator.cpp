/*
 * Walks the buckets of a dictionary held by pointer, so the dictionary must outlive the iterator.
 */
#include "platform/core/dictionary_iterator.h"

#include "platform/core/dictionary.h"

cDictionaryIterator::cDictionaryIterator(const cDictionary& theDictionary) : myDictionary(&theDictionary)
{
}

bool cDictionaryIterator::Step()
{
    return myWalk.Step(myDictionary->myBuckets);
}
