// The toolbar over a real store: the template's buttons in the command list, the Inbox button's
// picture following the Inbox's read state, the drag rules of the Inbox and Archives buttons (a
// drop that the rules refuse adds nothing), the drops themselves, and Enter on a focused button
// doing what a click does.

#include "browsers/browser_drop.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "platform/ui/win_constants.h"
#include "shell/cmd_list.h"
#include "shell/drop_button.h"
#include "shell/toolbar.h"
#include "shell/toolbar_director.h"
#include "tests/shell/shell_fixture.h"
#include "viewers/inspector_director.h"

#include <memory>
#include <vector>

namespace {

// The design that the start gives the Archives folder.
constexpr int32_t kArchivesDesign = 26;

// The toolbar pointer is borrowed from the application and is not deleted here. The helpers put
// real documents into the store and wrap them in drags, so a test can call a button's DragOver or
// Drop directly and then read the folder's children back.
class ToolbarTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Start();
        StoreBuiltInDesign(kArchivesDesign);
        // Asked for after Start, because the toolbar belongs to the application that is running by
        // then. The assertion stops the test before a helper dereferences a null toolbar.
        myToolbar = myApp->GetToolbar();
        ASSERT_NE(myToolbar, nullptr);
    }

    // The cast result is dereferenced unchecked, so the id has to name a subview of the toolbar
    // that really is a zDropButton.
    zDropButton& Button(uint16_t theId) { return *dynamic_cast<zDropButton*>(myToolbar->FindSubview(theId)); }
    // Builds a drag with the toolbar as its source and one object per id, in the order given. No
    // rule flag is set here; a test sets the flag it needs on the returned drag.
    std::unique_ptr<zBrowserDrop> Drag(std::vector<zOID> theItems)
    {
        auto theDrag = std::make_unique<zBrowserDrop>(*myToolbar);
        for (const zOID& theID : theItems)
            theDrag->AddObject(std::make_unique<zDragObject>(theID, kNullzOID));
        return theDrag;
    }
    // Returns the ids by value, so the list stays usable after the lock on the folder ends with
    // this function.
    std::vector<zOID> ChildrenOf(const zOID& theID)
    {
        zItemLocker theLocker(theID);
        return theLocker.GetPtrAs<zItem>()->GetChildIDs();
    }
    // Creates a new document and titles it under a lock that is released on return. The caller
    // gets just the id, and the title later serves to recognise a copy of the document.
    zOID LocalDocument(const char* theTitle)
    {
        const zOID theID = zFolder::CreateNew(zItem::Secondary::With, 4101, true);
        zItemLocker theLocker(theID);
        theLocker.GetPtrAs<zItem>()->SetTitle(theTitle);
        return theID;
    }

    zKesToolbar* myToolbar = nullptr;
};

TEST_F(ToolbarTest, TheTemplatesButtonsAreInTheCommandListAndTakeTheirCommandsState)
{
    for (uint16_t theId : {zKesToolbar::kInboxButton, zKesToolbar::kArchivesButton, zKesToolbar::kFindButton}) {
        SCOPED_TRACE(theId);
        // The entry is looked up as a control, and its element must be the very button in the
        // toolbar, not another object with the same id. That link is what lets ApplyState reach
        // the button below.
        zCommandID* theEntry = zCmdList::Get()->Find(theId, zCommandID::Control);
        ASSERT_NE(theEntry, nullptr);
        EXPECT_EQ(theEntry->GetElement(), &Button(theId));
        theEntry->ApplyState(0);
        EXPECT_FALSE(Button(theId).IsEnabled());
        theEntry->ApplyState(1);
        EXPECT_TRUE(Button(theId).IsEnabled());
    }
    EXPECT_EQ(Button(zKesToolbar::kInboxButton).GetBitmap(), zKesToolbar::kInboxPicture);
}

