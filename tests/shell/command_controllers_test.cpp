// The desktop and item command controllers through the command dictionary, over items in a real
// store: their registrations, the enable and check states the selection gives Keep Updated and
// its second level, the toggles, the menu item's text, and filing the viewed item into Archives
// and Custom (not from a note viewer).

#include "documents/oid_object.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "shell/command_dict.h"
#include "shell/ctrl_app_desktop.h"
#include "platform/frame/subsystem_init.h"
#include "shell/ctrl_item.h"
#include "tests/shell/shell_fixture.h"
#include "viewers/oid_collection.h"

#include <vector>

namespace {

// Sends commands through zCommandDict and checks what the controllers answer and what changes in
// the store. The viewers' part is played by a handler for command 9059, which hands over the ids
// in theSelectedIDs; a test sets its selection by filling that vector. Query dispatches with 1 and
// reads the enabled value and the menu's check mark, while Execute dispatches with 0 and carries
// the command out. The item commands need no selection, as they get their item as the target of
// the dispatch.
constexpr uint16_t kCollectSelection = 9059;
// Kept outside the fixture because the registered handler is a plain function and has no access to
// a test object. The fixture empties it before and after each test.
std::vector<zOID> theSelectedIDs;

// The viewers that hold a selection answer 9059 by appending their items' ids.
uint16_t AnswerSelection(cObject*, cObject* theArgument, uint16_t, uint16_t, uint16_t*)
{
    // An argument of another kind is left alone, and the handler returns 0 in either case.
    if (auto* theCollection = dynamic_cast<zOIDCollection*>(theArgument))
        for (const zOID& theID : theSelectedIDs)
            theCollection->AddzOID(theID);
    return 0;
}

class ControllerTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Start();
        // Registered after Start, once the application and its command dictionary are up.
        zCommandDict::RegisterFunction(kCollectSelection, AnswerSelection, zCommandDict::Application,
                                       zCommandDict::InnermostFirst, 0);
        theSelectedIDs.clear();
    }
    void TearDown() override
    {
        theSelectedIDs.clear();
        ShellTest::TearDown();
    }

    // A folder that came from the service, kept updated when asked.
    zOID ServiceFolder(uint32_t theNumber, bool theIsKept, bool theLevelB = false)
    {
        // The number is split over the last two bytes of the id: 701 becomes 2 and 189, since 2 *
        // 256 + 189 = 701. Different numbers up to 65535 thus give different ids.
        const zOID theID{4101, 0, 0, 0, uint8_t(theNumber >> 8), uint8_t(theNumber)};
        zFolder::CreateWithzOID(zItem::Secondary::With, theID);
        zItemLocker theLocker(theID);
        auto* theFolder = theLocker.GetPtrAs<zItem>();
        theFolder->SetStateFlags(zStorable::kFromService, true);
        // theLevelB counts only together with theIsKept; a folder that is not kept gets no level
        // at all.
        if (theIsKept)
            theFolder->SetExplicitProtection(true, theLevelB);
        return theID;
    }
    struct cState {
        uint16_t myEnabled;
        bool myChecked;
    };
    cState Query(uint16_t theCommand)
    {
        // 99 is neither of the expected answers, so a command that nobody answers shows up as 99
        // and not as disabled.
        uint16_t theOut = 99;
        zCommandDict::Dispatch(theCommand, zCommandDict::Application, myApp.get(), nullptr, 1, &theOut);
        // The check mark is no part of the answer; it is read from the menu bar after the dispatch
        // has updated it.
        return {theOut, MenuBar().IsItemChecked(theCommand)};
    }
    void Execute(uint16_t theCommand)
    {
        uint16_t theOut = 0;
        zCommandDict::Dispatch(theCommand, zCommandDict::Application, myApp.get(), nullptr, 0, &theOut);
    }
    bool IsKept(const zOID& theID)
    {
        // The item is locked afresh for each question and released on return, so no lock is left
        // over when the next command runs.
        zItemLocker theLocker(theID);
        return theLocker.GetPtrAs<zItem>()->IsExplicitProtection();
    }
    bool IsLevelB(const zOID& theID)
    {
        zItemLocker theLocker(theID);
        return theLocker.GetPtrAs<zItem>()->IsExplicitLevelB();
    }
};

