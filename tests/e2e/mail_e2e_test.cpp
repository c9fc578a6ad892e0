// Mail end to end against the real local service: a message composed and stored here, read back
// after a restart, sent by the Task List over the channel, delivered into the other member's
// mailbox and fetched by that member's Check Mail in a home of its own; the outside address
// written for its gateway and answered by the echo; an unknown member bounced back; and a line
// dropped in the middle of a send.

#include "browsers/browser_navigator.h"
#include "localservice/document_text.h"
#include "localservice/folder_book.h"
#include "localservice/mail_service.h"
#include "messaging/mail_msg.h"
#include "messaging/mail_msg_secondary.h"
#include "shell/user.h"
#include "store/object_store.h"
#include "store/oid_translator.h"
#include "tasks/send_mail_task.h"
#include "tasks/task.h"
#include "tasks/task_manager.h"
#include "tests/e2e/e2e_fixture.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class MailEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        Seed(kNewsTree);
        StartService();
    }

    // A draft in Drafts, as the New Mail Message command leaves one once it is saved.
    static zOID Compose(std::string_view theTitle, std::string_view theTo)
    {
        const zOID id = zMailMsg::Create();
        {
            zItemLocker locker(id);
            auto* message = locker.GetPtrAs<zMailMsg>();
            EXPECT_NE(message, nullptr);
            message->SetTitle(theTitle);
            message->SetToDisplay(theTo);
        }
        AddToFolder(kMailDraftsFolderzOID, id);
        return id;
    }

    // Sends theMessage as the user's Send does; answers the status of the preparation.
    static uint16_t Send(const zOID& theMessage)
    {
        zItemLocker locker(theMessage);
        auto* message = locker.GetPtrAs<zMailMsg>();
        uint16_t status = 0xFFFF;
        if (message)
            message->Send(zMailMsg::kUserSend, status);
        return status;
    }

    void ConnectAs(const std::string& theMember, const std::string& thePassword)
    {
        StartClient(false, theMember, thePassword);
        if (auto* user = dynamic_cast<zUser*>(GetAppUser()))
            user->SetPassword(thePassword);
        myCodes.clear();
        myApp->Connect(theMember, thePassword, std::make_unique<cCodeRecorder>(myCodes));
        ASSERT_TRUE(EventuallyTold()) << myService.ReadLog();
        ASSERT_EQ(myCodes.front(), zzKesApp::ID_CMD_CONNECTED) << Notices() << myService.ReadLog();
    }

    std::vector<fs::path> GatewayFiles(const std::string& theService)
    {
        std::vector<fs::path> files;
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(myService.GetRoot() / "gateways" / "outbox" / theService, error))
            files.push_back(entry.path());
        return files;
    }

    static std::string ReadFile(const fs::path& thePath)
    {
        std::ifstream in(thePath, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    size_t TraceCount(uint64_t theMark, const std::string& theText)
    {
        size_t count = 0;
        for (const std::string& line : myService.TraceSince(theMark))
            count += line.find(theText) != std::string::npos ? 1 : 0;
        return count;
    }
};

TEST_F(MailEndToEndTest, AMessageGoesToAMemberAndOutsideAndTheServicesAnswersComeBack)
{
    // Composed off line and kept over a restart.
    StartClient(false);
    const zOID made = Compose("Lunch", "second\r\nIN:echo@example.org\r\nnobody");
    StopClient();
    StartClient(false);
    {
        zItemLocker locker(made);
        auto* message = locker.GetPtrAs<zMailMsg>();
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->IsDraft());
        EXPECT_EQ(SplitAddressText(message->GetToDisplay().View(), "\r\n").size(), 3u);
        // A sender the message claims is not who sends it.
        message->SetFromAddress(zAddress(1, "host"));
    }
    // Send off line: the task waits in the Task List.
    ASSERT_EQ(Send(made), 0);
    zOID task;
    {
        zItemLocker locker(made);
        task = locker.GetPtrAs<zMailMsg>()->GetSendTaskzOID();
    }
    ASSERT_FALSE(task.IsNull());
    ASSERT_NE(StatusOf(task), 0xFFFF);
    StopClient();

    // The next connection works the Task List off: Check Mail, then the send.
    const uint64_t mark = myService.TraceMark();
    ConnectAs("demo", "orvane");
    ASSERT_TRUE(Eventually([&] {
        zItemLocker locker(task);
        auto* sent = locker.GetPtrAs<zSMTask>();
        return sent && sent->GetStatus() != zSMTask::kRunning && sent->GetStatus() != zSMTask::kQueued;
    })) << StatusOf(kCheckMailTaskzOID) << " " << StatusOf(task);
    const zOID id = Permanent(made);
    {
        zItemLocker locker(task);
        EXPECT_EQ(locker.GetPtrAs<zSMTask>()->GetStatus(), zSMTask::kCompleted) << myService.ReadLog();
    }
    EXPECT_NE(std::find(ChildrenOf(kMailSentFolderzOID).begin(), ChildrenOf(kMailSentFolderzOID).end(), id),
              ChildrenOf(kMailSentFolderzOID).end())
        << "a copy is kept in Sent Mail";
    EXPECT_TRUE(ChildrenOf(kMailOutgoingFolderzOID).empty());
    EXPECT_EQ(TraceCount(mark, "delivered to second"), 1u);
    // The outside address went to its gateway, as text under the service's own number.
    const std::vector<fs::path> files = GatewayFiles("internet");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].filename(), "1.txt");
    const std::string text = ReadFile(files[0]);
    EXPECT_NE(text.find("From: demo\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Subject: Lunch\n"), std::string::npos) << text;

    // The echo answers after its delay; the unknown member bounced at once. The next Check Mail
    // brings both.
    ASSERT_EQ(myService.Control("advance 6000").back(), "ok");
    ASSERT_TRUE(Eventually([&] { return TraceCount(mark, "delivered to demo") >= 2; })) << myService.ReadLog();
    {
        zItemLocker locker(kTaskManagerzOID);
        auto* list = locker.GetPtrAs<zSMTaskManager>();
        ASSERT_NE(list, nullptr);
        list->DoThisNext(list->IndexOf(kCheckMailTaskzOID));
    }
    ASSERT_TRUE(Eventually([&] { return !MailTitled("Re: Lunch").empty() && !MailTitled("Undeliverable: Lunch").empty(); }))
        << myService.ReadLog();
    {
        zItemLocker locker(MailTitled("Re: Lunch").front());
        auto* echo = locker.GetPtrAs<zMailMsg>();
        EXPECT_TRUE(echo->IsReceivedCopy());
        EXPECT_EQ(echo->GetFromAddress().GetType(), 2);
        EXPECT_EQ(echo->GetFromAddress().GetAddress().Std(), "echo@example.org");
        zItemLocker bounceLocker(MailTitled("Undeliverable: Lunch").front());
        EXPECT_EQ(bounceLocker.GetPtrAs<zMailMsg>()->GetFromAddress().GetAddress().Std(), "postmaster");
    }
    const zOID bounce = MailTitled("Undeliverable: Lunch").front();
    StopClient();

    // The other member, in a home of its own: Check Mail at connection finds the message.
    {
        cTempHome secondHome;
        secondHome.WriteFile("orvane.ini", ServiceProfile(myService.GetPort()) + "[Security]\nUSER=second\n");
        ConnectAs("second", "second-pw");
        ASSERT_TRUE(Eventually([&] { return !MailTitled("Lunch").empty(); })) << myService.ReadLog();
        const zOID arrived = MailTitled("Lunch").front();
        EXPECT_EQ(arrived, id);
        zItemLocker locker(arrived);
        auto* message = locker.GetPtrAs<zMailMsg>();
        ASSERT_NE(message, nullptr);
        EXPECT_TRUE(message->IsReceivedCopy());
        EXPECT_TRUE(message->IsAddressedToMe());
        EXPECT_EQ(message->GetFromAddress().GetAddress().Std(), "demo");
        EXPECT_TRUE(id.IsInStore(kSecondaryIndex)) << "the body came whole";
        locker.Unlock();
        // Another member's mail is not this member's to read.
        EXPECT_EQ(Fetch(bounce), 31);
        EXPECT_FALSE(IsStored(bounce));
        StopClient();
    }
}

