// What a member finds on the service without anything sent first: the mail seeded into its
// mailbox, attachments and all, fetched by Check Mail at connection; and the member directory
// with an entry for each member of the tree, fetched as any service folder.

#include "messaging/mail_msg.h"
#include "messaging/member_dir_entry.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/list_box.h"
#include "platform/ui/win_constants.h"
#include "shell/detach_dialog.h"
#include "tests/e2e/e2e_fixture.h"

#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// CRLF line ends on purpose: a newline conversion anywhere between the tree and the saved copy
// would make the byte comparison fail.
const std::string kNotes = "Agenda\r\n1. Storms\r\n2. Rail\r\n";

class SeededMailEndToEndTest : public EndToEndTest {
protected:
    // The whole tree is seeded before the service starts, and the client is left to each test, so
    // the mail is already in the mailbox when the client first connects.
    void SetUp() override
    {
        EndToEndTest::SetUp();
        std::map<std::string, std::string> tree = kNewsTree;
        tree["members/demo.member"] = lsLocalServiceProcess::MemberFile("demo");
        tree["members/second.member"] = lsLocalServiceProcess::MemberFile("second");
        // Only this member gets profile fields; the directory test looks this entry up and
        // compares them.
        tree["members/third.member"] =
            lsLocalServiceProcess::MemberFile("third", "FirstName: Thea\nLastName: Third\nOrganization: Weather Desk\nState: TX\nCountry: USA\n");
        tree["files/notes.txt"] = kNotes;
        tree["mail/demo/0001.mail"] = "Title: Desk meeting\nFrom: third\nDate: 2026-03-02 09:00\nAttach: files/notes.txt\n\n"
                                      "The notes are attached.\n";
        // The prefix marks an address outside the service: the test expects type 2 and the address
        // without "INTERNET:", while a plain member name such as "third" gives type 1.
        tree["mail/demo/0002.mail"] = "Title: Re: Your letter\nFrom: INTERNET:reader@example.org\nCc: second\n\nThanks.\n";
        tree["mail/second/0001.mail"] = "Title: For second only\nFrom: demo\n\nHello.\n";
        Seed(tree);
        StartService();
    }

