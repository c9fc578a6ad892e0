// Mail a member sends to itself, the real client against the real local service: written in a
// window from New Mail Message, sent with the window's Send button while something still holds
// it, and brought by Check Mail from the Task List window once it is let go. The service hands the message back under the id it was sent with;
// the Mail folder holds it as received mail, unread, and shows it as received when it is opened,
// after a restart as well. Without copies of sent mail nothing of the sender's copy stays behind;
// with them the sender's copy stays in Sent Mail.

#include "browsers/browser_navigator.h"
#include "itemviewers/message_viewer.h"
#include "messaging/mail_msg.h"
#include "tasks/task_manager.h"
#include "tasks/todo_doc.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/fixtures/ui/ui_driver.h"
#include "text/plain_text_viewer.h"
#include "text/text_panorama.h"
#include "viewers/inspector_director.h"
#include "viewers/viewer_window.h"

#include <algorithm>

namespace {

constexpr uint16_t kNewMailMessage = 8472;

class MailToSelfEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        Seed(kNewsTree);
        StartService();
    }

    // The body text pane of a message window.
    // The Task List run again from Check Mail, and worked off.
    void CheckMailFromTheTaskList()
    {
        StartOverFromTheTaskList();
        ASSERT_TRUE(Eventually([&] { return IsTaskListWorkedOff() && zReplicateWaiter::GetLiveCount() == 0; }))
            << Notices() << myService.ReadLog();
    }

    // Every folder of the mail tree that lists theMessage.
    static std::vector<zOID> FoldersHolding(const zOID& theMessage)
    {
        std::vector<zOID> holding;
        for (const zOID& folder : {kMailTopFolderzOID, kMailDraftsFolderzOID, kMailOutgoingFolderzOID, kMailSentFolderzOID}) {
            const std::vector<zOID> children = ChildrenOf(folder);
            if (std::find(children.begin(), children.end(), theMessage) != children.end())
                holding.push_back(folder);
        }
        return holding;
    }

    // The message in the Mail folder is received mail, unread, and the only one of its title.
    static void ExpectReceivedAndUnread(const zOID& theMessage)
    {
        zItemLocker locker(theMessage);
        auto* message = locker.GetPtrAs<zMailMsg>();
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->IsReceivedCopy());
        EXPECT_FALSE(message->IsSavedCopy());
        EXPECT_TRUE(message->IsAddressedToMe());
        EXPECT_FALSE(message->IsSentToOthers());
        EXPECT_TRUE(message->IsUnread());
        EXPECT_TRUE(message->GetSendTaskzOID().IsNull());
        EXPECT_EQ(message->GetFromAddress().GetAddress().Std(), "demo");
        EXPECT_TRUE(theMessage.IsInStore(kSecondaryIndex)) << "the body came whole";
    }
};

struct CopiesCase {
    const char* myName;
    const char* myKeepCopies;
};
const CopiesCase kCopiesCases[] = {
    {"no copies of sent mail", "0"},
    {"copies of sent mail", "1"},
};

}   // namespace