TEST_F(MailEndToEndTest, ALineDroppedInTheMiddleOfTheSendLeavesTheMessageQueuedAndItGoesOnce)
{
    ConnectAs("demo", "orvane");
    ASSERT_EQ(myService.Control("drop on 2076").back(), "ok");
    const zOID made = Compose("Tides", "second");
    const uint64_t mark = myService.TraceMark();
    ASSERT_EQ(Send(made), 0);
    ASSERT_TRUE(Eventually([&] { return !IsConnected(); })) << myService.ReadLog();
    const zOID id = Permanent(made);
    zOID task;
    {
        zItemLocker locker(id);
        auto* message = locker.GetPtrAs<zMailMsg>();
        ASSERT_NE(message, nullptr) << "never lost";
        task = message->GetSendTaskzOID();
    }
    EXPECT_FALSE(task.IsNull());
    EXPECT_TRUE(Eventually([&] { return ChildrenOf(kMailOutgoingFolderzOID) == std::vector<zOID>{id}; }));
    EXPECT_EQ(TraceCount(mark, "delivered to second"), 0u);
    StopClient();

    // The service misbehaves no more; the next connection sends it, once.
    ASSERT_EQ(myService.Stop(), 0);
    StartService();
    ConnectAs("demo", "orvane");
    ASSERT_TRUE(Eventually([&] { return ChildrenOf(kMailOutgoingFolderzOID).empty(); })) << myService.ReadLog();
    const std::string log = myService.ReadLog();
    size_t deliveries = 0;
    for (size_t at = log.find("delivered to second"); at != std::string::npos; at = log.find("delivered to second", at + 1))
        ++deliveries;
    EXPECT_EQ(deliveries, 1u) << log;
}

