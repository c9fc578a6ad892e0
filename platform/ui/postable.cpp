/*
 * Makes a destroyed object leave the queue that still holds it.
 */
#include "platform/ui/postable.h"

#include "platform/ui/application.h"

cPostable::~cPostable()
{
    if (myQueue)
        myQueue->Unpost(this);
}
