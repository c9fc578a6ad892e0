/*
 * Carries a list of message numbers to withdraw, with their request codes, to the service and back
 * into an object. The sender's lists are only pointed to, while the reading constructor owns what
 * it reads, and the getters serve both cases through the same pointers. Linearize writes through
 * those getters, so a missing list goes out as an empty one.
 */
#include "protocol/cancel_requests.h"

#include "store/decompressor.h"
#include "store/linearizer.h"

namespace {

const ListOfUSHORT& EmptyList()
{
    // Static because the getters return a reference, which must outlive the call.
    static const ListOfUSHORT theList;
    return theList;
}

} // namespace

zCancelRequestsSR::zCancelRequestsSR(uint32_t theCircuitID, const ListOfUSHORT* theNumbers,
                                     const ListOfUSHORT* thePriorities)
    : zServiceRequest(kRequestCode), myCircuitID(theCircuitID), myNumbers(theNumbers), myPriorities(thePriorities)
{
}

zCancelRequestsSR::zCancelRequestsSR(zDecompressor& theSource)
    : zServiceRequest(theSource), myCircuitID(0), myNumbers(nullptr), myPriorities(nullptr)
{
    myMode = theSource.ReadUShort();
    auto numbers = std::make_unique<ListOfUSHORT>();
    auto priorities = std::make_unique<ListOfUSHORT>();
    theSource.ReadValueList(*numbers);
    theSource.ReadValueList(*priorities);
    myReadNumbers = std::move(numbers);
    myReadPriorities = std::move(priorities);
    // The lists stay owned by this object, so references from the getters end with it.
    myNumbers = myReadNumbers.get();
    myPriorities = myReadPriorities.get();
}

zCancelRequestsSR::~zCancelRequestsSR() = default;

const ListOfUSHORT& zCancelRequestsSR::GetNumbers() const { return myNumbers ? *myNumbers : EmptyList(); }

const ListOfUSHORT& zCancelRequestsSR::GetPriorities() const { return myPriorities ? *myPriorities : EmptyList(); }

void zCancelRequestsSR::Linearize(zLinearizer& theLinearizer)
{
    zServiceRequest::Linearize(theLinearizer);
    theLinearizer.WriteUShort(myMode);
    theLinearizer.WriteValueList(GetNumbers());
    theLinearizer.WriteValueList(GetPriorities());
}