// The service appends each delivery to its folder book with the message's mark, in one write. A
// stop while a line was appended leaves it without its end: the next start drops it, so the lines
// appended next stand alone, and the book read back holds both sends and both deliveries.
TEST_F(MailEndToEndTest, ABookLineCutShortByAStopIsDroppedAndTheNextSendsStandAlone)
{
    ConnectAs("demo", "orvane");
    const zOID tides = Compose("Tides", "second");
    ASSERT_EQ(Send(tides), 0);
    ASSERT_TRUE(Eventually([&] { return ChildrenOf(kMailOutgoingFolderzOID).empty(); })) << myService.ReadLog();
    const zOID first = Permanent(tides);
    StopClient();
    ASSERT_EQ(myService.Stop(), 0);
    const fs::path book = myService.GetRoot() / "folders.txt";
    const std::string lines = ReadFile(book);
    const std::string last = lines.substr(lines.rfind('\n', lines.size() - 2) + 1);
    std::ofstream(book, std::ios::app) << last.substr(0, last.size() / 2);

    StartService();
    ConnectAs("demo", "orvane");
    const zOID rain = Compose("Rain", "second");
    ASSERT_EQ(Send(rain), 0);
    ASSERT_TRUE(Eventually([&] { return ChildrenOf(kMailOutgoingFolderzOID).empty(); })) << myService.ReadLog();
    const zOID second = Permanent(rain);
    StopClient();
    ASSERT_EQ(myService.Stop(), 0);
    EXPECT_NE(myService.ReadLog().find("folders.txt: its last line was cut short"), std::string::npos);
    const lsFolderBook read = lsFolderBook::Load(myService.GetRoot());
    EXPECT_TRUE(read.IsSent(first));
    EXPECT_TRUE(read.IsSent(second));
    const lsFolderBook::Folder* mailbox = read.Find(lsMailService::MailboxOf("second"));
    ASSERT_NE(mailbox, nullptr);
    std::vector<zOID> delivered;
    for (const lsFolderBook::Entry& entry : mailbox->myLog)
        delivered.push_back(entry.myChild);
    EXPECT_EQ(delivered, (std::vector<zOID>{first, second}));
}

// Many messages queued at once all go in one connection, whether they wait in the Task List from
// off line or are sent one after another while the line is up; each reaches the mailbox once. More
// of them than the translator keeps pairs for once every id is in: the oldest sends still hold
// their temporary ids when the last answer comes.
TEST_F(MailEndToEndTest, ManyQueuedSendsAllGoInOneConnection)
{
    constexpr int kQueued = zOIDTranslator::kKeptPairs + 16;
    myMoreProfile = "[Preferences]\nKeepCopies=0\n";
    StartClient(false);
    for (int at = 0; at < kQueued; ++at)
        ASSERT_EQ(Send(Compose("Off line " + std::to_string(at), "second")), 0);
    StopClient();

    const uint64_t mark = myService.TraceMark();
    ConnectAs("demo", "orvane");
    ASSERT_TRUE(Eventually([&] { return ChildrenOf(kMailOutgoingFolderzOID).empty(); }))
        << ChildrenOf(kMailOutgoingFolderzOID).size() << " left\n" << myService.ReadLog();
    for (int at = 0; at < kQueued; ++at)
        ASSERT_EQ(Send(Compose("On line " + std::to_string(at), "second")), 0);
    ASSERT_TRUE(Eventually([&] { return ChildrenOf(kMailOutgoingFolderzOID).empty(); }))
        << ChildrenOf(kMailOutgoingFolderzOID).size() << " left\n" << myService.ReadLog();
    EXPECT_EQ(TraceCount(mark, "delivered to second"), size_t(2 * kQueued));
    EXPECT_TRUE(ChildrenOf(kMailSentFolderzOID).empty()) << "no copies were asked for";
}

