#include "protocol/request_context.h"

#include "items/item.h"
#include "items/item_locker.h"

zRequestContext::~zRequestContext()
{
    try {
        Complete(false);
    } catch (...) {
        // A destructor lets nothing out: the folder stays as it was, unlisted or listed before.
    }
}

void zRequestContext::Complete(bool theSuccess)
{
    if (myDone)
        return;
    myDone = true;
    mySuccess = theSuccess;
    if (myFlags == 0)
        return;
    zItemLocker locker(myObject);
    if (auto* item = locker.GetPtrAs<zItem>())
        item->OnRequestCompleted(*this);
}
