/*
 * Runs the file dialog over a small real directory tree and checks browsing, patterns, multiple
 * choice, the directory and save modes, and a program's hook. A test sets mode, start directory
 * and any filters or hook first, then queues a lambda that plays the user, and only then calls
 * RunModal. The end code is 2 for a choice and 3 for a cancel, and the chosen paths are read from
 * the dialog after the run. Expected rows depend on the exact names the fixture creates.
 */
#include "platform/ui/file_dialog.h"

#include "platform/ui/draw_text.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/list_box.h"
#include "platform/ui/push_button.h"
#include "tests/fixtures/ui/test_resources.h"
#include "tests/fixtures/ui/ui_test.h"

#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class FileDialogTest : public cUiTest {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's tree.
        myRoot = fs::path(::testing::TempDir()) / ("ui-files-" + std::to_string(getpid()));
        // The directories come first, because opening an ofstream for sub/c.txt does not create
        // its parent. "another" stays empty.
        fs::create_directories(myRoot / "sub");
        fs::create_directories(myRoot / "another");
        // The upper-case extension of Notes.TXT serves two checks: the sort order of the list and
        // matching without regard to case.
        for (const char* theName : {"a.txt", "b.bdl", "sub/c.txt", "Notes.TXT"})
            std::ofstream(myRoot / theName) << "x";
        cUiTest::SetUp();
    }
    void TearDown() override
    {
        // Shuts the user interface down before the files it may show are deleted.
        cUiTest::TearDown();
        fs::remove_all(myRoot);
    }
    // Copies the texts of a list box in row order, and gives an empty vector for an empty list.
    // The id must belong to a list box of the dialog, as the pointer is used unchecked.
    static std::vector<std::string> Rows(cFileDialog& theDialog, uint16_t theId)
    {
        std::vector<std::string> theRows;
        cListBox* theList = theDialog.GetListBox(theId);
        for (int32_t i = 0; i < theList->GetCount(); ++i)
            theRows.push_back(theList->GetTextAt(i).Std());
        return theRows;
    }
    fs::path myRoot;
};

TEST_F(FileDialogTest, DirectoryListShowsThePathThenItsSubdirectoriesAndADoubleClickOpensOne)
{
    cFileDialog theDialog(nullptr, cFileDialog::Mode::Open);
    theDialog.SetInitialDirectory(myRoot);
    Driver().AnswerNextDialog([&](cDialogBox& d) {
        auto& theFiles = static_cast<cFileDialog&>(d);
        std::vector<std::string> theDirectories = Rows(theFiles, cFileDialog::kDirectoryListId);
        // Counts the path's components, the root included: /tmp/t has three. The list would then
        // hold "/", "tmp" and "t" in rows 0 to 2, "another" in row 3 and "sub" in row 4, which is
        // depth + 2 rows.
        size_t theDepth = std::distance(theFiles.GetDirectory().begin(), theFiles.GetDirectory().end());
        ASSERT_EQ(theDirectories.size(), theDepth + 2);
        EXPECT_EQ(theDirectories.front(), "/");
        EXPECT_EQ(theDirectories[theDepth - 1], myRoot.filename().string());
        EXPECT_EQ(theDirectories[theDepth], "another");
        // Capitals sort before small letters, so Notes.TXT leads. Subdirectories do not appear
        // among the files.
        EXPECT_EQ(Rows(theFiles, cFileDialog::kFileListId), (std::vector<std::string>{"Notes.TXT", "a.txt", "b.bdl"}));
        // Row depth + 1 is "sub", the second subdirectory after "another"; the last argument makes
        // it a double click. The directory, the file list and the path shown must all follow.
        cUiDriver::ClickRow(*theFiles.GetListBox(cFileDialog::kDirectoryListId), static_cast<int32_t>(theDepth + 1), true);
        EXPECT_EQ(theFiles.GetDirectory(), myRoot / "sub");
        EXPECT_EQ(Rows(theFiles, cFileDialog::kFileListId), std::vector<std::string>{"c.txt"});
        cDynString theShown;
        theFiles.GetControlText(cFileDialog::kCurrentDirectoryId, theShown);
        EXPECT_EQ(theShown, (myRoot / "sub").string());
        cUiDriver::ClickRow(*theFiles.GetListBox(cFileDialog::kFileListId), 0, true);   // choose by a double click
    });
    EXPECT_EQ(theDialog.RunModal(), 2);
    EXPECT_EQ(theDialog.GetPath(), myRoot / "sub" / "c.txt");
}