// The id a message got while the line was up is still the member's after the service restarts:
// the message written then and sent later goes, not refused as someone else's.
TEST_F(MailEndToEndTest, AMessageMadeBeforeTheServiceRestartedIsSentAfterIt)
{
    ConnectAs("demo", "orvane");
    const zOID made = Compose("Tides", "second");
    ASSERT_TRUE(Eventually([&] { return Permanent(made).GetKind() == zOID::kServiceKind; })) << myService.ReadLog();
    const zOID id = Permanent(made);
    StopClient();
    ASSERT_EQ(myService.Stop(), 0);
    StartService();

    StartClient(false);
    ASSERT_EQ(Send(id), 0);
    StopClient();
    const uint64_t mark = myService.TraceMark();
    ConnectAs("demo", "orvane");
    ASSERT_TRUE(Eventually([&] { return ChildrenOf(kMailOutgoingFolderzOID).empty(); })) << myService.ReadLog();
    EXPECT_EQ(TraceCount(mark, "delivered to second"), 1u) << myService.ReadLog();
}

// The member who got the message answers it and passes it on, from its own home; both come back
// to the sender at its next connection, the answer linked to the message it answers.
TEST_F(MailEndToEndTest, TheRecipientRepliesAndForwardsAndBothReachTheSender)
{
    ConnectAs("demo", "orvane");
    const zOID made = Compose("Lunch", "second");
    ASSERT_EQ(Send(made), 0);
    ASSERT_TRUE(Eventually([&] { return ChildrenOf(kMailOutgoingFolderzOID).empty(); })) << myService.ReadLog();
    const zOID id = Permanent(made);
    StopClient();

    {
        cTempHome secondHome;
        secondHome.WriteFile("orvane.ini", ServiceProfile(myService.GetPort()) + "[Security]\nUSER=second\n");
        ConnectAs("second", "second-pw");
        ASSERT_TRUE(Eventually([&] { return !MailTitled("Lunch").empty(); })) << myService.ReadLog();
        zOID reply;
        zOID forward;
        {
            zItemLocker locker(MailTitled("Lunch").front());
            auto* message = locker.GetPtrAs<zMailMsg>();
            ASSERT_NE(message, nullptr);
            reply = message->Reply();
            forward = message->Forward();
        }
        ASSERT_FALSE(reply.IsNull());
        ASSERT_FALSE(forward.IsNull());
        {
            zItemLocker locker(reply);
            locker.GetPtrAs<zMailMsg>()->SetTitle("Re: Lunch");
            zItemLocker forwardLocker(forward);
            forwardLocker.GetPtrAs<zMailMsg>()->SetTitle("Fw: Lunch");
            forwardLocker.GetPtrAs<zMailMsg>()->SetToDisplay("demo");
        }
        ASSERT_EQ(Send(reply), 0);
        ASSERT_EQ(Send(forward), 0);
        ASSERT_TRUE(Eventually([&] {
            return ChildrenOf(kMailOutgoingFolderzOID).empty() && ChildrenOf(kMailSentFolderzOID).size() == 2;
        })) << myService.ReadLog();
        EXPECT_TRUE(ChildrenOf(kMailDraftsFolderzOID).empty());
        StopClient();
    }

    ConnectAs("demo", "orvane");
    ASSERT_TRUE(Eventually([&] { return !MailTitled("Re: Lunch").empty() && !MailTitled("Fw: Lunch").empty(); }))
        << myService.ReadLog();
    zItemLocker replyLocker(MailTitled("Re: Lunch").front());
    auto* reply = replyLocker.GetPtrAs<zMailMsg>();
    ASSERT_NE(reply, nullptr);
    EXPECT_TRUE(reply->IsReceivedCopy());
    EXPECT_EQ(reply->GetFromAddress().GetAddress().Std(), "second");
    ASSERT_TRUE(reply->GetReplyToLink().has_value());
    EXPECT_EQ(*reply->GetReplyToLink()->GetzOID(), id);
    zItemLocker forwardLocker(MailTitled("Fw: Lunch").front());
    auto* forward = forwardLocker.GetPtrAs<zMailMsg>();
    ASSERT_NE(forward, nullptr);
    EXPECT_EQ(forward->GetFromAddress().GetAddress().Std(), "second");
    EXPECT_FALSE(forward->GetReplyToLink().has_value());
    EXPECT_TRUE(forward->GetzOID().IsInStore(kSecondaryIndex)) << "the body came whole";
}

} // namespace