TEST_F(ControllerTest, TheControllersRegisterTheirCommandsAndTakeThemAwayWhenTheyGo)
{
    EXPECT_EQ(zCommandDict::LookupRouteFlag(zCtrlAppDesktop::kKeepUpdated), zCommandDict::ApplicationFirst);
    EXPECT_EQ(zCommandDict::LookupRouteFlag(zCtrlItem::kCopyToArchives), zCommandDict::InnermostFirst);
    ASSERT_NE(zCtrlAppDesktop::Get(), nullptr);
    ASSERT_NE(zCtrlItem::Get(), nullptr);
    // The controllers live as long as this start-up object runs. Stopping it must clear both the
    // Get pointers and the registrations, or a later command would reach a controller that is
    // gone.
    myApp->GetStartupObject(zzKesApp::ServInit)->Stop();
    EXPECT_EQ(zCtrlAppDesktop::Get(), nullptr);
    EXPECT_EQ(zCommandDict::LookupRouteFlag(zCtrlAppDesktop::kKeepUpdated), zCommandDict::NotRegistered);
    EXPECT_EQ(zCommandDict::LookupRouteFlag(zCtrlItem::kAddToCustom), zCommandDict::NotRegistered);
}

TEST_F(ControllerTest, KeepUpdatedFollowsTheWholeSelection)
{
    const zOID theKept = ServiceFolder(701, true);
    const zOID theOther = ServiceFolder(702, false);
    struct Case {
        const char* name;
        std::vector<zOID> selection;
        uint16_t enabled;
        bool checked;
    };
    // Enabled and checked are separate: one item not kept clears the check but leaves the command
    // enabled, while one system folder disables it even beside a kept item.
    const Case kCases[] = {
        {"nothing selected", {}, 0, false},
        {"one kept, one not", {theKept, theOther}, 1, false},
        {"every item kept", {theKept}, 1, true},
        {"a system folder among them", {theKept, kArchiveFolderzOID}, 0, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        theSelectedIDs = c.selection;
        const cState theState = Query(zCtrlAppDesktop::kKeepUpdated);
        EXPECT_EQ(theState.myEnabled, c.enabled);
        EXPECT_EQ(theState.myChecked, c.checked);
    }
    // Open is asked with nothing selected, the case in which Keep Updated is disabled.
    theSelectedIDs.clear();
    uint16_t theOut = 0;
    zCommandDict::Dispatch(zCtrlAppDesktop::kOpen, zCommandDict::Application, myApp.get(), nullptr, 1, &theOut);
    EXPECT_EQ(theOut, 1) << "Open is always enabled";
}

TEST_F(ControllerTest, KeepUpdatedStartsThoseNotKeptAndStopsOnlyWhenAllAre)
{
    // Kept with the second level, so it would show if the command set this folder anew with the
    // level from UpdateLinks.
    const zOID theKept = ServiceFolder(711, true, true);
    const zOID theOther = ServiceFolder(712, false);
    theSelectedIDs = {theKept, theOther};
    Execute(zCtrlAppDesktop::kKeepUpdated);
    EXPECT_TRUE(IsKept(theOther));
    EXPECT_TRUE(IsKept(theKept));
    EXPECT_TRUE(IsLevelB(theKept)) << "the one kept already is left as it was";
    EXPECT_FALSE(IsLevelB(theOther)) << "UpdateLinks is 0";
    // After the first run both folders are kept, so the same command now stops both. With one
    // still not kept it would have started that one instead.
    Execute(zCtrlAppDesktop::kKeepUpdated);
    EXPECT_FALSE(IsKept(theKept));
    EXPECT_FALSE(IsKept(theOther));
}

TEST_F(ControllerTest, KeepUpdatedOnAFolderTakesTheSecondLevelFromUpdateLinks)
{
    // Written before the command runs. With 1 the newly kept folder also gets the second level;
    // the test above shows the same command without it.
    myApp->GetProfile()->ProfileWriteString("Preferences", "UpdateLinks", "1");
    const zOID theFolder = ServiceFolder(721, false);
    theSelectedIDs = {theFolder};
    Execute(zCtrlAppDesktop::kKeepUpdated);
    EXPECT_TRUE(IsKept(theFolder));
    EXPECT_TRUE(IsLevelB(theFolder));
}

TEST_F(ControllerTest, TheSecondLevelReadsContentsForAFolderAndSwitchesItsLevel)
{
    const zOID theFolder = ServiceFolder(731, true, false);
    theSelectedIDs = {theFolder};
    cState theState = Query(zCtrlAppDesktop::kKeepBranchesUpdated);
    EXPECT_EQ(theState.myEnabled, 1);
    EXPECT_FALSE(theState.myChecked);
    // The ampersand marks the menu's access key and belongs to the text that is compared.
    EXPECT_EQ(MenuBar().GetItemText(zCtrlAppDesktop::kKeepBranchesUpdated).View(), "A&lso Keep Contents Updated");
    // Switches only the level: the folder must still be kept afterwards.
    Execute(zCtrlAppDesktop::kKeepBranchesUpdated);
    EXPECT_TRUE(IsLevelB(theFolder));
    EXPECT_TRUE(IsKept(theFolder));
    theState = Query(zCtrlAppDesktop::kKeepBranchesUpdated);
    EXPECT_TRUE(theState.myChecked);

    // Two folders that differ in the level, or nothing kept: disabled, and the branches text.
    const zOID theOther = ServiceFolder(732, true, false);
    // theFolder got the second level above and theOther has none, so the pair disagrees. The empty
    // selection must end in the same state.
    for (const std::vector<zOID>& theSelection : {std::vector<zOID>{theFolder, theOther}, std::vector<zOID>{}}) {
        theSelectedIDs = theSelection;
        theState = Query(zCtrlAppDesktop::kKeepBranchesUpdated);
        EXPECT_EQ(theState.myEnabled, 0);
        EXPECT_EQ(MenuBar().GetItemText(zCtrlAppDesktop::kKeepBranchesUpdated).View(), "A&lso Keep Branches Updated");
    }
}

TEST_F(ControllerTest, TheItemCommandsFileTheViewedItemFirstAndNotFromANoteViewer)
{
    // Created locally and not marked as coming from the service, which is why Custom refuses it
    // while Archives accepts it.
    const zOID theItem = zFolder::CreateNew(zItem::Secondary::With, 4101, true);
    zOIDObject theTarget(theItem);
    uint16_t theOut = 99;
    EXPECT_EQ(zCommandDict::Dispatch(zCtrlItem::kAddToCustom, zCommandDict::ItemTarget, &theTarget, nullptr, 1, &theOut), 0);
    EXPECT_EQ(theOut, 0) << "a local item is not for the Custom folder";
    EXPECT_EQ(zCommandDict::Dispatch(zCtrlItem::kCopyToArchives, zCommandDict::ItemTarget, &theTarget, nullptr, 1, &theOut), 1);
    EXPECT_EQ(theOut, 1);

    // From a note viewer nothing is filed, and the command is shown enabled.
    theOut = 0;
    // The controller reports the command as not handled and still sets the enabled value to 1, so
    // both results are checked.
    EXPECT_EQ(zCommandDict::Dispatch(zCtrlItem::kCopyToArchives, zCtrlItem::kNoteViewerType, &theTarget, nullptr, 1, &theOut),
              zCommandDict::kNotHandled);
    EXPECT_EQ(theOut, 1);
    // Now carried out and not just queried: the Archives folder must not contain the item
    // afterwards.
    zCommandDict::Dispatch(zCtrlItem::kCopyToArchives, zCtrlItem::kNoteViewerType, &theTarget, nullptr, 0, &theOut);
    {
        // The braces give the lock on Archives back before the real copy below, which has to
        // change that folder.
        zItemLocker theArchive(kArchiveFolderzOID);
        const std::vector<zOID> theChildren = theArchive.GetPtrAs<zItem>()->GetChildIDs();
        EXPECT_TRUE(std::find(theChildren.begin(), theChildren.end(), theItem) == theChildren.end());
    }

    zCommandDict::Dispatch(zCtrlItem::kCopyToArchives, zCommandDict::ItemTarget, &theTarget, nullptr, 0, &theOut);
    zItemLocker theArchive(kArchiveFolderzOID);
    const std::vector<zOID> theChildren = theArchive.GetPtrAs<zItem>()->GetChildIDs();
    // Stops the test on an empty list, since front may not be called on one.
    ASSERT_FALSE(theChildren.empty());
    // A filed item goes to the top of Archives, so it is looked for in first place.
    EXPECT_EQ(theChildren.front(), theItem);
    // The same query gave 1 before the copy; only the item's presence in Archives has changed the
    // answer to 0.
    EXPECT_EQ(zCommandDict::Dispatch(zCtrlItem::kCopyToArchives, zCommandDict::ItemTarget, &theTarget, nullptr, 1, &theOut), 0);
    EXPECT_EQ(theOut, 0) << "an item in Archives is not copied there again";

    // An item that is not in the store is neither offered nor filed.
    zOIDObject theMissing(zOID{4101, 0, 0, 0, 3, 0});
    EXPECT_EQ(zCommandDict::Dispatch(zCtrlItem::kAddToCustom, zCommandDict::ItemTarget, &theMissing, nullptr, 1, &theOut), 0);
    EXPECT_EQ(theOut, 0);
}

}   // namespace