TEST_F(FileDialogTest, OkWithAPatternAppliesItAndWithADirectoryNameOpensIt)
{
    cFileDialog theDialog(nullptr, cFileDialog::Mode::Open);
    theDialog.SetInitialDirectory(myRoot);
    // The first filter applies from the start, so only b.bdl is listed until a pattern is typed.
    theDialog.SetFilters({{"Book designs", "*.bdl"}, {"Text", "*.txt"}});
    Driver().AnswerNextDialog([&](cDialogBox& d) {
        auto& theFiles = static_cast<cFileDialog&>(d);
        EXPECT_EQ(Rows(theFiles, cFileDialog::kFileListId), std::vector<std::string>{"b.bdl"});
        // OK reads the name box in different ways: a pattern refilters the list and a directory
        // name opens that directory. Neither ends the dialog, so it takes the Cancel press to
        // finish the run.
        theFiles.SetControlText(cFileDialog::kFileNameId, "*.txt");
        cUiDriver::PressButton(theFiles, cFileDialog::kOkId);
        EXPECT_FALSE(theFiles.IsEnded());
        EXPECT_EQ(Rows(theFiles, cFileDialog::kFileListId), (std::vector<std::string>{"Notes.TXT", "a.txt"}))
            << "patterns match without regard to case";
        theFiles.SetControlText(cFileDialog::kFileNameId, "another");
        cUiDriver::PressButton(theFiles, cFileDialog::kOkId);
        EXPECT_FALSE(theFiles.IsEnded());
        EXPECT_EQ(theFiles.GetDirectory(), myRoot / "another");
        cUiDriver::PressButton(theFiles, cFileDialog::kCancelId);
    });
    EXPECT_EQ(theDialog.RunModal(), 3);
    // A cancelled dialog reports no paths, even though it had moved to another directory
    // meanwhile.
    EXPECT_TRUE(theDialog.GetPaths().empty());
}

// A hook of the attach and detach kind: a typed name never ends the dialog; only the program's
// own OK button (9009) lets it end, with the hidden name "x".
class cRefusingHook : public cFileDialog::cHook {
public:
    // Starts refusing as soon as the dialog is set up and hides its own OK button. The hidden
    // button's command can still be sent, and both the test and OnCommand do so.
    void OnInitDialog(cFileDialog& theDialog) override
    {
        myIsRefusing = true;
        theDialog.ShowControl(cFileDialog::kOkId, 0);
    }
    // Logs each event as "control:notification". Returning 0 leaves the event to the dialog, while
    // 1 claims it, which happens for 9009 alone.
    int OnCommand(cFileDialog& theDialog, uint16_t theControl, uint16_t theNotification) override
    {
        myEvents.push_back(std::to_string(theControl) + ":" + std::to_string(theNotification));
        if (theControl != 9009)
            return 0;
        // The name must be set and the refusal lifted before the OK command is sent, because that
        // command makes the dialog ask OnFileNameOK. In the other order, "x" would be refused like
        // any typed name.
        theDialog.SetControlText(cFileDialog::kFileNameId, "x");
        myIsRefusing = false;
        theDialog.SendCommand(cFileDialog::kOkId);
        return 1;
    }
    // A nonzero answer refuses the name and keeps the dialog open. Refused questions are counted
    // too.
    int OnFileNameOK(cFileDialog&) override
    {
        ++myQuestions;
        return myIsRefusing ? 1 : 0;
    }
    void OnEnd(cFileDialog&, bool theIsChosen) override { myEnded = theIsChosen ? "chosen" : "cancelled"; }
    bool myIsRefusing = false;
    int myQuestions = 0;
    std::string myEnded;
    std::vector<std::string> myEvents;
};

