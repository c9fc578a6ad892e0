// What goes wrong in a member's day, with the sample content, the real client against the real
// local service: a service that sends a message too long for a frame, a damaged frame or a
// message that cannot be read ends the session, the menu offers Connect again and the program
// goes on with its store; the service's idle disconnect warns first and then drops the line; and the program killed
// in the middle of the day opens its store at the next start with everything it had taken in.

#include "documents/article.h"
#include "messaging/mail_msg.h"
#include "protocol/debug_message.h"
#include "store/object_store_settings.h"
#include "shell/status_panel.h"
#include "shell/toolbar.h"
#include "shell/user.h"
#include "tests/e2e/day_fixture.h"
#include "tests/support/orvane_process.h"

#include <csignal>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class DayFailuresTest : public DayTest {
protected:
    void SetUp() override
    {
        DayTest::SetUp();
        StartService();
        // What the store holds stays when the line goes, so that the test sees what a failure did.
        myMoreProfile = "[SERVICES]\nNOPRUNE=1\n";
    }
    // Well before the circuits' 30-s tick: a failed line ends the session at once.
    bool EventuallyOffLine()
    {
        return myDriver->RunUntil(
            [&] {
                return !IsConnected() && myApp->GetConnection() == nullptr
                       && Popup("Options").GetItemText(zzKesApp::ID_CMD_CONNECT).Std() == myOffLineText;
            },
            std::chrono::seconds(20));
    }
    void NoteOffLineText() { myOffLineText = Popup("Options").GetItemText(zzKesApp::ID_CMD_CONNECT).Std(); }
    std::string myOffLineText;

    // Filed in Custom, so that the store's removal of items in no folder leaves it.
    static void KeepInCustom(const zOID& theItem)
    {
        zItemLocker locker(kCustomFolderzOID);
        auto* custom = locker.GetPtrAs<zFolder>();
        ASSERT_NE(custom, nullptr);
        custom->AddChild(theItem, kEndPositionzOID, 1);
        locker.Unlock();
        ASSERT_TRUE(Holds(kCustomFolderzOID, theItem));
    }
};

}   // namespace

TEST_F(DayFailuresTest, AnUnreadableAnswerEndsTheSessionAndTheStoreStays)
{
    const char* faults[] = {
        "oversize 4101",
        "badframe crc",
        "garbage 64",
    };
    const zOID storms = ID("top/10-news/20-spring-storms.article");
    for (const char* fault : faults) {
        SCOPED_TRACE(fault);
        StartClient(false);
        NoteOffLineText();
        ConnectAs();
        ASSERT_NE(Popup("Options").GetItemText(zzKesApp::ID_CMD_CONNECT).Std(), myOffLineText);
        ASSERT_EQ(Fetch(storms), 0) << myService.ReadLog();
        KeepInCustom(storms);
        ASSERT_EQ(myService.Control(fault).back(), "ok");
        // What the user sees of it: the menu offers Connect again, the toolbar says so.
        EXPECT_TRUE(EventuallyOffLine()) << Notices() << myService.ReadLog();
        EXPECT_TRUE(myDriver->RunUntilIdle());
        EXPECT_EQ(std::string(myApp->GetToolbar()->GetStatusPanel()->GetText()), "Not Connected");
        EXPECT_TRUE(IsStored(storms, kSecondaryIndex)) << "what came before stays";
        StopClient();
        StartClient(false);
        EXPECT_TRUE(IsStored(storms, kSecondaryIndex)) << "and is there after a restart";
        StopClient();
    }
}

// A message whose fields are cut short is dropped where it is read: the session and the store go
// on, and the next request is answered.
TEST_F(DayFailuresTest, AMessageCutShortIsDroppedAndTheSessionGoesOn)
{
    const zOID storms = ID("top/10-news/20-spring-storms.article");
    const zOID rail = ID("top/10-news/30-light-rail.article");
    StartConnected();
    ASSERT_EQ(Fetch(storms), 0) << myService.ReadLog();
    KeepInCustom(storms);
    const uint64_t mark = myService.TraceMark();
    // A status (2087) cut off after its code.
    ASSERT_EQ(myService.Control("raw 4101 27080100000000").back(), "ok");
    ASSERT_TRUE(myService.WaitForTrace(mark, "out 4101", ClientTurn()));
    EXPECT_EQ(Fetch(rail), 0) << myService.ReadLog();
    KeepInCustom(rail);
    EXPECT_TRUE(IsConnected());
    EXPECT_TRUE(IsStored(storms, kSecondaryIndex));
    EXPECT_TRUE(IsStored(rail, kSecondaryIndex));
}

