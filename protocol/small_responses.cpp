/*
 * Reads an item answer: the message part first, then the zOID.
 */
#include "protocol/small_responses.h"

#include "store/decompressor.h"
#include "store/linearizer.h"

zItemAnswerSM::zItemAnswerSM(zDecompressor& theSource) : zServiceMessage(theSource)
{
    theSource.ReadzOID(myzOID);
}

