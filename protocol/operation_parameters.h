#pragma once
// The parameter records that commands hand to the item operations: the Find command passes a
// zDomainRulesParameters (value 1 or 4) to operation 119 and a zOriginalDomainParameters to
// operation 120. They carry values only.

#include "platform/core/object.h"

#include <cstdint>

class zSimplezOIDList;

class zItemOperationParameters : public cObject {
    OV_CLASS(zItemOperationParameters, cObject)

    uint16_t myValue = 0;
};

class zDomainRulesParameters : public zItemOperationParameters {
    OV_CLASS(zDomainRulesParameters, zItemOperationParameters)

    explicit zDomainRulesParameters(uint16_t theRules) : myRules(theRules) {}

    uint16_t myRules;
    uint16_t myWord = 0;
};

class zOriginalDomainParameters : public zItemOperationParameters {
    OV_CLASS(zOriginalDomainParameters, zItemOperationParameters)

    uint16_t myFirst = 0;
    uint16_t mySecond = 0;
    // The folders of the item's original search domain, kept by the item; null when it has none.
    const zSimplezOIDList* myFolders = nullptr;
};
