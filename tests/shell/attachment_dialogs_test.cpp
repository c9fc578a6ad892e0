// The attach and detach dialogs through the document's own operations, over a real store and real
// files: Cancel puts the attachment list back exactly, OK keeps the edits; detaching writes the
// chosen files into the chosen directory only, asks before replacing a file and keeps it on No,
// puts a directory's members into that directory, refuses names that are no plain entry, and
// rests the Detach button for two seconds of its clock after a write.

#include "documents/document.h"
#include "items/attachment_file_spec.h"
#include "items/attribute_ids.h"
#include "items/item_locker.h"
#include "items/pointer_list.h"
#include "platform/ui/cursor.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/list_box.h"
#include "platform/ui/push_button.h"
#include "platform/ui/win_constants.h"
#include "shell/attach_dialog.h"
#include "shell/detach_dialog.h"
#include "tests/shell/shell_fixture.h"

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the attach and detach dialogs on a document that is created and locked for each test and
// whose file list is the attribute aidFileNames. The helpers fill that list, with or without
// stored content, and read it back by name. Most tests queue a lambda that works the dialog's
// controls, then call AttachFiles or DetachFiles, which runs the dialog and the lambda before it
// returns. The last two tests call the detach dialog's static steps directly, CheckTarget first
// and then WriteEntry. The seconds clock is shared static state, so a test installs its own and
// TearDown takes it away.
class AttachmentDialogTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        Start();
        myDocumentID = zDocument::CreateNew(true, zDocument::kItemType, 4101);
        // The lock is held for the whole test, because myDocument is a plain pointer obtained from
        // this locker.
        myLocker.Lock(myDocumentID);
        myDocument = myLocker.GetPtrAs<zDocument>();
        ASSERT_NE(myDocument, nullptr);
    }
    void TearDown() override
    {
        // A test's clock may capture its local variables by reference, as the one reading
        // theSeconds does, so it must not stay installed after the test.
        zDetachDialog::SetSecondsClock({});
        // The document is let go before the base fixture takes down what it set up.
        myLocker.Unlock();
        ShellTest::TearDown();
    }

    fs::path Write(const std::string& theRelative, const std::string& theText)
    {
        return myHome.WriteFile(theRelative, theText);
    }
    // An entry whose file content is stored in a pod of the document.
    void AttachStored(const fs::path& theFile, uint32_t theFlags = 0)
    {
        zAttachmentFileSpec theSpec(theFile.string(), 0, 0, 0, 0, 0);
        // If attaching fails, the helper returns here, so no entry without stored content reaches
        // the list.
        ASSERT_TRUE(myDocument->AttachFileSpec(theSpec));
        myDriver->RunUntilIdle();
        // The flags are set only now: the entry is attached with flags 0, and the list gets the
        // copy that carries the mark, such as MemberMark for a directory's member.
        theSpec.SetFlags(theFlags);
        Append(theSpec);
    }
    void Append(const zAttachmentFileSpec& theSpec)
    {
        // A new document has no list to iterate yet. Setting the attribute to an empty value first
        // lets the second fetch below return an iterator.
        if (!myDocument->GetAttribute(aidFileNames).TakeObject<zPointerListIterator>())
            myDocument->SetAttribute(zAttributeValue(0), aidFileNames);
        auto theList = myDocument->GetAttribute(aidFileNames).TakeObject<zPointerListIterator>();
        // Insertion happens at the end, so entries stay in the order of the calls. The tests
        // compare whole lists and depend on that, and a member has to follow its directory.
        theList->ToEnd();
        // The list receives its own copy, so the caller's entry can go out of scope or change
        // afterwards.
        theList->Insert(std::make_unique<zAttachmentFileSpec>(theSpec));
    }
    std::vector<std::string> Names()
    {
        std::vector<std::string> theNames;
        auto theList = myDocument->GetAttribute(aidFileNames).TakeObject<zPointerListIterator>();
        for (theList->First(); theList && !theList->IsDone(); theList->Next())
            theNames.emplace_back(static_cast<zAttachmentFileSpec*>(theList->GetCurrent())->GetNameString().View());
        return theNames;
    }
    static int32_t RowOf(cListBox& theList, std::string_view theText)
    {
        // The first row with exactly this text wins, so for a file attached twice this gives the
        // upper row. Without a match the result is kNone.
        for (int32_t i = 0; i < theList.GetCount(); ++i)
            if (theList.GetTextAt(i).View() == theText)
                return i;
        return cListBox::kNone;
    }
    static void ChooseFile(cFileDialog& theDialog, std::string_view theName)
    {
        cListBox& theFiles = *theDialog.GetListBox(cFileDialog::kFileListId);
        // The old selection goes first, so that exactly one file is chosen whatever was selected
        // before.
        theFiles.ClearSelection();
        theFiles.SetRowSelected(RowOf(theFiles, theName), true);
        // The row was selected by code and not by a click, so the dialog is told of the change by
        // hand.
        theDialog.ControlEvent(cFileDialog::kFileListId, cFileDialog::SelectionChanged);
    }

    zOID myDocumentID;
    zItemLocker myLocker;
    zDocument* myDocument = nullptr;
};

