// The design-tool, style-folder and surcharge entries chosen from the Test menu: the design
// tools are not there, so their samples stay greyed and the compile entry says so; the style
// handlers exist only once the Test menu was shown; the surcharge entries change and commit the
// document of the active item window.

#include "documents/article.h"
#include "documents/document.h"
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
