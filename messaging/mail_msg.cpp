#include "messaging/mail_msg.h"

#include "messaging/pending_task_p.h"

void zMailMsg::SetSendTaskzOID(const zOID& theTask)
{
    mySendTaskzOID = theTask;
    SetStateFlags(kChanged, true);
}

void zMailMsg::CancelSend(uint16_t theMode)
{
    if (mySendTaskzOID.IsNull())
        return;
    const zOID task = mySendTaskzOID;
    SetSendTaskzOID(zOID());
    GiveUpSend(GetzOID(), task, theMode == 1);
}