    // A file that can't be opened reads as an empty string, so a caller may poll for contents
    // before the file exists.
    static std::string ReadFile(const fs::path& thePath)
    {
        std::ifstream in(thePath, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(SeededMailEndToEndTest, TheFirstCheckMailBringsTheSeededMailWithItsAttachment)
{
    StartClient();
    // Waiting for both titles ensures that the front() calls below have an element, and that the
    // check for the other mailbox's mail runs after a delivery, not before one.
    ASSERT_TRUE(Eventually([&] { return !MailTitled("Desk meeting").empty() && !MailTitled("Re: Your letter").empty(); }))
        << myService.ReadLog();
    EXPECT_TRUE(MailTitled("For second only").empty()) << "another member's mailbox stays its own";
    {
        zItemLocker locker(MailTitled("Re: Your letter").front());
        auto* letter = locker.GetPtrAs<zMailMsg>();
        ASSERT_NE(letter, nullptr);
        EXPECT_TRUE(letter->IsReceivedCopy());
        EXPECT_EQ(letter->GetFromAddress().GetType(), 2);
        EXPECT_EQ(letter->GetFromAddress().GetAddress().Std(), "reader@example.org");
        EXPECT_EQ(letter->GetCcDisplay().Std(), "second");
    }
    const zOID meeting = MailTitled("Desk meeting").front();
    {
        zItemLocker locker(meeting);
        auto* message = locker.GetPtrAs<zMailMsg>();
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->GetFromAddress().GetType(), 1);
        EXPECT_EQ(message->GetFromAddress().GetAddress().Std(), "third");
        EXPECT_TRUE(message->IsAddressedToMe());
    }
    // Saved from the message's window into a directory the user picks, the attachment is the
    // file of the tree, byte for byte; the file already there is replaced only after a yes.
    ASSERT_EQ(Fetch(meeting), 0) << myService.ReadLog();
    const fs::path saved = myHome.GetPath() / "saved";
    fs::create_directories(saved);
    // The temporary stream closes at the end of the statement, so "old" is on disk before the
    // dialog opens. It differs from kNotes, so the wait for the new contents can't succeed early.
    std::ofstream(saved / "notes.txt") << "old";
    zMailMsg::OpenInWindow(meeting);
    // Until the window exists and is laid out, a null director or a viewer of another type just
    // counts as not yet; the unchecked cast below relies on this wait.
    ASSERT_TRUE(Eventually([&] {
        zInspectorDirector* director = zInspectorDirector::FindForItem(meeting);
        auto* viewer = director ? dynamic_cast<zVWMessage*>(director->GetViewer(0)) : nullptr;
        return viewer && viewer->IsState(zVWView::VW_LAID_OUT_STATE);
    })) << Notices();
    ASSERT_TRUE(myDriver->RunUntilIdle());
    auto& viewer = *dynamic_cast<zVWMessage*>(zInspectorDirector::FindForItem(meeting)->GetViewer(0));
    std::vector<std::string> rows;
    bool isWritten = false;
    // Queued before the click that opens the dialog, as the answer runs while the dialog is up. It
    // fills rows and isWritten by reference, for the checks after the click.
    myDriver->AnswerNextDialog([&](cDialogBox& d) {
        auto& dialog = static_cast<cFileDialog&>(d);
        cListBox& list = *dialog.GetListBox(zDetachDialog::kAttachedList);
        for (int32_t i = 0; i < list.GetCount(); ++i)
            rows.emplace_back(list.GetTextAt(i).View());
        dialog.ChangeDirectory(saved);
        list.SelectAll();
        // The yes must be queued before Detach is pressed, since that press leads to the replace
        // question.
        myDriver->AnswerNextMessageBox(IDYES);
        cUiDriver::PressButton(d, zDetachDialog::kDetachButton);
        // Done is pressed only after this wait, so the dialog stays open while the file is
        // written.
        isWritten = myDriver->RunUntil([&] { return ReadFile(saved / "notes.txt") == kNotes; });
        cUiDriver::PressButton(d, zDetachDialog::kDoneButton);
    });
    ClickDesignButton(viewer, "Attachments");
    // A count of zero shows that the queued answer was used; otherwise rows would still be empty.
    EXPECT_EQ(myDriver->GetPendingAnswerCount(), 0u) << "the file dialog did not open: " << Notices();
    EXPECT_EQ(rows, std::vector<std::string>{"notes.txt"});
    EXPECT_TRUE(isWritten) << ReadFile(saved / "notes.txt");
    StopClient();
}

TEST_F(SeededMailEndToEndTest, TheMemberDirectoryComesWithAnEntryForEachMemberOfTheTree)
{
    StartClient();
    ASSERT_EQ(Fetch(kMemberDirectorySerfzOID), 0) << myService.ReadLog();
    const std::vector<zOID> entries = ChildrenOf(kMemberDirectorySerfzOID);
    ASSERT_EQ(entries.size(), 3u);
    // Declared outside the loop so that the entry found stays locked for the checks after the
    // break.
    zItemLocker locker;
    zMemberDirEntry* entry = nullptr;
    for (const zOID& id : entries) {
        locker.Lock(id);
        entry = locker.GetPtrAs<zMemberDirEntry>();
        ASSERT_NE(entry, nullptr) << "fetched from the service through the constructor table";
        // Entries are searched by address because their order isn't assumed. Without a match the
        // loop ends on the last entry, and the address check below fails.
        if (entry->GetAddress().View() == "third")
            break;
    }
    EXPECT_EQ(entry->GetFirstName().Std(), "Thea");
    EXPECT_EQ(entry->GetLastName().Std(), "Third");
    EXPECT_EQ(entry->GetAddress().Std(), "third");
    EXPECT_EQ(entry->GetState().Std(), "TX");
    EXPECT_EQ(entry->GetCountry().Std(), "USA");
    EXPECT_EQ(entry->GetService(), 1);
    // The locker lasts until the end of the test, so the entry is released by hand before the
    // client stops.
    locker.Unlock();
    StopClient();
}

} // namespace