// The service lists the mail delivered at or after the time of the last check, so with its clock
// held every check lists all the mail again. Each new message is fetched once and filed once; one
// the user deleted from the Mail window stays out, at the next check and after a restart. The mail
// is the service's own: each message sent to an unknown member comes back as a bounce.
TEST_F(MailEndToEndTest, MailListedAgainByTheNextCheckIsNeitherFetchedTwiceNorBroughtBack)
{
    myMoreProfile = "[Preferences]\nKeepCopies=0\n";
    ASSERT_EQ(myService.Control("clock hold").back(), "ok");
    StartClient();
    auto bounce = [&](const std::string& thePrefix, int theCount) {
        for (int at = 0; at < theCount; ++at) {
            const zOID id = Compose(thePrefix + std::to_string(at), "nobody");
            ASSERT_TRUE(lsWriteDocumentText(id, Pattern(2048)));
            ASSERT_EQ(Send(id), 0);
        }
        ASSERT_TRUE(Eventually([&] { return ChildrenOf(kMailOutgoingFolderzOID).empty(); })) << myService.ReadLog();
    };
    // Each title's messages in the Mail folder that came whole.
    auto whole = [&](const std::string& theTitle) {
        size_t count = 0;
        for (const zOID& id : MailTitled("Undeliverable: " + theTitle))
            count += id.IsInStore(kSecondaryIndex) ? 1 : 0;
        return count;
    };
    auto checkMail = [&] {
        {
            zItemLocker locker(kTaskManagerzOID);
            auto* list = locker.GetPtrAs<zSMTaskManager>();
            ASSERT_NE(list, nullptr);
            list->DoThisNext(list->IndexOf(kCheckMailTaskzOID));
        }
        ASSERT_TRUE(Eventually([&] { return IsTaskListWorkedOff() && zReplicateWaiter::GetLiveCount() == 0; }))
            << myService.ReadLog();
    };

    bounce("First ", 3);
    checkMail();
    for (const char* title : {"First 0", "First 1", "First 2"})
        ASSERT_EQ(whole(title), 1u) << title;

    // Deleted in the Mail window; the window's close takes it out.
    const zOID deleted = MailTitled("Undeliverable: First 1").front();
    OpenFolderWindow(kMailTopFolderzOID);
    const int32_t row = GridOf(kMailTopFolderzOID)->GetNavigator()->GetRowIndex(
        GridOf(kMailTopFolderzOID)->GetNavigator()->FindRowByzOID(deleted));
    ASSERT_GE(row, 0);
    cUiDriver::Click(*GridOf(kMailTopFolderzOID), RowPoint(kMailTopFolderzOID, row));
    cUiDriver::SendKey(*GridOf(kMailTopFolderzOID), VK_DELETE);
    ASSERT_TRUE(myDriver->RunUntilIdle());
    cUiDriver::OpenMenuBarPopup(*myApp->GetMDIFrame(), Popup("Window"));
    ASSERT_TRUE(cUiDriver::ClickMenuItem(Popup("Window"), zzKesApp::ID_CMD_CLOSE_ALL_WINDOWS));
    ASSERT_TRUE(Eventually([&] { return MailTitled("Undeliverable: First 1").empty(); }));

    bounce("Second ", 2);
    const uint64_t mark = myService.TraceMark();
    checkMail();
    EXPECT_EQ(TraceCount(mark, "out 4097 class 61 #"), 2u) << "only the new mail is fetched";
    for (const char* title : {"First 0", "First 2", "Second 0", "Second 1"})
        EXPECT_EQ(whole(title), 1u) << title;
    EXPECT_TRUE(MailTitled("Undeliverable: First 1").empty()) << "the deleted message stays out";

    // The list the next check leaves out is kept with the folder.
    StopClient();
    const uint64_t restart = myService.TraceMark();
    StartClient();
    EXPECT_EQ(TraceCount(restart, " class 2064 #"), 1u) << "the connection's Check Mail asked again";
    EXPECT_EQ(TraceCount(restart, "out 4097 class 61 #"), 0u);
    EXPECT_TRUE(MailTitled("Undeliverable: First 1").empty());
    EXPECT_EQ(whole("Second 1"), 1u);
}
