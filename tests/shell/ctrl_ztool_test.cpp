// The developer control tool as the design developer uses it: the Design menu's commands, the
// file dialog of the compile, and what lands in the store.

#include "bookdesign/bd_item.h"
#include "bookdesign/edit_init.h"
#include "items/folder.h"
#include "items/item_locker.h"
#include "messaging/library_msg.h"
#include "messaging/mail_msg.h"
#include "platform/ui/clipboard_opener.h"
#include "platform/ui/file_dialog.h"
#include "tests/shell/shell_fixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// These numbers are written out here and must agree with the items of the Design menu; after a
// renumbering the commands would no longer be found.
constexpr uint16_t kCompileBookDesign = 8925, kCompileFromClipboard = 8923, kMakeSampleDocuments = 8913,
                   kOpenBookDesignFolder = 8924, kCompileHighlights = 8915;
constexpr int kOk = 1;

class ControlToolTest : public ShellTest {
protected:
    void TearDown() override
    {
        // The application is taken down first and the flag cleared after it. The flag is set
        // through a static call and outlives the fixture, so an editor's test would otherwise
        // leave it to the next one.
        ShellTest::TearDown();
        zEditInit::SetEditorialModeFlag(0);
    }

    // Dereferences the menu that was found, so it may be called only after a Start() whose profile
    // brings up the Design menu, as ZTOOLS=1 does in these tests.
    cMenu& Design() { return *MenuBar().FindSubMenu("Design"); }
    // Returns the list by value, so it stays good after the locker has let the folder go. A folder
    // that cannot be had looks the same as an empty one.
    std::vector<zOID> ChildrenOf(const zOID& theFolder)
    {
        zItemLocker theLocker(theFolder);
        auto* theList = theLocker.GetPtrAs<zFolder>();
        return theList ? theList->GetChildIDs() : std::vector<zOID>();
    }
    // Copies the title into a string while the item is still locked; an item that cannot be had
    // gives an empty string.
    std::string TitleOf(const zOID& theID)
    {
        zItemLocker theLocker(theID);
        auto* theItem = theLocker.GetPtrAs<zItem>();
        return theItem ? std::string(theItem->GetTitle().View()) : std::string();
    }
    // Answers the next file dialog with thePath, checking its title.
    void AnswerFileDialog(const std::string& theTitle, const std::filesystem::path& thePath)
    {
        // The answer runs later, when the dialog opens, so the title and path are captured by
        // value and not by reference.
        myDriver->AnswerNextDialog([theTitle, thePath](cDialogBox& theDialog) {
            // The cast is not checked: the next dialog to open has to be the file dialog, so the
            // answer is queued just before the command that opens it.
            auto& theFiles = static_cast<cFileDialog&>(theDialog);
            EXPECT_EQ(std::string(theFiles.GetTitle().View()), theTitle);
            // The folder is changed first because only the bare file name is typed into the field,
            // and OK then looks for it in the folder shown.
            theFiles.ChangeDirectory(thePath.parent_path());
            theFiles.SetControlText(cFileDialog::kFileNameId, thePath.filename().string());
            theFiles.ControlEvent(cFileDialog::kOkId, cFileDialog::Clicked);
        });
    }
    // Answers have to be queued before this call. It waits until they are all used up, then runs
    // until idle, so the work after the last box is done when the test looks at the store.
    void Choose(cMenu& theMenu, uint16_t theCommand)
    {
        EXPECT_TRUE(ChooseFromMenuBar(theMenu, theCommand));
        EXPECT_TRUE(myDriver->RunUntil([&] { return myDriver->GetPendingAnswerCount() == 0; }));
        myDriver->RunUntilIdle();
    }
    // Matches the start of the title, so "Book Design" also finds "Book Design Error!".
    bool HasSeenBox(std::string_view theTitle) const
    {
        for (const cUiDriver::Seen& theSeen : myDriver->GetSeen())
            if (theSeen.myTitle.View().rfind(theTitle, 0) == 0)
                return true;
        return false;
    }
};

}   // namespace

