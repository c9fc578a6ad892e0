/*
 * Carries the current and the new password to the service and reads them back at the other end.
 * The getters work on views, which point at the caller's strings when sending and at the object's
 * own copies when reading.
 */
#include "protocol/change_password.h"

#include "store/decompressor.h"
#include "store/linearizer.h"

#include <cstring>

zChangePasswordSM::zChangePasswordSM(uint32_t theValue, uint16_t theWord, std::string_view theCurrent,
                                     std::string_view theNew)
    : zServiceRequest(kRequestCode), myValue(theValue), myWord(theWord), myCurrent(theCurrent), myNew(theNew)
{
}

zChangePasswordSM::zChangePasswordSM(zDecompressor& theSource) : zServiceRequest(theSource)
{
    myValue = theSource.ReadULong();
    myWord = theSource.ReadUShort();
    theSource.ReadString(myReadCurrent);
    theSource.ReadString(myReadNew);
    // Taken once both strings are filled, so that the views cover the text read.
    myCurrent = myReadCurrent.View();
    myNew = myReadNew.View();
}

zChangePasswordSM::~zChangePasswordSM()
{
    // A plain memset this close to destruction could be dropped as a dead store; explicit_bzero is
    // not.
    explicit_bzero(myReadCurrent.GetBuffer(), myReadCurrent.View().size());
    explicit_bzero(myReadNew.GetBuffer(), myReadNew.View().size());
}

void zChangePasswordSM::Linearize(zLinearizer& theLinearizer)
{
    // Marked before the first write, ahead of any password characters.
    theLinearizer.SetSensitive();
    zServiceRequest::Linearize(theLinearizer);
    theLinearizer.WriteULong(myValue);
    theLinearizer.WriteUShort(myWord);
    theLinearizer.WriteString(myCurrent);
    theLinearizer.WriteString(myNew);
}
