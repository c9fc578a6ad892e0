#include "tasks/replicate_task.h"

#include "items/item.h"
#include "items/item_locker.h"
#include "protocol/replicate_parameters.h"
#include "protocol/replicate_waiter.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tasks/new_object_p.h"

zSMReplicateTask::zSMReplicateTask(const zOID& theItem, uint16_t theFlags, uint16_t thePriority, bool theRepeating,
                                   uint16_t theSurcharge)
    : zSMTask("%%1 ", theItem, {theRepeating, true, true}),
      myReplicatezOID(theItem),
      myReplicateFlags(uint16_t(theFlags | kItemExtent)),
      myPriority(thePriority),
      mySurcharge(theSurcharge)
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
}

zOID zSMReplicateTask::Create(const zOID& theItem, uint16_t theFlags, uint16_t thePriority, bool theRepeating,
                              uint16_t theSurcharge)
{
    return AddNewObject(std::make_unique<zSMReplicateTask>(theItem, theFlags, thePriority, theRepeating, theSurcharge));
}

void zSMReplicateTask::Linearize(zLinearizer& theLinearizer)
{
    zSMTask::Linearize(theLinearizer);
    theLinearizer.WritezOID(myReplicatezOID);
    theLinearizer.WriteUShort(myReplicateFlags);
    theLinearizer.WriteUShort(myPriority);
    theLinearizer.WriteUShort(mySurcharge);
}

void zSMReplicateTask::Run()
{
    zReplicateParameters parameters(myReplicateFlags, myPriority);
    if (mySurcharge != 0)
        parameters.SetSurcharge(mySurcharge);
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