TEST_F(AttachmentDialogTest, CancelPutsTheListBackAndOkKeepsTheEdits)
{
    // These two entries are only names: neither file is written and no content is stored, which is
    // enough for a test of the list itself.
    for (const char* theName : {"a.txt", "b.txt"})
        Append(zAttachmentFileSpec((myHome / theName).string(), 0, 0, 0, 0, 0));
    const fs::path theFolder = Write("pick/c.txt", "c").parent_path();
    Write("pick/d.txt", "d");
    bool hadRows = false;
    myDriver->AnswerNextDialog([&](cDialogBox& d) {
        auto& theDialog = static_cast<cFileDialog&>(d);
        // Proves that the dialog opens with the document's present entries. The result is kept in
        // a variable and checked after the dialog has closed.
        hadRows = theDialog.GetListBox(zAttachDialog::kAttachedList)->GetCount() == 2;
        theDialog.ChangeDirectory(theFolder);
        ChooseFile(theDialog, "c.txt");
        cUiDriver::PressButton(d, zAttachDialog::kAddButton);
        // Row 0 is removed after c.txt was added, so Cancel has both an addition and a removal to
        // undo.
        theDialog.GetListBox(zAttachDialog::kAttachedList)->SetRowSelected(0, true);
        theDialog.ControlEvent(zAttachDialog::kAttachedList, cFileDialog::SelectionChanged);
        cUiDriver::PressButton(d, zAttachDialog::kRemoveButton);
        cUiDriver::PressButton(d, cFileDialog::kCancelId);
    });
    // AttachFiles returns 0 after Cancel and 1 after OK.
    EXPECT_EQ(myDocument->AttachFiles(myApp.get()), 0);
    EXPECT_TRUE(hadRows);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "b.txt"})) << "the old entries in their old order";

    myDriver->AnswerNextDialog([&](cDialogBox& d) {
        auto& theDialog = static_cast<cFileDialog&>(d);
        theDialog.ChangeDirectory(theFolder);
        // A typed name never ends the dialog.
        theDialog.SetControlText(cFileDialog::kFileNameId, "c.txt");
        // OK is sent as a plain control event while c.txt stands in the name field; the dialog
        // must still be open afterwards.
        theDialog.ControlEvent(cFileDialog::kOkId, cFileDialog::Clicked);
        EXPECT_FALSE(d.IsEnded());
        for (int i = 0; i < 2; ++i) {
            // The file is chosen anew before each Add, so the second press does not depend on what
            // the first left selected.
            ChooseFile(theDialog, "c.txt");
            cUiDriver::PressButton(d, zAttachDialog::kAddButton);
        }
        cUiDriver::PressButton(d, zAttachDialog::kOkButton);
    });
    EXPECT_EQ(myDocument->AttachFiles(myApp.get()), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "c.txt"})) << "the same file twice is two entries";
}

