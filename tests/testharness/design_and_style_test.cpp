// The design-tool, style-folder and surcharge entries chosen from the Test menu: the design
// tools are not there, so their samples stay greyed and the compile entry says so; the style
// handlers exist only once the Test menu was shown; the surcharge entries change and commit the
// document of the active item window.

#include "documents/article.h"
#include "documents/document.h"
#include "itemviewers/library_viewer.h"
#include "text/plain_text_viewer.h"
#include "text/text_panorama.h"
#include "messaging/library_msg.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "shell/command_dict.h"
#include "testharness/kestrin_pane.h"
#include "tests/testharness/test_menu_fixture.h"
#include "viewers/inspector_director.h"

namespace {

constexpr uint16_t kOpenStyleFolders = 8865, kAddToNamedStyles = 8866;

TEST_F(TestMenuTest, WithoutTheDesignToolsTheSamplesAreGreyedAndTheCompileEntryOnlyTakesItsCheckMark)
{
    StartWithTestMenu();
    EXPECT_FALSE(Choose(8256));
    EXPECT_FALSE(Choose(8257));
    EXPECT_TRUE(Choose(8255));
    EXPECT_EQ(CountNotices(kNotAvailableYet), 0u);
    EXPECT_TRUE(IsCheckedOnOpening(8255));
    for (const cUiDriver::Seen& theSeen : myDriver->GetSeen())
        EXPECT_NE(theSeen.myTitle.Std(), "Compile Which Book Design?") << "no file dialog without the design tools";
}

TEST_F(TestMenuTest, WithTheDesignToolsTheEntriesRunTheControlTool)
{
    StartWithTestMenu("[EDITORIAL]\nEDITOR=1\nZTOOLS=1\n");
    EXPECT_TRUE(Choose(8256));
    EXPECT_TRUE(Choose(8257));
    std::vector<std::string> theTitles;
    {
        zItemLocker theLocker(kDocTestFolderzOID);
        auto* theFolder = theLocker.GetPtrAs<zFolder>();
        ASSERT_NE(theFolder, nullptr);
        for (const zOID& theChild : theFolder->GetChildIDs()) {
            zItemLocker theItem(theChild);
            theTitles.push_back(theItem.GetPtrAs<zItem>()->GetTitle().Std());
        }
    }
    EXPECT_EQ(theTitles, (std::vector<std::string>{"Highlights Sample", "Article Sample"}));
    // The compile asks for its source; cancelled, it compiles nothing.
    std::string theTitle;
    myDriver->AnswerNextDialog([&](cDialogBox& theDialog) {
        theTitle = theDialog.GetTitle().Std();
        cUiDriver::PressButton(theDialog, 2);
    });
    EXPECT_TRUE(Choose(8255));
    EXPECT_EQ(theTitle, "Compile Which Book Design?");
}

TEST_F(TestMenuTest, TheStyleFolderHandlersComeWithTheFirstShowingOfTheTestMenu)
{
    StartWithTestMenu();
    EXPECT_EQ(zCommandDict::FindFirstValue(kOpenStyleFolders), nullptr);
    // A fresh store holds neither style folder: the open finds none, and with no item window
    // there is nothing to add.
    EXPECT_TRUE(Choose(kOpenStyleFolders));
    EXPECT_NE(zCommandDict::FindFirstValue(kOpenStyleFolders), nullptr);
    EXPECT_NE(zCommandDict::FindFirstValue(kAddToNamedStyles), nullptr);
    EXPECT_EQ(zzKestrinPane::GetLine(), "Style folders: 0 opened");
    EXPECT_FALSE(Choose(kAddToNamedStyles));
    // The prototype entries are enabled and have nothing behind them.
    EXPECT_TRUE(Choose(8867));
    EXPECT_EQ(CountNotices(kNotAvailableYet), 0u);
}

TEST_F(ShellTest, WithoutTheTestMenuTheStyleFolderHandlersAreNeverRegistered)
{
    Start();
    cUiDriver::OpenMenuBarPopup(*myApp->GetMDIFrame(), *MenuBar().FindSubMenu("File"));
    cUiDriver::CloseMenus();
    EXPECT_TRUE(myDriver->RunUntilIdle());
    EXPECT_EQ(zCommandDict::FindFirstValue(kOpenStyleFolders), nullptr);
    EXPECT_EQ(zCommandDict::FindFirstValue(kAddToNamedStyles), nullptr);
}

class SurchargeMenuTest : public TestMenuTest {
protected:
    // An article of this store, open in an item window of its own and active.
    zOID OpenArticle()
    {
        StoreBuiltInDesign(kGenericItemDesign);
        const zOID theID = zArticle::CreateNew(true, 31, 4101);
        {
            zItemLocker theLocker(theID);
            EXPECT_NE(theLocker.GetPtrAs<zArticle>(), nullptr);
            // The design's galley has no viewer yet: the registry says so once.
            myDriver->AnswerNextMessageBox(1);
            theLocker.GetPtrAs<zItem>()->Open(-1, -1, kGenericItemDesign, 1);
        }
        EXPECT_TRUE(myDriver->RunUntil([&] { return zInspectorDirector::FindForItem(theID) != nullptr; }));
        EXPECT_TRUE(myDriver->RunUntilIdle());
        return theID;
    }
    static int16_t SurchargeOf(const zOID& theID)
    {
        zItemLocker theLocker(theID);
        auto* theDocument = theLocker.GetPtrAs<zDocument>();
        return theDocument ? theDocument->GetDocSurcharge() : 0;
    }
    static bool IsChanged(const zOID& theID)
    {
        zItemLocker theLocker(theID);
        return theLocker.GetPtr() && (theLocker.GetPtr()->GetState() & zStorable::kChanged) != 0;
    }
    static constexpr int32_t kGenericItemDesign = 5;
};

TEST_F(SurchargeMenuTest, ViewThenEditLeaveTheActiveDocumentAt1300AndCommitted)
{
    StartWithTestMenu();
    const zOID theArticle = OpenArticle();
    ASSERT_TRUE(Choose(8207));
    EXPECT_EQ(SurchargeOf(theArticle), -1);
    EXPECT_FALSE(IsChanged(theArticle));
    EXPECT_EQ(zzKestrinPane::GetLine().rfind("Surcharge: View: surcharge -1, commit ", 0), 0u) << zzKestrinPane::GetLine();
    // The report window is active now; the article's window is made active again.
    zInspectorDirector::FindForItem(theArticle)->GetFrame()->Activate();
    ASSERT_TRUE(Choose(8208));
    EXPECT_EQ(SurchargeOf(theArticle), 1300);
    EXPECT_FALSE(IsChanged(theArticle));
    EXPECT_NE(ReadLog().find("Surcharge: Edit: surcharge 1300, commit "), std::string::npos);
    EXPECT_TRUE(IsCheckedOnOpening(8207));
}

TEST_F(SurchargeMenuTest, ReviewSetsTheLibraryMessagesPriceAndSendsItFromItsWindow)
{
    StartWithTestMenu();
    // The library design comes with the service; a fresh store has it only when it is stored.
    StoreBuiltInDesign(zLibraryMsg::kLibraryDesign);
    const zOID theMessage = zLibraryMsg::Create(zLibraryMsg::kContributionCatalog, kTopzOID, true);
    {
        zItemLocker theFolder(kMailDraftsFolderzOID);
        ASSERT_TRUE(theFolder.GetPtrAs<zFolder>()->AddChild(theMessage, kEndPositionzOID, 1));
        zItemLocker theLocker(theMessage);
        auto* theLibrary = theLocker.GetPtrAs<zLibraryMsg>();
        ASSERT_NE(theLibrary, nullptr);
        theLibrary->SetTitle("Harness Tool");
        theLibrary->Inspect(-1, -1, 0, 0);
    }
    zVWLibrary* theViewer = nullptr;
    ASSERT_TRUE(myDriver->RunUntil([&] {
        zInspectorDirector* theDirector = zInspectorDirector::FindForItem(theMessage);
        theViewer = theDirector ? dynamic_cast<zVWLibrary*>(theDirector->GetViewer(0)) : nullptr;
        return theViewer && theViewer->IsState(zVWView::VW_LAID_OUT_STATE);
    }));
    EXPECT_TRUE(myDriver->RunUntilIdle());
    // The description is typed into the form, as the contributor does.
    zVWPlainText* theBody = nullptr;
    theViewer->ForEachViewer([&](zVWView& theInner) {
        theBody = theBody ? theBody : dynamic_cast<zVWPlainText*>(&theInner);
        return 0;
    });
    ASSERT_NE(theBody, nullptr);
    cUiDriver::Click(*theBody->GetTextPanorama());
    cUiDriver::TypeText(*theBody->GetTextPanorama(), "A tool for the harness.");
    ASSERT_TRUE(Choose(8209));
    EXPECT_EQ(zzKestrinPane::GetLine(), "Surcharge: Review: download price 1300, sent to the viewer");
    // Send went on: the window closed and the message left Drafts for Outgoing Mail.
    EXPECT_TRUE(myDriver->RunUntil([&] { return zInspectorDirector::FindForItem(theMessage) == nullptr; }));
    Restart();
    zItemLocker theLocker(theMessage);
    auto* theLibrary = theLocker.GetPtrAs<zLibraryMsg>();
    ASSERT_NE(theLibrary, nullptr);
    EXPECT_EQ(theLibrary->GetDownloadPrice(), 1300) << "the price was stored, not only sent";
    zItemLocker theOutgoing(kMailOutgoingFolderzOID);
    EXPECT_TRUE(theOutgoing.GetPtrAs<zFolder>()->HasChild(theMessage));
}

TEST_F(SurchargeMenuTest, ReviewAndAWindowWithoutADocumentChangeNothing)
{
    StartWithTestMenu();
    ASSERT_TRUE(Choose(8208));
    EXPECT_EQ(zzKestrinPane::GetLine(), "Surcharge: the active window shows no document");
    const zOID theArticle = OpenArticle();
    ASSERT_TRUE(Choose(8209));
    EXPECT_EQ(SurchargeOf(theArticle), 0);
    EXPECT_EQ(zzKestrinPane::GetLine(), "Surcharge: Review: the document is no library message");
}

}   // namespace