TEST_F(ToolbarTest, TheInboxButtonShowsTheInboxsReadState)
{
    EXPECT_EQ(myToolbar->GetInboxState(), 0);
    {
        // The lock is confined to this block, so the Inbox is already released when the toolbar is
        // told about the change.
        zItemLocker theInbox(kInboxFolderzOID);
        auto* theFolder = theInbox.GetPtrAs<zItem>();
        theFolder->SetExplicitProtection(true, false);
        theFolder->SetRead(false);
        ASSERT_EQ(theFolder->GetReadState(), 1);
    }
    // Changing the folder does not by itself count as the notification in this test: the command
    // carries the new state, 1, and the button's picture follows from it.
    myToolbar->HandleCommand(zKesToolbar::kInboxChanged, nullptr, 1);
    EXPECT_EQ(myToolbar->GetInboxState(), 1);
    EXPECT_EQ(Button(zKesToolbar::kInboxButton).GetBitmap(), zKesToolbar::kInboxUnreadPicture);
    // The same state again changes nothing.
    Button(zKesToolbar::kInboxButton).SetBitmap(zKesToolbar::kInboxPicture);
    // The picture was just set by hand to the read one while the toolbar still holds state 1. If
    // the repeated command redrew the button, the unread picture would be back, so finding the
    // read picture proves that the command was ignored.
    myToolbar->HandleCommand(zKesToolbar::kInboxChanged, nullptr, 1);
    EXPECT_EQ(Button(zKesToolbar::kInboxButton).GetBitmap(), zKesToolbar::kInboxPicture);
}