TEST_F(AttachmentDialogTest, EnterFollowsTheLastControlAndDoubleClicksAddAndRemove)
{
    const fs::path theFolder = Write("pick/c.txt", "c").parent_path();
    Write("pick/d.log", "d");
    Write("pick/sub/e.txt", "e");
    std::vector<std::string> theShownAfterPattern;
    bool wasOpenAfterName = false;
    fs::path theDirectoryAfterEnter;
    myDriver->AnswerNextDialog([&](cDialogBox& d) {
        auto& theDialog = static_cast<cFileDialog&>(d);
        cListBox& theFiles = *theDialog.GetListBox(cFileDialog::kFileListId);
        cListBox& theAttached = *theDialog.GetListBox(zAttachDialog::kAttachedList);
        cListBox& theDirectories = *theDialog.GetListBox(cFileDialog::kDirectoryListId);
        theDialog.ChangeDirectory(theFolder);

        // A typed pattern is applied by Enter; a typed name is refused and the dialog stays.
        cEditControl& theName = *theDialog.GetEditControl(cFileDialog::kFileNameId);
        // Types as a user would. The focus moves to the name field first because Enter acts on the
        // control used last, and the old text is cleared so the new text does not join it.
        auto Type = [&](std::string_view theText) {
            theName.TakeFocus();
            theName.SetText("");
            cUiDriver::TypeText(theName, theText);
        };
        Type("*.log");
        cUiDriver::SendKey(d, VK_RETURN);
        // The folder holds c.txt, d.log and the directory sub, so *.log must leave the single row
        // d.log. The rows are copied now because the next pattern refills the list.
        for (int32_t i = 0; i < theFiles.GetCount(); ++i)
            theShownAfterPattern.emplace_back(theFiles.GetTextAt(i).View());
        Type("d.log");
        cUiDriver::SendKey(d, VK_RETURN);
        // Two things must hold after Enter on a plain name: the dialog is still open, and the name
        // was not quietly attached.
        wasOpenAfterName = !d.IsEnded() && theAttached.GetCount() == 0;

        // A double click on a file adds it, one on an attached entry removes it.
        Type("*.*");
        // The pattern *.* brings c.txt back into the list; under *.log there would be no such row
        // to double-click.
        cUiDriver::SendKey(d, VK_RETURN);
        cUiDriver::ClickRow(theFiles, RowOf(theFiles, "c.txt"), true);
        cUiDriver::ClickRow(theFiles, RowOf(theFiles, "d.log"), true);
        // c.txt and d.log were both added, so removing c.txt leaves only d.log for the final
        // comparison.
        cUiDriver::ClickRow(theAttached, RowOf(theAttached, "c.txt"), true);

        // A chosen subdirectory is added whole; Enter then opens it.
        cUiDriver::ClickRow(theDirectories, RowOf(theDirectories, "sub"));
        cUiDriver::PressButton(d, zAttachDialog::kAddButton);
        // The Add button was used last, so the directory is clicked again; otherwise Enter would
        // not be meant for the directory list.
        cUiDriver::ClickRow(theDirectories, RowOf(theDirectories, "sub"));
        cUiDriver::SendKey(d, VK_RETURN);
        // Lets pending work finish before the directory is read, so the result does not depend on
        // whether Enter opens it at once.
        myDriver->RunUntilIdle();
        theDirectoryAfterEnter = theDialog.GetDirectory();
        cUiDriver::PressButton(d, zAttachDialog::kOkButton);
    });
    EXPECT_EQ(myDocument->AttachFiles(myApp.get()), 1);
    EXPECT_EQ(theShownAfterPattern, (std::vector<std::string>{"d.log"}));
    EXPECT_TRUE(wasOpenAfterName);
    EXPECT_EQ(theDirectoryAfterEnter, theFolder / "sub");

    auto theList = myDocument->GetAttribute(aidFileNames).TakeObject<zPointerListIterator>();
    std::vector<std::pair<std::string, bool>> theEntries;
    // The list is walked here instead of through Names, because the full path and the directory
    // mark matter too: sub must be one directory entry, without a separate entry for e.txt inside
    // it.
    for (theList->First(); !theList->IsDone(); theList->Next()) {
        const auto& theEntry = *static_cast<zAttachmentFileSpec*>(theList->GetCurrent());
        theEntries.emplace_back(std::string(theEntry.GetFullPath().View()), theEntry.IsDirectory());
    }
    EXPECT_EQ(theEntries, (std::vector<std::pair<std::string, bool>>{{(theFolder / "d.log").string(), false},
                                                                     {(theFolder / "sub").string(), true}}));
}