TEST_F(MailToSelfEndToEndTest, MailSentToOneselfComesBackAsReceivedMail)
{
    for (const CopiesCase& c : kCopiesCases) {
        SCOPED_TRACE(c.myName);
        const bool keepsCopies = std::string_view(c.myKeepCopies) == "1";
        ForgetStore();
        myMoreProfile = std::string("[Preferences]\nKeepCopies=") + c.myKeepCopies + "\n";
        StartClient();

        // Written in its window and sent with the window's button.
        const size_t before = myApp->GetDocWindowCount();
        ASSERT_TRUE(ChooseFromNewMenu(kNewMailMessage));
        zVWMessage* writing = WaitForNewMessageWindow(before);
        ASSERT_NE(writing, nullptr);
        const zOID made = writing->GetItemzOID();
        const std::string title = std::string("Note to self, ") + c.myName;
        TypeInto(Field(*writing, "To:"), "demo");
        TypeInto(Field(*writing, "Subject:"), title);
        TypeInto(TextBodyOf(*writing), "Buy bread.");
        // Something still holds the message when its send ends and when Check Mail lists its id,
        // so the sender's copy is still in the store under that id.
        zItemLocker holder(made);
        const uint64_t mark = myService.TraceMark();
        ClickDesignButton(*writing, "Send");
        ASSERT_TRUE(Eventually([&] { return DeliveriesTo(mark, "demo") == 1 && IsTaskListWorkedOff(); }))
            << Notices() << myService.ReadLog();
        const zOID sent = Permanent(made);
        ASSERT_TRUE(Eventually([&] { return zInspectorDirector::FindForItem(made) == nullptr; })) << Notices();
        ASSERT_TRUE(Eventually([&] { return ChildrenOf(kMailOutgoingFolderzOID).empty(); }));
        ASSERT_TRUE(sent.IsInStore());

        // While it is held, Check Mail leaves it for the next check; then it comes.
        CheckMailFromTheTaskList();
        EXPECT_TRUE(MailTitled(title).empty()) << "the sender's copy is not filed as received mail";
        holder.Unlock();
        CheckMailFromTheTaskList();
        const std::vector<zOID> inMail = MailTitled(title);
        ASSERT_EQ(inMail.size(), 1u) << myService.ReadLog();
        const zOID received = inMail.front();
        EXPECT_EQ(received, sent) << "the service hands it back under the id it was sent with";
        ExpectReceivedAndUnread(received);
        EXPECT_EQ(FoldersHolding(received), std::vector<zOID>{kMailTopFolderzOID});
        // With copies the sender's copy stays in Sent Mail as a saved copy of its own; without,
        // nothing of it is left.
        const std::vector<zOID> copies = ChildrenOf(kMailSentFolderzOID);
        ASSERT_EQ(copies.size(), keepsCopies ? 1u : 0u);
        if (keepsCopies) {
            EXPECT_NE(copies.front(), received);
            zItemLocker locker(copies.front());
            auto* copy = locker.GetPtrAs<zMailMsg>();
            ASSERT_NE(copy, nullptr);
            EXPECT_TRUE(copy->IsSavedCopy());
            EXPECT_FALSE(copy->IsReceivedCopy());
            EXPECT_EQ(copy->GetTitle().Std(), title);
            EXPECT_EQ(copy->GetToDisplay().Std(), "demo");
            EXPECT_TRUE(copies.front().IsInStore(kSecondaryIndex));
            EXPECT_EQ(FoldersHolding(copies.front()), std::vector<zOID>{kMailSentFolderzOID});
        }
        {
            zItemLocker list(kSystemTaskManagerzOID);
            auto* tasks = list.GetPtrAs<zSMTaskManager>();
            ASSERT_NE(tasks, nullptr);
            for (uint16_t at = 0; at < tasks->GetTaskCount(); ++at)
                EXPECT_NE(StatusOf(tasks->GetToken(at).GetTaskzOID()), zSMTask::kQueued) << "no send left waiting";
        }

        // Read back after a restart, whose connection checks the mail again: the same, and opened
        // from the Mail folder it reads as received mail, with the reading commands and no Send.
        StopClient();
        StartClient();
        ASSERT_EQ(MailTitled(title), std::vector<zOID>{received});
        ExpectReceivedAndUnread(received);
        EXPECT_EQ(FoldersHolding(received), std::vector<zOID>{kMailTopFolderzOID});
        EXPECT_EQ(ChildrenOf(kMailSentFolderzOID).size(), keepsCopies ? 1u : 0u);
        OpenFolderWindow(kMailTopFolderzOID);
        zBrowserNavigator* rows = GridOf(kMailTopFolderzOID)->GetNavigator();
        const int32_t row = rows->GetRowIndex(rows->FindRowByzOID(received));
        ASSERT_GE(row, 0);
        const size_t windows = myApp->GetDocWindowCount();
        cUiDriver::DoubleClick(*GridOf(kMailTopFolderzOID), RowPoint(kMailTopFolderzOID, row));
        zVWMessage* reading = WaitForNewMessageWindow(windows);
        ASSERT_NE(reading, nullptr);
        EXPECT_EQ(reading->GetItemzOID(), received);
        EXPECT_FALSE(reading->IsEditable());
        EXPECT_TRUE(DesignButton(*reading, "Reply")->IsEnabled());
        EXPECT_EQ(reading->QueryCommand(zVWMessage::kCmdSend), 0);
        cUiDriver::OpenMenuBarPopup(*myApp->GetMDIFrame(), Popup("Window"));
        ASSERT_TRUE(cUiDriver::ClickMenuItem(Popup("Window"), zzKesApp::ID_CMD_CLOSE_ALL_WINDOWS));
        ASSERT_TRUE(Eventually([&] { return myApp->GetDocWindowCount() == 0; })) << Notices();
        {
            zItemLocker locker(received);
            auto* message = locker.GetPtrAs<zMailMsg>();
            ASSERT_NE(message, nullptr);
            EXPECT_TRUE(message->IsReceivedCopy());
            EXPECT_FALSE(message->IsUnread()) << "read once opened";
        }
        StopClient();
    }
}