TEST_F(ToolbarTest, TheButtonsAcceptOnlyTheDragsTheirRulesAllow)
{
    struct Case {
        const char* name;
        uint16_t button;
        // A pointer to member lets the table name which flag of the drag to raise, so one loop
        // body serves all the rules.
        uint16_t zBrowserDrop::*flag;   // null: no flag set
        bool accepted;
    };
    const Case kCases[] = {
        {"plain service item on Inbox", zKesToolbar::kInboxButton, nullptr, true},
        {"local item on Inbox", zKesToolbar::kInboxButton, &zBrowserDrop::myHasLocalItem, false},
        {"item already in the Inbox", zKesToolbar::kInboxButton, &zBrowserDrop::myHasItemInInbox, false},
        {"plain item on Archives", zKesToolbar::kArchivesButton, nullptr, true},
        {"system folder on Archives", zKesToolbar::kArchivesButton, &zBrowserDrop::myHasSystemFolder, false},
        {"item already in Archives", zKesToolbar::kArchivesButton, &zBrowserDrop::myHasItemInArchives, false},
        {"content only partly local on Archives", zKesToolbar::kArchivesButton, &zBrowserDrop::myHasItemWithoutContent, false},
        {"inbox folder on Archives", zKesToolbar::kArchivesButton, &zBrowserDrop::myHasInboxFolder, false},
        {"anything on Find", zKesToolbar::kFindButton, nullptr, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new drag for each case keeps a flag raised for one rule from refusing the next case as
        // well.
        auto theDrag = Drag({LocalDocument("dragged")});
        if (c.flag)
            (*theDrag).*(c.flag) = 1;
        EXPECT_EQ(Button(c.button).DragOver(cPoint(5, 5), *theDrag) != 0, c.accepted);
        // The cursor has to agree with the return value. For the local item on Inbox, DragOver
        // gives 0 and the cursor is the refused one.
        EXPECT_EQ(theDrag->GetCursorId(), c.accepted ? zBrowserDrop::kAcceptedCursor : zBrowserDrop::kRefusedCursor);
        EXPECT_EQ(zDropButton::GetCurrent(), nullptr) << "only during the forwarded call";
    }
    // Straight to the toolbar, with no drop button forwarding: refused.
    auto theDrag = Drag({LocalDocument("dragged")});
    // The drag carries no flag and would be accepted on the Inbox button, so the refusal here
    // comes from the toolbar having no current drop button to judge by.
    EXPECT_EQ(myToolbar->DragOver(cPoint(5, 5), *theDrag), 0);
}

TEST_F(ToolbarTest, ADropOnArchivesCopiesFirstAndARefusedOneAddsNothing)
{
    const zOID theItem = LocalDocument("kept letter");
    // The count is taken before either drop, since the Archives may already have children. Both
    // results are measured against it.
    const size_t theBefore = ChildrenOf(kArchiveFolderzOID).size();
    auto theRefused = Drag({theItem});
    theRefused->myHasItemWithoutContent = 1;
    EXPECT_EQ(Button(zKesToolbar::kArchivesButton).Drop(cPoint(5, 5), *theRefused), 0);
    EXPECT_EQ(ChildrenOf(kArchiveFolderzOID).size(), theBefore);

    // The refused drag keeps its flag, so the accepted drop needs a new one for the same item.
    auto theDrag = Drag({theItem});
    EXPECT_EQ(Button(zKesToolbar::kArchivesButton).Drop(cPoint(5, 5), *theDrag), 1);
    const std::vector<zOID> theArchive = ChildrenOf(kArchiveFolderzOID);
    // Stops the test when nothing was added, because front() on an empty list is undefined.
    ASSERT_EQ(theArchive.size(), theBefore + 1);
    EXPECT_NE(theArchive.front(), theItem) << "a copy goes in, first";
    // The new child's id differs from the dragged one, so the title is what ties the copy to its
    // original.
    zItemLocker theCopy(theArchive.front());
    EXPECT_EQ(theCopy.GetPtrAs<zItem>()->GetTitle().View(), "kept letter");
}

TEST_F(ToolbarTest, EnterOnTheFocusedArchivesButtonDoesWhatAClickDoes)
{
    // Records left from the start are dropped, so the zero counts below speak for the click and
    // the key alone.
    myRecorder->ClearRecords();
    cUiDriver::Click(Button(zKesToolbar::kArchivesButton));
    myDriver->RunUntilIdle();
    EXPECT_EQ(myRecorder->GetCount(), 0u);
    // Kept so that the window found after Enter can be compared with it by address. An equal
    // window count alone would not show that the same window survived.
    zInspectorDirector* theArchives = zInspectorDirector::FindForItem(kArchiveFolderzOID);
    ASSERT_NE(theArchives, nullptr) << "the Archives open in their window";
    ASSERT_EQ(myApp->GetDocWindowCount(), 1u);
    Button(zKesToolbar::kArchivesButton).TakeFocus();
    // Focus is waited for rather than assumed, as it may arrive after TakeFocus has returned.
    // Sending the key earlier could address whichever view had the focus before.
    ASSERT_TRUE(myDriver->RunUntil([&] { return Button(zKesToolbar::kArchivesButton).HasFocus(); }));
    // Keys go to the button's owner, the director, and not to the button itself. The result 1
    // below means that the director handled the key.
    auto* theDirector = dynamic_cast<zKesTlbDirector*>(Button(zKesToolbar::kArchivesButton).GetOwner());
    ASSERT_NE(theDirector, nullptr);
    EXPECT_EQ(theDirector->HandleKey(VK_RETURN, 1, 0), 1);
    myDriver->RunUntilIdle();
    // The same window comes to the top; no second one opens.
    EXPECT_EQ(myRecorder->GetCount(), 0u);
    EXPECT_EQ(myApp->GetDocWindowCount(), 1u);
    EXPECT_EQ(zInspectorDirector::FindForItem(kArchiveFolderzOID), theArchives);
    // The arrow keys still move the focus along the buttons.
    Button(zKesToolbar::kArchivesButton).TakeFocus();
    // The Archives window may have taken the focus when it came to the top, so the button must
    // have it again before the arrow key is tried.
    ASSERT_TRUE(myDriver->RunUntil([&] { return Button(zKesToolbar::kArchivesButton).HasFocus(); }));
    EXPECT_EQ(theDirector->HandleKey(VK_RIGHT, 1, 0), 1);
    // From Archives, one step to the right lands on Find.
    EXPECT_TRUE(myDriver->RunUntil([&] { return Button(zKesToolbar::kFindButton).HasFocus(); }));
}

}   // namespace