TEST_F(ControlToolTest, ACompiledSourceChosenInTheFileDialogBecomesANewDesignInTheBookDesignFolder)
{
    Start("[EDITORIAL]\nEDITOR=1\nZTOOLS=1\n");
    const std::filesystem::path theSource = myHome.GetPath() / "mine.bdl";
    myHome.WriteFile("mine.bdl", "layout 1 { VWITEM { TITLE = \"Mine\" } }\n");
    // The folder may already hold designs, so the test compares with the count before and takes
    // the last child as the new one.
    const size_t theBefore = ChildrenOf(kBookDesignsFolderzOID).size();
    AnswerFileDialog("Compile Which Book Design?", theSource);
    Choose(Design(), kCompileBookDesign);
    const std::vector<zOID> theDesigns = ChildrenOf(kBookDesignsFolderzOID);
    ASSERT_EQ(theDesigns.size(), theBefore + 1);
    zItemLocker theLocker(theDesigns.back());
    auto* theDesign = theLocker.GetPtrAs<zBDItem>();
    ASSERT_NE(theDesign, nullptr);
    // The title comes from the file's name, mine.bdl to mine.bditem, and not from the TITLE inside
    // the layout.
    EXPECT_EQ(std::string(theDesign->GetTitle().View()), "mine.bditem");
    EXPECT_FALSE(HasSeenBox("Book Design"));
}

TEST_F(ControlToolTest, ASourceWithErrorsShowsThemWithTheirLinesAndMakesNoDesign)
{
    Start("[EDITORIAL]\nEDITOR=1\nZTOOLS=1\n");
    myHome.WriteFile("bad.bdl", "layout 1 {\n VWITEM {\n  TITLE = 5\n  FOO = 1\n } }\n");
    const size_t theBefore = ChildrenOf(kBookDesignsFolderzOID).size();
    AnswerFileDialog("Compile Which Book Design?", myHome.GetPath() / "bad.bdl");
    // The errors, in one box, once.
    myDriver->AnswerNextMessageBox(kOk);
    Choose(Design(), kCompileBookDesign);
    EXPECT_EQ(ChildrenOf(kBookDesignsFolderzOID).size(), theBefore);
    // Gathers every box of that title, since exactly one must report both errors; a box for each
    // would make two.
    std::vector<std::string> theBoxes;
    for (const cUiDriver::Seen& theSeen : myDriver->GetSeen())
        if (theSeen.myTitle.Std().rfind("Book Design", 0) == 0)
            theBoxes.push_back(theSeen.myText.Std());
    ASSERT_EQ(theBoxes.size(), 1u);
    const std::string& theText = theBoxes.front();
    EXPECT_NE(theText.find("bad.bdl"), std::string::npos) << theText;
    EXPECT_NE(theText.find("Line 3"), std::string::npos) << "the wrong value: " << theText;
    EXPECT_NE(theText.find("Line 4"), std::string::npos) << "the unknown key: " << theText;
}

TEST_F(ControlToolTest, ABuiltInSourceThatIsNotThereIsAskedForByName)
{
    const std::filesystem::path theSources = myHome.GetPath() / "sources";
    std::filesystem::create_directories(theSources);
    myHome.WriteFile("sources/other.bdl", "layout 1 { VWITEM { TITLE = \"H\" } }\n");
    // This folder is never created, so the built-in source cannot be found there and the tool has
    // to ask for it.
    Start("[EDITORIAL]\nEDITOR=1\nZTOOLS=1\nbookDesignPath=" + (myHome.GetPath() / "nowhere").string() + "\n");
    // The file picked has another name than the one asked for, and it is taken all the same.
    AnswerFileDialog("Where is highlt.bdl?", theSources / "other.bdl");
    Choose(Design(), kCompileHighlights);
    zItemLocker theLocker(zBookDesignID(int32_t(9)).GetzOID());
    EXPECT_NE(theLocker.GetPtrAs<zBDItem>(), nullptr) << "design 9 is compiled from the source picked";
}

