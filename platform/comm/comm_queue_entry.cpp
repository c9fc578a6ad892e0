/*
 * Makes a dying entry tell the channel holding it to forget it.
 */
#include "platform/comm/comm_queue_entry.h"

#include "platform/comm/comm_channel.h"

cCommQueueEntry::~cCommQueueEntry()
{
    if (myChannel)
        myChannel->Forget(this);
}
