#include "tasks/replicate_task.h"

#include "items/item.h"
#include "items/item_locker.h"
#include "protocol/replicate_parameters.h"
#include "protocol/replicate_waiter.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tasks/new_object_p.h"

zSMReplicateTask::zSMReplicateTask(const zOID& theItem, uint16_t theFlags, uint16_t thePriority, bool theRepeating,
                                   uint16_t theSurcharge, int16_t theLevelCount)
    : zSMTask("%%1 ", theItem, {theRepeating, true, true}),
      myReplicatezOID(theItem),
      myReplicateFlags(uint16_t(theFlags | kItemExtent)),
      myPriority(thePriority),
      mySurcharge(theSurcharge),
      myLevelCount(theLevelCount)
{
}

zSMReplicateTask::zSMReplicateTask(zDecompressor& theSource) : zSMTask(theSource)
{
    theSource.ReadzOID(myReplicatezOID);
    myReplicateFlags = theSource.ReadUShort();
    myPriority = theSource.ReadUShort();
    // Records written before the surcharge was kept end here.
    if (theSource.GetVersion() >= 1)
        mySurcharge = theSource.ReadUShort();
    // The level count follows at the end of the record; older records end before it and bring
    // every level, as they always did.
    if (theSource.GetRemaining() >= 2)
        myLevelCount = int16_t(theSource.ReadUShort());
}

zOID zSMReplicateTask::Create(const zOID& theItem, uint16_t theFlags, uint16_t thePriority, bool theRepeating,
                              uint16_t theSurcharge, int16_t theLevelCount)
{
    return AddNewObject(
        std::make_unique<zSMReplicateTask>(theItem, theFlags, thePriority, theRepeating, theSurcharge, theLevelCount));
}

void zSMReplicateTask::Linearize(zLinearizer& theLinearizer)
{
    zSMTask::Linearize(theLinearizer);
    theLinearizer.WritezOID(myReplicatezOID);
    theLinearizer.WriteUShort(myReplicateFlags);
    theLinearizer.WriteUShort(myPriority);
    theLinearizer.WriteUShort(mySurcharge);
    theLinearizer.WriteUShort(uint16_t(myLevelCount));
}

void zSMReplicateTask::Run()
{
    zReplicateParameters parameters(myReplicateFlags, myPriority);
    if (mySurcharge != 0)
        parameters.SetSurcharge(mySurcharge);
    parameters.SetLevelCount(myLevelCount);
    uint16_t status = 0;
    zWaiter* waiter = zReplicateWaiter::ReplicateWithParameters(myReplicatezOID, parameters, myPriority, status);
    if (waiter)
        WaitFor(*waiter, kWaitCode);
    else
        FinishInRun(status);
}

cDynString zSMReplicateTask::GetDescription() const
{
    constexpr uint16_t kWords = 12840;
    constexpr uint16_t kUpdate = 0;
    constexpr uint16_t kUpdating = 2;
    const bool isRunning = GetStatus() == kRunning;
    cDynString text = GetName();
    zItemLocker locker(myReplicatezOID);
    if (auto* item = locker.GetPtrAs<zItem>()) {
        text.ReplaceArgument(1, cDynString::FromResource(kWords, isRunning ? kUpdating : kUpdate).View());
        const cDynString& title = item->GetTitle();
        text.Append(title.GetLength() != 0 ? "\"" + title.Std() + "\"" : std::string("\"No Title\""));
        return text;
    }
    text.ReplaceArgument(1, isRunning ? "Retrieving" : "Retrieve");
    text.Append("zOID ");
    text.Append(myReplicatezOID.FormatHex().View());
    return text;
}