TEST_F(FileDialogTest, HookRefusesTheNameUntilItsOwnOkAndSeesTheControlsCommands)
{
    cTestWindow theAttach;
    theAttach.myCaption = "Attach Files";
    theAttach.myWidth = 300;
    theAttach.myHeight = 180;
    // The program's own template adds 9009 and 9010 to the controls of a file dialog. Two buttons
    // read "OK": the one with id 1, and 9009, which the hook answers.
    theAttach.myControls = {
        {"cEditControl", 1152, 6, 6, 90, 12},   {"cListBox", 1120, 6, 20, 90, 80},
        {"cDrawText", 1088, 100, 6, 90, 10},    {"cListBox", 1121, 100, 20, 90, 80},
        {"cPushButton", 1, 200, 6, 50, 14, "OK"}, {"cPushButton", 2, 200, 24, 50, 14, "Cancel"},
        {"cPushButton", 9009, 200, 42, 50, 14, "OK"}, {"cListBox", 9010, 200, 60, 90, 80},
    };
    cTestResources theResources;
    theResources.Window(7001, theAttach).Install();
    cFileDialog theDialog(nullptr, cFileDialog::Mode::OpenMultiple, 7001);
    cRefusingHook theHook;
    // The dialog is given the hook's address, so the hook has to live through the run. It is set
    // before RunModal so that OnInitDialog can reach it.
    theDialog.SetHook(&theHook);
    theDialog.SetInitialDirectory(myRoot);
    Driver().AnswerNextDialog([&](cDialogBox& d) {
        auto& theFiles = static_cast<cFileDialog&>(d);
        EXPECT_FALSE(theFiles.GetPushButton(cFileDialog::kOkId)->IsVisible());
        theFiles.SetControlText(cFileDialog::kFileNameId, "a.txt");
        theFiles.SendCommand(cFileDialog::kOkId);   // Enter in the name box
        EXPECT_FALSE(theFiles.IsEnded()) << "the hook refused the typed name";
        // Selects a row only to produce a SelectionChanged event for the hook's log, which is
        // looked up at the end.
        cUiDriver::ClickRow(*theFiles.GetListBox(1120), 1);
        cUiDriver::PressButton(theFiles, 9009);
    });
    EXPECT_EQ(theDialog.RunModal(), 2);
    // The tree has no file "x"; the name is simply joined to the current directory.
    EXPECT_EQ(theDialog.GetPath(), myRoot / "x");
    // One question for the typed "a.txt", which was refused, and one for "x", which was accepted.
    EXPECT_EQ(theHook.myQuestions, 2);
    EXPECT_EQ(theHook.myEnded, "chosen");
    EXPECT_NE(std::find(theHook.myEvents.begin(), theHook.myEvents.end(), "1120:" + std::to_string(cFileDialog::SelectionChanged)),
              theHook.myEvents.end());
}

TEST_F(FileDialogTest, MultipleChoiceGivesEverySelectedFile)
{
    cFileDialog theDialog(nullptr, cFileDialog::Mode::OpenMultiple);
    theDialog.SetInitialDirectory(myRoot);
    Driver().AnswerNextDialog([&](cDialogBox& d) {
        cListBox* theList = d.GetListBox(cFileDialog::kFileListId);
        // With the rows Notes.TXT, a.txt and b.bdl, rows 1 and 2 are the two files expected below.
        theList->SetRowSelected(1, true);
        theList->SetRowSelected(2, true);
        // The rows were selected by code and not by a click, so the test reports the change to the
        // dialog itself before pressing OK.
        static_cast<cFileDialog&>(d).ControlEvent(cFileDialog::kFileListId, cFileDialog::SelectionChanged);
        cUiDriver::PressButton(d, cFileDialog::kOkId);
    });
    EXPECT_EQ(theDialog.RunModal(), 2);
    EXPECT_EQ(theDialog.GetPaths(), (std::vector<fs::path>{myRoot / "a.txt", myRoot / "b.bdl"}));
}

TEST_F(FileDialogTest, DirectoryChooserAnswersTheDirectoryItShows)
{
    cFileDialog theDialog(nullptr, cFileDialog::Mode::Directory);
    theDialog.SetInitialDirectory(myRoot);
    Driver().AnswerNextDialog([&](cDialogBox& d) {
        auto& theFiles = static_cast<cFileDialog&>(d);
        // In this mode OK ends the dialog with the directory now shown, not the initial one and
        // without a file name.
        theFiles.ChangeDirectory(myRoot / "sub");
        cUiDriver::PressButton(theFiles, cFileDialog::kOkId);
    });
    EXPECT_EQ(theDialog.RunModal(), 2);
    EXPECT_EQ(theDialog.GetPath(), myRoot / "sub");
}

TEST_F(FileDialogTest, SaveDialogProposesItsNameAndAnswersItInTheDirectory)
{
    cFileDialog theDialog(nullptr, cFileDialog::Mode::Save);
    theDialog.SetInitialDirectory(myRoot);
    // The proposed file does not exist in the tree, and saving accepts it all the same. Enter in
    // the name box is enough to take it.
    theDialog.SetFileName("Kestrin.out");
    Driver().AnswerNextDialog([](cDialogBox& d) { cUiDriver::SendKey(*d.GetEditControl(cFileDialog::kFileNameId), VK_RETURN); });
    EXPECT_EQ(theDialog.RunModal(), 2);
    EXPECT_EQ(theDialog.GetPath(), myRoot / "Kestrin.out");
    EXPECT_EQ(theDialog.GetTitle(), "Save As");
}

}   // namespace
