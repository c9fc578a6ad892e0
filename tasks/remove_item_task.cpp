/*
 * Asks the service to take an item out of a folder, as a task kept in the store. Create enters it
 * there, Linearize and the reading constructor carry both ids through a record, and Run sends the
 * request.
 */
#include "tasks/remove_item_task.h"

#include "protocol/response_waiter.h"
#include "protocol/service_message.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tasks/folder_task_p.h"
#include "tasks/new_object_p.h"

zSMRemoveItemTask::zSMRemoveItemTask(const zOID& theFolder, const zOID& theItem, const zOID& theBaseItem)
    : zSMTask("Remove " + TitleOf(theItem) + " from " + TitleOf(theFolder), theBaseItem, {false, true, false}),
      myFolderzOID(theFolder),
      myChildzOID(theItem)
{
}

zSMRemoveItemTask::zSMRemoveItemTask(zDecompressor& theSource) : zSMTask(theSource)
{
    // Folder first, then item, as Linearize writes them; swapped, the request would name the wrong
    // folder.
    theSource.ReadzOID(myFolderzOID);
    theSource.ReadzOID(myChildzOID);
}

zOID zSMRemoveItemTask::Create(const zOID& theFolder, const zOID& theItem, const zOID& theBaseItem)
{
    return AddNewObject(std::make_unique<zSMRemoveItemTask>(theFolder, theItem, theBaseItem));
}

void zSMRemoveItemTask::Linearize(zLinearizer& theLinearizer)
{
    zSMTask::Linearize(theLinearizer);
    theLinearizer.WritezOID(myFolderzOID);
    theLinearizer.WritezOID(myChildzOID);
}

void zSMRemoveItemTask::Run()
{
    // Without a request the task ends with kDoneInRun for a local item and kFailedInRun for
    // another.
    WaitForOrEnd(zResponseWaiter::RemoveFromFolderOnService(myChildzOID, myFolderzOID), 0, EndWithoutRequest(myChildzOID));
}
