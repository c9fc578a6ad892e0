/*
 * Asks the service to put an item into a folder, as a task kept in the store. Create builds and
 * enters it, Linearize and the reading constructor carry its three ids through a record, and Run
 * sends the request.
 */
#include "tasks/add_item_task.h"

#include "protocol/response_waiter.h"
#include "protocol/service_message.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tasks/folder_task_p.h"
#include "tasks/new_object_p.h"

zSMAddItemTask::zSMAddItemTask(const zOID& theFolder, const zOID& theItem, const zOID& thePosition, const zOID& theBaseItem)
    : zSMTask("Add " + TitleOf(theItem) + " to " + TitleOf(theFolder), theBaseItem, {false, true, false}),
      myFolderzOID(theFolder),
      myChildzOID(theItem),
      myPositionzOID(thePosition)
{
}

zSMAddItemTask::zSMAddItemTask(zDecompressor& theSource) : zSMTask(theSource)
{
    // Same order as in Linearize; changing one side alone would mix up the ids.
    theSource.ReadzOID(myFolderzOID);
    theSource.ReadzOID(myChildzOID);
    theSource.ReadzOID(myPositionzOID);
}

zOID zSMAddItemTask::Create(const zOID& theFolder, const zOID& theItem, const zOID& thePosition, const zOID& theBaseItem)
{
    return AddNewObject(std::make_unique<zSMAddItemTask>(theFolder, theItem, thePosition, theBaseItem));
}

void zSMAddItemTask::Linearize(zLinearizer& theLinearizer)
{
    zSMTask::Linearize(theLinearizer);
    theLinearizer.WritezOID(myFolderzOID);
    theLinearizer.WritezOID(myChildzOID);
    theLinearizer.WritezOID(myPositionzOID);
}

void zSMAddItemTask::Run()
{
    // The last argument is the end code when no request went out: kDoneInRun for a local item,
    // else kFailedInRun.
    WaitForOrEnd(zAddResponseWaiter::AddToFolderOnService(myChildzOID, myFolderzOID, myPositionzOID), 0,
                 EndWithoutRequest(myChildzOID));
}