TEST_F(AttachmentDialogTest, DetachWritesIntoTheChosenDirectoryAndAsksBeforeReplacing)
{
    AttachStored(Write("src/report.txt", "quarterly figures"));
    AttachStored(Write("src/notes.txt", "new notes"));
    // A directory entry and its member, which the list does not show.
    Append(zAttachmentFileSpec((myHome / "src" / "docs").string(), cFileSpec::DirectoryMark, 0, 0, 0, 0));
    AttachStored(Write("src/docs/inner.txt", "inside"), cFileSpec::MemberMark);
    const fs::path theOut = myHome / "out";
    // This also creates the directory out, which the dialog changes to below. Only notes.txt
    // exists there beforehand, so it is the only file that leads to a question.
    Write("out/notes.txt", "old notes");

    // The test's own clock stands still until the test moves it. The pause can therefore be
    // checked without real waiting, and a slow machine cannot end it early.
    uint32_t theSeconds = 1000;
    zDetachDialog::SetSecondsClock([&] { return theSeconds; });
    std::vector<std::string> theRows;
    bool wasResting = false;
    bool isBackAfterTwoSeconds = false;
    myDriver->AnswerNextDialog([&](cDialogBox& d) {
        auto& theDialog = static_cast<cFileDialog&>(d);
        cListBox& theList = *theDialog.GetListBox(zDetachDialog::kAttachedList);
        for (int32_t i = 0; i < theList.GetCount(); ++i)
            theRows.emplace_back(theList.GetTextAt(i).View());
        theDialog.ChangeDirectory(theOut);
        // Selects the three visible rows. The member inner.txt has no row of its own and is
        // written through the row of its directory.
        theList.SelectAll();
        myDriver->AnswerNextMessageBox(IDNO);   // keep the old notes
        cUiDriver::PressButton(d, zDetachDialog::kDetachButton);
        // The button asks again from the loop while it rests, so the loop is never idle here.
        EXPECT_TRUE(myDriver->RunUntil([&] { return fs::exists(theOut / "report.txt") && fs::exists(theOut / "docs" / "inner.txt"); }));
        // The clock still reads 1000, so no second of the pause has passed and the button must be
        // disabled.
        wasResting = !theDialog.GetPushButton(zDetachDialog::kDetachButton)->IsEnabled();
        // At 1002 the two seconds are over. The button does not change by itself at this point:
        // the loop has to run again to notice the new time.
        theSeconds += 2;
        isBackAfterTwoSeconds = myDriver->RunUntil([&] { return theDialog.GetPushButton(zDetachDialog::kDetachButton)->IsEnabled(); });
        cUiDriver::PressButton(d, zDetachDialog::kDoneButton);
    });
    // Done gives 1 here, even though one of the files was refused with No.
    EXPECT_EQ(myDocument->DetachFiles(myApp.get()), 1);
    myDriver->RunUntilIdle();
    // A directory is shown with the suffix [dir], and its member does not appear.
    EXPECT_EQ(theRows, (std::vector<std::string>{"report.txt", "notes.txt", "docs [dir]"}));
    EXPECT_EQ(myHome.ReadFile("out/report.txt"), "quarterly figures");
    EXPECT_EQ(myHome.ReadFile("out/notes.txt"), "old notes") << "No keeps the file";
    EXPECT_EQ(myHome.ReadFile("out/docs/inner.txt"), "inside");
    EXPECT_TRUE(wasResting);
    EXPECT_TRUE(isBackAfterTwoSeconds);
    for (const auto& theEntry : fs::directory_iterator(theOut))
        EXPECT_NE(theEntry.path().extension(), ".part") << "nothing half-written is left";
}

TEST_F(AttachmentDialogTest, EveryWayOutEndsARunningPauseAndADocumentWithoutFilesListsNothing)
{
    // Starts at -1, so a dialog that never opened would not look like one with an empty list.
    int32_t theEmptyRows = -1;
    myDriver->AnswerNextDialog([&](cDialogBox& d) {
        theEmptyRows = static_cast<cFileDialog&>(d).GetListBox(zDetachDialog::kAttachedList)->GetCount();
        cUiDriver::PressButton(d, zDetachDialog::kDoneButton);
    });
    EXPECT_EQ(myDocument->DetachFiles(myApp.get()), 1);
    EXPECT_EQ(theEmptyRows, 0);

    AttachStored(Write("src/report.txt", "figures"));
    // With the time fixed at 5000, leaving the dialog is the only thing that can end the pause.
    zDetachDialog::SetSecondsClock([] { return uint32_t(5000); });   // the pause never runs out by itself
    struct Way {
        const char* name;
        std::function<void(cDialogBox&)> leave;
    };
    const Way kWays[] = {
        {"Done", [](cDialogBox& d) { cUiDriver::PressButton(d, zDetachDialog::kDoneButton); }},
        {"Escape", [](cDialogBox& d) { cUiDriver::SendKey(d, VK_ESCAPE); }},
    };
    for (const Way& w : kWays) {
        SCOPED_TRACE(w.name);
        // Each way out gets its own empty directory. With a shared one, the second round would
        // find report.txt already there and ask about replacing it.
        const fs::path theOut = myHome / "out" / w.name;
        fs::create_directories(theOut);
        bool wasWaiting = false;
        bool hasEnded = false;
        myDriver->AnswerNextDialog([&](cDialogBox& d) {
            auto& theDialog = static_cast<cFileDialog&>(d);
            theDialog.ChangeDirectory(theOut);
            cUiDriver::PressButton(d, zDetachDialog::kDetachButton);
            // Read straight after the press, without running the loop: the wait cursor and the
            // disabled button must both be there at once.
            wasWaiting = cCursor::GetCurrent() == kCursorWait && !theDialog.GetPushButton(zDetachDialog::kDetachButton)->IsEnabled();
            w.leave(d);
            // Noted inside the answer, to show that leaving works at once although the pause is
            // still running.
            hasEnded = d.IsEnded();
        });
        myDocument->DetachFiles(myApp.get());
        EXPECT_TRUE(wasWaiting);
        EXPECT_TRUE(hasEnded);
        EXPECT_EQ(cCursor::GetCurrent(), kCursorNormal) << "the pause ends with the dialog";
        // The write may still be under way when the dialog closes. Leaving early must not cancel
        // it, so the loop runs until the file appears.
        EXPECT_TRUE(myDriver->RunUntil([&] { return fs::exists(theOut / "report.txt"); }));
    }
}

