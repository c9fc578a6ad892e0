#include "tasks/task.h"

#include "items/db_constructors.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tasks/check_mail_task.h"
#include "tasks/replicate_task.h"
#include "tasks/subscribe_task.h"

namespace {

uint16_t FlagsOf(zSMTask::Options theOptions)
{
    return uint16_t((theOptions.myRepeating ? zSMTask::kRepeating : 0) | (theOptions.myDeletable ? zSMTask::kDeletable : 0)
                    | (theOptions.myInterruptible ? zSMTask::kInterruptible : 0));
}

} // namespace

zSMTask::zSMTask(std::string_view theName, const zOID& theItem, Options theOptions)
    : zStorable(0, true), myName(theName), myFlags(FlagsOf(theOptions)), myItemzOID(theItem)
{
}

zSMTask::zSMTask(const zOID& theID, std::string_view theName, const zOID& theItem, Options theOptions)
    : zStorable(theID), myName(theName), myFlags(FlagsOf(theOptions)), myItemzOID(theItem)
{
}

zSMTask::zSMTask(zDecompressor& theSource) : zStorable(theSource)
{
    theSource.ReadString(myName);
    myFlags = theSource.ReadUShort();
    myStatus = theSource.ReadUShort();
    theSource.ReadzOID(myItemzOID);
    theSource.ReadzOID(myTaskListzOID);
    myErrorCode = theSource.ReadUShort();
}

void zSMTask::Linearize(zLinearizer& theLinearizer)
{
    zStorable::Linearize(theLinearizer);
    theLinearizer.WriteString(myName.View());
    theLinearizer.WriteUShort(myFlags);
    theLinearizer.WriteUShort(myStatus);
    theLinearizer.WritezOID(myItemzOID);
    theLinearizer.WritezOID(myTaskListzOID);
    theLinearizer.WriteUShort(myErrorCode);
}

void zSMTask::SetStatus(uint16_t theStatus)
{
    myStatus = theStatus;
    SetStateFlags(kChanged, true);
}

bool zSMTask::SetRepeating(bool theOn)
{
    const uint16_t flags = theOn ? uint16_t(myFlags | kRepeating) : uint16_t(myFlags & ~kRepeating);
    if (flags != myFlags) {
        myFlags = flags;
        SetStateFlags(kChanged, true);
    }
    return theOn;
}

bool zSMTask::SetTaskList(const zOID& theList)
{
    if (!myTaskListzOID.IsNull() && !theList.IsNull())
        return myTaskListzOID == theList;
    if (myTaskListzOID != theList) {
        myTaskListzOID = theList;
        SetStateFlags(kChanged, true);
    }
    return true;
}

void zSMTask::SetErrorCode(uint16_t theCode)
{
    if (myErrorCode == theCode)
        return;
    myErrorCode = theCode;
    SetStateFlags(kChanged, true);
}

bool zSMTask::Interrupt()
{
    if (myStatus != kRunning)
        return true;
    if ((myFlags & kInterruptible) == 0)
        return false;
    SetStatus(kFailed);
    SetErrorCode(1);
    OnFailed(1000);
    return true;
}

void RegisterTaskClasses()
{
    RegisterStorableClass(zReadTransferable<zSMTask>, zSMTask::kClassID);
    RegisterStorableClass(zReadTransferable<zSMCheckMailTask>, zSMCheckMailTask::kClassID);
    RegisterStorableClass(zReadTransferable<zSMSubscribeTask>, zSMSubscribeTask::kClassID);
    RegisterStorableClass(zReadTransferable<zSMReplicateTask>, zSMReplicateTask::kClassID);
}
