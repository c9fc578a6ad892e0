#include "protocol/send_mail_request.h"

#include "store/decompressor.h"
#include "store/linearizer.h"

zSendMailMsgSM::zSendMailMsgSM(zDecompressor& theSource) : zServiceRequest(theSource)
{
    theSource.ReadzOID(myMessage);
}

void zSendMailMsgSM::Linearize(zLinearizer& theLinearizer)
{
    // Sent after the message's upload, by when the service has replaced a temporary id.
    myMessage.Translate();
    zServiceRequest::Linearize(theLinearizer);
    theLinearizer.WritezOID(myMessage);
}