TEST_F(AttachmentDialogTest, AYesReplacesTheFileOnlyWithTheWholeNewContent)
{
    AttachStored(Write("src/notes.txt", "new notes"));
    const fs::path theOut = Write("out/notes.txt", "old notes").parent_path();
    bool theReplace = false;
    // CheckTarget is what asks the question, so the answer has to be queued before it is called.
    myDriver->AnswerNextMessageBox(IDYES);
    auto theCursor = myDocument->GetAttribute(aidFileNames).TakeObject<zPointerListIterator>();
    theCursor->First();
    // This refers to the object in the list and is no copy, so the cursor is kept and the list
    // left alone until the write is done.
    const auto& theEntry = *static_cast<zAttachmentFileSpec*>(theCursor->GetCurrent());
    // CheckTarget only decides: 1 means go on, and theReplace carries the user's Yes over to
    // WriteEntry. It writes nothing itself.
    ASSERT_EQ(zDetachDialog::CheckTarget(theEntry, theOut, theReplace), 1);
    EXPECT_TRUE(theReplace);
    EXPECT_EQ(myHome.ReadFile("out/notes.txt"), "old notes") << "nothing is deleted before the new content is there";
    ASSERT_TRUE(zDetachDialog::WriteEntry(*myDocument, theEntry, theOut, theReplace));
    // The new content is complete only after the loop has run, so the file is read after that.
    myDriver->RunUntilIdle();
    EXPECT_EQ(myHome.ReadFile("out/notes.txt"), "new notes");
}

TEST_F(AttachmentDialogTest, NamesThatAreNoPlainEntryAreRefusedAndNothingIsWritten)
{
    // The target lies one level deeper than needed: a name of .. would lead from out/inner to out,
    // which is still inside the test's own directory.
    const fs::path theOut = myHome / "out" / "inner";
    fs::create_directories(theOut);
    struct Case {
        const char* name;
        zAttachmentFileSpec entry;
    };
    // The last part of each path is what counts: .. as a file, .. as a directory, and con, a name
    // Windows reserves for a device.
    const Case kCases[] = {
        {"a file named ..", zAttachmentFileSpec("/anywhere/..", 0, 0, 0, 0, 3)},
        {"a device name", zAttachmentFileSpec("/anywhere/con", 0, 0, 0, 0, 3)},
        {"a directory named ..", zAttachmentFileSpec("/anywhere/..", cFileSpec::DirectoryMark, 0, 0, 0, 0)},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the count of 1 below belongs to this entry alone.
        myRecorder->ClearRecords();
        bool theReplace = false;
        EXPECT_EQ(zDetachDialog::CheckTarget(c.entry, theOut, theReplace), 0);
        ASSERT_EQ(myRecorder->GetCount(), 1u);
        EXPECT_EQ(myRecorder->Last().myTitle.View(), "Unable To Overwrite");
    }
    // Checked once after the loop, so it covers all three cases together.
    EXPECT_TRUE(fs::is_empty(myHome / "out" / "inner"));
}

}   // namespace
