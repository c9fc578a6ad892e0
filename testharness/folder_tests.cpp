/*
 * Opens a query manager or the local top folder in its window, making the item first where needed.
 * Both tests reach the item through a locker that stays in scope during the Open call, and both
 * report to the test report. The query manager also needs a container folder, which is chosen
 * before anything is made.
 */
#include "testharness/folder_tests.h"

#include "items/folder.h"
#include "items/item_creation_context.h"
#include "items/item_locker.h"
#include "items/oid.h"
#include "items/transferable.h"
#include "platform/ui/command_status.h"
#include "query/query_manager.h"
#include "testharness/test_report.h"

#include <string>

zzQueryManagerTest::zzQueryManagerTest(cBureaucrat* s)
    : zzTestObj(s, "Query Manager", kNewQueryManager, {{8201, 8203}, {9692, 9693}, {9695, 9695}})
{
}

int zzQueryManagerTest::HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord)
{
    // Answers handled even when opening fails; the failure shows only in the report, if at all.
    if (theCommand == kNewQueryManager || theCommand == kDefaultQueryManager) {
        OpenQueryManager(theCommand == kDefaultQueryManager);
        return 1;
    }
    return zzTestObj::HandleCommand(theCommand, theArgument, theWord);
}

void zzQueryManagerTest::UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord)
{
    zzTestObj::UpdateCommandState(theStatus, theWord);
    for (uint16_t theCommand : {kNewQueryManager, uint16_t(9692), kDefaultQueryManager})
        theStatus.Enable(theCommand);
}

bool zzQueryManagerTest::OpenQueryManager(bool theUseDefault)
{
    zOID theContainer;
    // The local top folder is also the fallback while connected, if the service's folder is not in
    // the store.
    if (IsConnected() && kQueryManagerFolderzOID.IsInStore())
        theContainer = kQueryManagerFolderzOID;
    else if (kTopzOID.IsInStore())
        theContainer = kTopzOID;
    else {
        zzTestReport::Write("Query Manager: no folder to hold it");
        return false;
    }
    // The default one is made under a fixed id, while a new one gets its id from Create.
    const zOID theID = theUseDefault ? zQueryManager::CreateWithzOID(kDefaultQueryManagerzOID)
                                     : zQueryManager::Create(kQueryManagerCatalog, false);
    if (theID.IsNull()) {
        zzTestReport::Write("Query Manager: none could be made");
        return false;
    }
    zItemCreationContext::Begin(theID, theContainer, kNullzOID);
    zItemLocker theLocker(theID);
    auto* theItem = theLocker.GetPtrAs<zItem>();
    if (!theItem)
        return false;
    zzTestReport::Write(std::string("Query Manager: ") + (theUseDefault ? "the default" : "a new") + " one, opened");
    theItem->Open(-1, -1, 0, 0);
    return true;
}

zzLocalFolderTest::zzLocalFolderTest(cBureaucrat* s) : zzTestObj(s, "Local Folder", 8222, {{8222, 8224}}) {}

int zzLocalFolderTest::HandleCommand(uint16_t, cObject*, uint16_t)
{
    // Read before the folder is made, because afterwards the store would hold it and the report
    // could not tell the two cases apart.
    const bool isMade = !kTopzOID.IsInStore();
    if (isMade)
        zFolder::CreateWithzOID(zItem::Secondary::Without, kTopzOID);
    zItemLocker theLocker(kTopzOID);
    // If the locked item is not a folder, nothing is opened or reported, yet the command still
    // answers handled.
    if (auto* theTop = theLocker.GetPtrAs<zFolder>()) {
        zzTestReport::Write(std::string("Local Folder: the top folder") + (isMade ? ", made," : "") + " opened");
        theTop->Open(-1, -1, 0, 0);
    }
    return 1;
}
