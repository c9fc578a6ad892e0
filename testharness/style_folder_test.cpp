/*
 * Supplies two command handlers as free functions and ties them to the command dictionary. A
 * handler is called in two ways: with kEnableQuery it only tells through theOut whether the
 * command is available, otherwise it carries the command out. The object's first
 * UpdateCommandState call does the registering, so the menu state has to be asked for once before
 * the dictionary knows the handlers.
 */
#include "testharness/style_folder_test.h"

#include "bookdesign/bd_item.h"
#include "documents/oid_object.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "items/oid.h"
#include "platform/frame/error_message.h"
#include "platform/ui/command_status.h"
#include "shell/command_dict.h"
#include "testharness/test_report.h"

namespace {

constexpr zOID kSectionTableFolderzOID{4101, 0, 0, 0, 0, 32};
constexpr zOID kNamedStylesFolderzOID{4101, 0, 0, 0, 0, 33};
constexpr uint16_t kNotAvailableYet = 13258;
constexpr uint16_t kEnableQuery = 1;

uint16_t OpenStyleFolders(cObject*, cObject*, uint16_t, uint16_t theQuery, uint16_t* theOut)
{
    if (theQuery == kEnableQuery) {
        if (theOut)
            *theOut = 1;
        return 1;
    }
    int theOpened = 0;
    for (const zOID& theID : {kSectionTableFolderzOID, kNamedStylesFolderzOID}) {
        zItemLocker theLocker(theID);
        // A folder that is not in the store, or is no folder, is skipped.
        if (auto* theFolder = theLocker.GetPtrAs<zFolder>()) {
            theFolder->Open(-1, -1, 0, 0);
            ++theOpened;
        }
    }
    zzTestReport::Write("Style folders: " + std::to_string(theOpened) + " opened");
    return 1;
}

uint16_t AddToNamedStylesFolder(cObject* theTarget, cObject*, uint16_t, uint16_t theQuery, uint16_t* theOut)
{
    auto* theItem = dynamic_cast<zOIDObject*>(theTarget);
    // A target that is no zOIDObject yields the null ID. When nothing can be locked the function
    // leaves with theOut untouched, so the command is not enabled.
    zItemLocker theLocker(theItem ? theItem->GetzOID() : kNullzOID);
    if (!theLocker.GetPtr())
        return 1;
    if (theQuery == kEnableQuery) {
        if (theLocker.GetPtrAs<zBDItem>() && kNamedStylesFolderzOID.IsInStore(kPrimaryIndex) && theOut)
            *theOut = 1;
        return 1;
    }
    // Sending the add-to-folder request at once needs the uploads, which are not built.
    cErrorMessage theNotice(kNotAvailableYet);
    return 1;
}

}   // namespace

zzStyleFolderTest::zzStyleFolderTest(cBureaucrat* theSuperior)
    : zzTestObj(theSuperior, "Style Folder", 8243, {{8243, 8245}, {8862, 8871}})
{
}

void zzStyleFolderTest::UpdateCommandState(cCommandStatus& theStatus, uint16_t theWord)
{
    // State queries come again and again; the flag keeps the handlers from being registered more
    // than once by this object.
    if (!myHandlersRegistered) {
        myHandlersRegistered = 1;
        zCommandDict::RegisterFunction(kOpenStyleFolders, &OpenStyleFolders, zCommandDict::Application, 0, 1);
        zCommandDict::RegisterFunction(kAddToNamedStyles, &AddToNamedStylesFolder, zCommandDict::ItemTarget, 0, 1);
    }
    // The base enables 8243. The list below leaves out 8865 and 8866, whose handlers answer the
    // enable query themselves.
    zzTestObj::UpdateCommandState(theStatus, theWord);
    // None of these has a handler: choosing them changes nothing.
    for (uint16_t theCommand : {8244, 8245, 8862, 8863, 8864, 8867, 8868, 8869, 8870, 8871})
        theStatus.Enable(theCommand);
}
