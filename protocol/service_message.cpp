/*
 * Gives messages their numbers and reads and writes the header fields that come before a message's
 * own data.
 */
#include "protocol/service_message.h"

#include "store/decompressor.h"
#include "store/linearizer.h"

namespace {

uint16_t theLastNumber = 0;

} // namespace

uint16_t zServiceMessage::NextMessageNumber()
{
    // The 16-bit counter goes round after 65535. Both reserved values are avoided by restarting at
    // 1.
    ++theLastNumber;
    if (theLastNumber == kNoMessageNumber || theLastNumber == kLocalStatusNumber)
        theLastNumber = 1;
    return theLastNumber;
}

uint16_t zServiceMessage::GetLastNumber() { return theLastNumber; }

void zServiceMessage::SetLastNumber(uint16_t theNumber) { theLastNumber = theNumber; }

// kNoMessageNumber asks for a fresh number; any other value is kept and leaves the counter alone.
zServiceMessage::zServiceMessage(uint16_t theMessageNumber)
    : myMessageNumber(theMessageNumber != kNoMessageNumber ? theMessageNumber : NextMessageNumber())
{
}

zServiceMessage::zServiceMessage(zDecompressor& theSource) : myMessageNumber(theSource.ReadUShort()) {}

void zServiceMessage::Linearize(zLinearizer& theLinearizer)
{
    zTransferable::Linearize(theLinearizer);
    theLinearizer.WriteUShort(myMessageNumber);
}

zServiceRequest::zServiceRequest(uint16_t theRequestCode, uint16_t theMessageNumber)
    : zServiceMessage(theMessageNumber), myRequestCode(theRequestCode)
{
}

zServiceRequest::zServiceRequest(zDecompressor& theSource) : zServiceMessage(theSource), myRequestCode(0)
{
    // With a priority tag the code is not read from the body: it comes from the source, or stays 0
    // when the source does not read codes. Linearize leaves it out under the matching condition.
    if (!theSource.HasPriorityTag())
        myRequestCode = theSource.ReadUShort();
    else if (theSource.ReadsRequestCode())
        myRequestCode = theSource.GetRequestCode();
}

void zServiceRequest::Linearize(zLinearizer& theLinearizer)
{
    zServiceMessage::Linearize(theLinearizer);
    if (!theLinearizer.HasPriorityTag())
        theLinearizer.WriteUShort(myRequestCode);
}