TEST_F(ControlToolTest, WithoutTheEditorTheCompileCommandsAreDisabled)
{
    Start("[EDITORIAL]\nZTOOLS=1\n");
    // The popup is opened as a user would open it, so that the items' states are those shown for
    // this profile, which has ZTOOLS but no EDITOR.
    cUiDriver::OpenMenuBarPopup(*myApp->GetMDIFrame(), Design());
    EXPECT_FALSE(Design().IsItemEnabled(kCompileBookDesign));
    EXPECT_FALSE(Design().IsItemEnabled(kCompileFromClipboard));
    EXPECT_TRUE(Design().IsItemEnabled(kMakeSampleDocuments));
    EXPECT_TRUE(Design().IsItemEnabled(kOpenBookDesignFolder));
    cUiDriver::CloseMenus();
}

TEST_F(ControlToolTest, AnEmptyClipboardIsToldWithTheClipboardHint)
{
    Start("[EDITORIAL]\nEDITOR=1\nZTOOLS=1\n");
    {
        // The block ends the opener's life before the command is chosen, so the clipboard is no
        // longer held when the tool reads it.
        cClipboardOpener theClipboard;
        theClipboard.GetClipboard().Empty();
    }
    myDriver->AnswerNextMessageBox(kOk);
    Choose(Design(), kCompileFromClipboard);
    const cUiDriver::Seen* theBox = nullptr;
    for (const cUiDriver::Seen& theSeen : myDriver->GetSeen())
        if (theSeen.myTitle.Std() == "Book Design Error!")
            theBox = &theSeen;
    ASSERT_NE(theBox, nullptr);
    const std::string theText = theBox->myText.Std();
    // Position 0 means that the text begins with this prefix, while the hint may stand anywhere
    // after it.
    EXPECT_EQ(theText.rfind("## Exception Thrown: ", 0), 0u) << theText;
    EXPECT_NE(theText.find("Did you copy a book design zOID to the clipboard?"), std::string::npos) << theText;
}

TEST_F(ControlToolTest, SampleDocumentsTwiceMakeTwoSetsAndTheFolderOnce)
{
    myHome.WriteFile("texts/test2.txt", "Mail text.");
    myHome.WriteFile("texts/test6.txt", "Sample text.");
    // The texts are written before the start, into the folder that TestTextPath names.
    Start("[EDITORIAL]\nZTOOLS=1\nTestTextPath=" + (myHome.GetPath() / "texts").string() + "\n");
    Choose(Design(), kMakeSampleDocuments);
    Choose(Design(), kMakeSampleDocuments);
    const std::vector<zOID> theDocuments = ChildrenOf(kDocTestFolderzOID);
    std::vector<std::string> theTitles;
    for (const zOID& theID : theDocuments)
        theTitles.push_back(TitleOf(theID));
    const std::vector<std::string> theSet = {"Mail Message", "Highlights Document", "library Document", "Flow Document",
                                             "Article (Gazetta)"};
    // The five titles are put down twice, so ten are expected: the whole first set, then the whole
    // second. A set that was replaced or mixed with the other would fail.
    std::vector<std::string> theExpected = theSet;
    theExpected.insert(theExpected.end(), theSet.begin(), theSet.end());
    // Stops the test on a difference, because the indexes 0 and 2 used below rely on this order.
    ASSERT_EQ(theTitles, theExpected);
    {
        zItemLocker theLocker(theDocuments[0]);
        auto* theMail = theLocker.GetPtrAs<zMailMsg>();
        ASSERT_NE(theMail, nullptr);
        EXPECT_EQ(theMail->GetFromAddress().GetAddress().Std(), "Sample Sender");
        EXPECT_EQ(theMail->GetShortToDisplay().Std(), "To: Sample Recipient");
        EXPECT_FALSE(theMail->HasFlag(zItem::kRead));
    }
    {
        zItemLocker theLocker(theDocuments[2]);
        auto* theLibrary = theLocker.GetPtrAs<zLibraryMsg>();
        ASSERT_NE(theLibrary, nullptr);
        EXPECT_EQ(theLibrary->GetDesignID(), 20);
    }
    const std::vector<zOID> theHome = ChildrenOf(kTopzOID);
    // The second run has to reuse the folder of the first: two sets of documents, but one entry
    // among the children of the top folder.
    EXPECT_EQ(std::count(theHome.begin(), theHome.end(), kDocTestFolderzOID), 1);
    // The size is tested first so that back() is never called on an empty list.
    EXPECT_FALSE(myRecorder->GetRecords().size() > 0 && myRecorder->GetRecords().back().myNumber == 13206);
}
