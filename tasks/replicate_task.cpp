#include "tasks/replicate_task.h"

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
