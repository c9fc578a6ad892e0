// The browser test's pull-down as the developer uses it: the entries follow the modifier key held,
// the Archives open in their window, the navigator tools work on the active browser and do
// nothing without one, the test's own cursor reports the moves of the selection, and the
// uploaded articles go into the clipboard's folder through the system task list.

#include "browsers/browser_grid.h"
#include "browsers/browser_navigator.h"
#include "documents/article.h"
#include "documents/link_element.h"
#include "documents/ordered_collection.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/mdi_frame.h"
#include "shell/kes_app.h"
#include "testharness/browser_test.h"
#include "testharness/kestrin_pane.h"
#include "tests/testharness/test_menu_fixture.h"
#include "viewers/inspector_director.h"

namespace {

constexpr uint16_t kAlt = 0x10;
constexpr int32_t kArchiveDesign = 26;

class BrowserMenuTest : public TestMenuTest {
protected:
    std::vector<std::string> TextsOnOpening(uint16_t theModifiers)
    {
        return TestMenuTest::TextsOnOpening({8219, 8220, 8221}, theModifiers);
    }
    // Every box from now on is answered with OK, its title kept.
    void AnswerBoxes()
    {
        myDriver->AnswerNextDialog([this](cDialogBox& theDialog) {
            myBoxes.push_back(theDialog.GetTitle().Std());
            cUiDriver::PressButton(theDialog, IDOK);
            AnswerBoxes();
        });
    }
    std::vector<std::string> myBoxes;
};

TEST_F(BrowserMenuTest, TheEntriesFollowTheKeysAndWithAltOrWithoutABrowserNothingHappens)
{
    StartWithTestMenu();
    // Compile Browser Book Design asks for the source; cancelled, it compiles nothing. (The keys
    // held for a choice stay down for the next: the entry without keys comes first.)
    std::string theTitle;
    myDriver->AnswerNextDialog([&](cDialogBox& theDialog) {
        theTitle = theDialog.GetTitle().Std();
        cUiDriver::PressButton(theDialog, cFileDialog::kCancelId);
    });
    ASSERT_TRUE(Choose(8219));
    EXPECT_EQ(theTitle, "Select a Browser Book Design");
    struct Case {
        const char* myName;
        uint16_t myKeys;
        std::vector<std::string> myTexts;
    };
    const Case kCases[] = {
        {"none", 0, {"Compile Browser Book Design", "Browse Archives Folder", "Test Discussion Interface/Start"}},
        {"Ctrl and Shift: Ctrl", MK_CONTROL | MK_SHIFT, {"Upload Articles", "Test zBrowser::GetPageCount()", "Not used"}},
        {"Shift", MK_SHIFT, {"Verify Parent List", "Test zNavigator::GetParent()", "Force Replication"}},
        {"Alt and Ctrl: Alt", kAlt | MK_CONTROL, {"Not used", "Not used", "Not used"}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myName);
        EXPECT_EQ(TextsOnOpening(c.myKeys), c.myTexts);
    }
    ASSERT_TRUE(Choose(8220, kAlt));
    EXPECT_EQ(zzKestrinPane::GetLine(), "Browser: Not used: nothing to do");
    // No browser is active: the navigator tools ask nothing and make no cursor.
    AnswerBoxes();
    ASSERT_TRUE(Choose(8220, MK_SHIFT));
    ASSERT_TRUE(Choose(8221, 0));
    EXPECT_EQ(myBoxes, std::vector<std::string>{});
    EXPECT_EQ(TextsOnOpening(0)[2], "Test Discussion Interface/Start");
    EXPECT_FALSE(IsCheckedOnOpening(8219));
}

TEST_F(BrowserMenuTest, TheArchivesOpenAndTheTestsCursorHearsEveryMoveOfTheSelection)
{
    StartWithTestMenu();
    StoreBuiltInDesign(kArchiveDesign);
    const zOID theFirst = zArticle::CreateNew(true, zArticle::kClassID, 4103);
    const zOID theSecond = zArticle::CreateNew(true, zArticle::kClassID, 4103);
    {
        zItemLocker theArchives(kArchiveFolderzOID);
        ASSERT_NE(theArchives.GetPtrAs<zFolder>(), nullptr);
        for (const zOID& theID : {theFirst, theSecond})
            theArchives.GetPtrAs<zFolder>()->AddChild(theID, kEndPositionzOID, 1);
    }
    ASSERT_TRUE(Choose(8220));
    ASSERT_TRUE(myDriver->RunUntil([] { return zzBrowserTest::GetActiveNavigator() != nullptr; }));
    zBrowserNavigator* theNavigator = zzBrowserTest::GetActiveNavigator();
    ASSERT_TRUE(myDriver->RunUntil([&] { return theNavigator->GetRowCount() == 2; }));
    // The keys held for a choice stay down for the next: the tools without keys come first.
    // The cursor: made, then every move of the selection is reported to it.
    ASSERT_TRUE(Choose(8221));
    EXPECT_EQ(zzKestrinPane::GetLine(), "Browser: the cursor is made");
    EXPECT_EQ(TextsOnOpening(0)[2], "Test Discussion Interface/End");
    // The report's window is active now: the Archives are made active again.
    zInspectorDirector::FindForItem(kArchiveFolderzOID)->GetFrame()->Activate();
    zBrowserGrid* theGrid = zzBrowserTest::GetActiveGrid();
    ASSERT_NE(theGrid, nullptr);
    AnswerBoxes();
    const cRect theRow = theGrid->GetCellRect(0, 1);
    cUiDriver::Click(*theGrid, cPoint(theRow.GetLeft() + 20, theRow.GetTop() + theRow.GetHeight() / 2));
    EXPECT_TRUE(myDriver->RunUntilIdle());
    ASSERT_FALSE(myBoxes.empty());
    for (const std::string& theMove : myBoxes)
        EXPECT_EQ(theMove, "Test Discussion Viewer Interface");
    const std::vector<zOID> theRows = ChildrenOf(kArchiveFolderzOID);
    ASSERT_EQ(theRows.size(), 2u);
    EXPECT_EQ(theNavigator->GetSelectedzOID(), theRows[1]);
    // The second choice ends the cursor: later moves reach it no more.
    ASSERT_TRUE(Choose(8221));
    EXPECT_EQ(zzKestrinPane::GetLine(), "Browser: the cursor is gone");
    EXPECT_EQ(TextsOnOpening(0)[2], "Test Discussion Interface/Start");
    myBoxes.clear();
    zInspectorDirector::FindForItem(kArchiveFolderzOID)->GetFrame()->Activate();
    cUiDriver::Click(*theGrid, cPoint(theRow.GetLeft() + 20, theGrid->GetCellRect(0, 0).GetTop() + 3));
    EXPECT_TRUE(myDriver->RunUntilIdle());
    EXPECT_EQ(myBoxes, std::vector<std::string>{});
    EXPECT_EQ(theNavigator->GetSelectedzOID(), theRows[0]);
    // The parent list of two top rows is sound; offline the selected article cannot be asked for.
    zInspectorDirector::FindForItem(kArchiveFolderzOID)->GetFrame()->Activate();
    ASSERT_TRUE(Choose(8219, MK_SHIFT));
    EXPECT_EQ(zzKestrinPane::GetLine(), "Browser: Verify Parent List: sound");
    zInspectorDirector::FindForItem(kArchiveFolderzOID)->GetFrame()->Activate();
    ASSERT_TRUE(Choose(8221, MK_SHIFT));
    EXPECT_TRUE(zzKestrinPane::GetLine().starts_with("Browser: Force Replication: nothing asked")) << zzKestrinPane::GetLine();
}

TEST_F(BrowserMenuTest, UploadArticlesFilesNumberedArticlesIntoTheClipboardsFolder)
{
    StartWithTestMenu("[VORDELL]\nARTICLESTOUPLOAD=2\n");
    const size_t theBefore = ChildrenOf(kCustomFolderzOID).size();
    // Without a folder on the clipboard nothing is made.
    cClipboard::Get().SetText("text");
    ASSERT_TRUE(Choose(8219, MK_CONTROL));
    EXPECT_EQ(zzKestrinPane::GetLine(), "Browser: Upload Articles: no folder on the clipboard");
    auto theLinks = std::make_unique<zOrderedCollection>();
    theLinks->Add(new zLinkElement(kCustomFolderzOID));
    cClipboard::Get().SetScrap(std::move(theLinks));
    ASSERT_TRUE(Choose(8219, MK_CONTROL));
    EXPECT_EQ(zzKestrinPane::GetLine(), "Browser: Upload Articles: 2 made");
    Restart();
    std::vector<std::string> theTitles;
    const std::vector<zOID> theCustom = ChildrenOf(kCustomFolderzOID);
    ASSERT_EQ(theCustom.size(), theBefore + 2);
    for (size_t i = theBefore; i < theCustom.size(); ++i)
        theTitles.push_back(TitleOf(theCustom[i]));
    EXPECT_EQ(theTitles, (std::vector<std::string>{"Article Number 2", "Article Number 3"}));
}

}   // namespace