TEST_F(DayFailuresTest, TheServicesIdleDisconnectWarnsFirstAndThenDropsTheLine)
{
    StartClient(false);
    NoteOffLineText();
    ConnectAs();
    const uint64_t mark = myService.TraceMark();
    ASSERT_EQ(myService.Control("idle 120").back(), "ok");
    // The service's clock moves on past the warning, a minute before the end.
    AnswerServerNotification();
    ASSERT_EQ(myService.Control("advance 61000").back(), "ok");
    ASSERT_TRUE(Eventually([&] { return WasShown("Your session has been idle and will be disconnected soon."); }))
        << Notices() << myService.ReadLog();
    EXPECT_TRUE(IsConnected()) << "a warning only";
    ASSERT_EQ(myService.Control("advance 61000").back(), "ok");
    ASSERT_TRUE(EventuallyOffLine()) << Notices() << myService.ReadLog();
    EXPECT_TRUE(myService.WaitForTrace(mark, "BYE 1", ClientTurn()));
    EXPECT_FALSE(myApp->IsQuitting());
    ASSERT_EQ(myService.Control("idle 0").back(), "ok");
    ConnectAs();
}

// The program is killed in the middle of the day: a message it sent has been taken by the service
// and a download is under way. At the next start its store opens as the kill left it: what the
// service acknowledged is there, and the download left nothing that counts as whole.
TEST_F(DayFailuresTest, KilledInTheMiddleOfTheDayTheStoreOpensWithEverythingAcknowledged)
{
    const zOID storms = ID("top/10-news/20-spring-storms.article");
    const zOID wallpaper = ID("top/30-library/10-orvane-notepad.libmsg");
    // The program runs in a child process of its own, which kills itself with SIGKILL once it is
    // in the middle of its work; it says through the pipe how far it came.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ends[0]);
        auto say = [&](const std::string& theText) {
            if (::write(ends[1], theText.data(), theText.size()) < 0)
                ::_exit(3);
        };
        auto check = [&](bool theIsTrue, const std::string& theWhat) {
            if (!theIsTrue) {
                say("failed: " + theWhat + "\n" + Notices());
                ::_exit(1);
            }
        };
        StartConnected();
        check(IsConnected(), "no session");
        // The kill comes before the idle write-back has run: only what the store committed counts.
        zObjectStoreSettings::Get().myNumToWriteThroughAtOneTime = 0;
        check(Fetch(storms) == 0, "the article did not come");
        KeepInCustom(storms);
        const zOID made = zMailMsg::Create();
        {
            zItemLocker locker(made);
            auto* message = locker.GetPtrAs<zMailMsg>();
            check(message != nullptr, "no message");
            message->SetTitle("Before the storm");
            message->SetToDisplay("second");
            uint16_t status = 0xFFFF;
            message->Send(zMailMsg::kUserSend, status);
            check(status == 0, "the send was refused");
        }
        const uint64_t mark = myService.TraceMark();
        check(Eventually([&] { return DeliveriesTo(mark, "second") == 1; }), "the service did not take the message");
        const zOID sent = Permanent(made);
        check(Eventually([&] {
                  zItemLocker locker(sent);
                  auto* message = locker.GetPtrAs<zMailMsg>();
                  return message && message->IsSavedCopy();
              }),
              "the message was not filed as sent");
        // A download held to a crawl, killed once it has begun.
        check(myService.Control("throttle 100").back() == "ok", "no throttle");
        const uint64_t before = myService.TraceMark();
        uint16_t status = 0;
        zReplicateWaiter::StartFor(wallpaper, zReplicateParameters(0x2FC0, 6), 6, status);
        check(Eventually([&] { return RequestsSince(before, 2054) > 0; }), "the download did not start");
        say("killed " + std::to_string(sent.GetFirstHalf()) + " " + std::to_string(sent.GetSecondHalf()));
        ::raise(SIGKILL);
        ::_exit(2);
    }
    ::close(ends[1]);
    std::string said;
    char buffer[4096];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, size_t(got));
    ::close(ends[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << said;
    ASSERT_EQ(said.rfind("killed ", 0), 0u) << said;
    std::istringstream halves(said.substr(7));
    uint32_t first = 0, second = 0;
    ASSERT_TRUE(halves >> first >> second) << said;
    const zOID sent = zOID::FromHalves(first, second);
    ASSERT_EQ(myService.Control("throttle 0").back(), "ok");

    // Started again off line, and then with the service.
    StartClient(false);
    EXPECT_TRUE(IsStored(storms, kSecondaryIndex));
    EXPECT_TRUE(Holds(kMailSentFolderzOID, sent)) << "acknowledged, so kept";
    EXPECT_TRUE(ChildrenOf(kMailOutgoingFolderzOID).empty()) << "and not sent again";
    {
        zItemLocker locker(wallpaper);
        auto* item = locker.GetPtrAs<zItem>();
        EXPECT_TRUE(!item || item->GetMissingContent(0x2FC0) != 0) << "a cut download is not whole";
    }
    const uint64_t mark = myService.TraceMark();
    ConnectAs();
    EXPECT_EQ(Fetch(wallpaper), 0) << myService.ReadLog();
    EXPECT_EQ(DeliveriesTo(mark, "second"), 0u);
}
