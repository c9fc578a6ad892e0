#pragma once
// The hashed dictionary under the name the system derives its dictionaries from (the command
// dictionary, the registrar's, the key tables). It is cDictionary in every respect but its class
// record.

#include "platform/core/dictionary.h"

class cHashDictionary : public cDictionary {
    OV_CLASS(cHashDictionary, cDictionary)

    explicit cHashDictionary(uint32_t theBucketCount = kDefaultBuckets) : cDictionary(theBucketCount) {}
};
