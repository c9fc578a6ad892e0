// Mail in its windows, the real client against the real local service: a received message opens
// in the message viewer with the reading commands; Reply, clicked, opens the answer to write,
// addressed to the sender; typed and sent with the Send button it leaves through the task list
// and reaches the service. New Mail Message from the menu bar opens an empty message; Send
// without an address says so and keeps the window; closing a changed message asks first.

#include "items/item_creation_context.h"
#include "itemviewers/message_viewer.h"
#include "messaging/mail_msg.h"
#include "platform/ui/menu.h"
#include "tests/e2e/e2e_fixture.h"
#include "tests/fixtures/ui/ui_driver.h"
#include "text/plain_text_viewer.h"
#include "text/text_panorama.h"
#include "viewers/inspector_director.h"
#include "viewers/viewer_window.h"

namespace {

constexpr uint16_t kNewMailMessage = 8472, kCloseAllWindows = 8487;

class MailWindowsEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        Seed(MailTree({"demo", "second"}, "Title: Desk meeting\nFrom: second\n\nAt nine.\n"));
        StartService();
    }

    static zVWMessage* ShownMessage(const zOID& theItem)
    {
        zInspectorDirector* director = zInspectorDirector::FindForItem(theItem);
        auto* viewer = director ? dynamic_cast<zVWMessage*>(director->GetViewer(0)) : nullptr;
        return viewer && viewer->IsState(zVWView::VW_LAID_OUT_STATE) ? viewer : nullptr;
    }

    void Type(cView& theView, std::string_view theText)
    {
        cUiDriver::Click(theView);
        cUiDriver::TypeText(theView, theText);
        EXPECT_TRUE(myDriver->RunUntilIdle());
    }
    static cView& Body(zVWItem& theTop)
    {
        cView* body = TextBodyOf(theTop);
        EXPECT_NE(body, nullptr);
        return *body;
    }
};

}   // namespace

TEST_F(MailWindowsEndToEndTest, AReceivedMessageIsAnsweredFromItsWindowAndTheAnswerReachesTheSender)
{
    StartClient();
    ASSERT_TRUE(Eventually([&] { return !MailTitled("Desk meeting").empty(); })) << myService.ReadLog();
    const zOID received = MailTitled("Desk meeting").front();
    zMailMsg::OpenInWindow(received);
    ASSERT_TRUE(Eventually([&] { return ShownMessage(received) != nullptr; })) << Notices();
    ASSERT_TRUE(myDriver->RunUntilIdle());
    zVWMessage& reading = *ShownMessage(received);
    EXPECT_FALSE(reading.IsEditable());
    // Reading commands only.
    EXPECT_TRUE(DesignButton(reading, "Reply")->IsEnabled());
    EXPECT_TRUE(DesignButton(reading, "Forward")->IsEnabled());
    EXPECT_EQ(reading.QueryCommand(zVWMessage::kCmdSend), 0);

    const size_t windows = myApp->GetDocWindowCount();
    ClickDesignButton(reading, "Reply");
    zVWMessage* writing = WaitForNewMessageWindow(windows);
    ASSERT_NE(writing, nullptr);
    ASSERT_TRUE(writing->IsEditable());
    const zOID answer = writing->GetItemzOID();
    {
        zItemLocker locker(answer);
        auto* message = locker.GetPtrAs<zMailMsg>();
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->GetToDisplay().Std(), "second");
        ASSERT_TRUE(message->GetReplyToLink().has_value());
        EXPECT_EQ(*message->GetReplyToLink()->GetzOID(), received);
    }
    Type(Body(*writing), "I will be there.");
    const uint64_t mark = myService.TraceMark();
    ClickDesignButton(*writing, "Send");
    // The window closes; the message leaves through the system task list at once.
    ASSERT_TRUE(Eventually([&] { return zInspectorDirector::FindForItem(answer) == nullptr; })) << Notices();
    ASSERT_TRUE(Eventually([&] { return DeliveriesTo(mark, "second") == 1; })) << myService.ReadLog();
    const zOID sent = Permanent(answer);
    ASSERT_TRUE(Eventually([&] {
        zItemLocker locker(sent);
        auto* message = locker.GetPtrAs<zMailMsg>();
        return message && message->IsSavedCopy();
    })) << "a copy is kept in Sent Mail";
    EXPECT_FALSE(zItemCreationContextCollection::IsBeingCreated(sent));
    StopClient();
}

TEST_F(MailWindowsEndToEndTest, NewMailFromTheMenuBarAsksForAnAddressAndForADiscard)
{
    StartClient();
    size_t windows = myApp->GetDocWindowCount();
    ASSERT_TRUE(Choose("Options", kNewMailMessage));
    zVWMessage* writing = WaitForNewMessageWindow(windows);
    ASSERT_NE(writing, nullptr);
    ASSERT_TRUE(writing->IsEditable());
    const zOID draft = writing->GetItemzOID();
    {
        zItemLocker locker(draft);
        ASSERT_NE(locker.GetPtrAs<zMailMsg>(), nullptr);
        EXPECT_TRUE(locker.GetPtrAs<zMailMsg>()->GetToDisplay().IsEmpty());
    }
    Type(Body(*writing), "Hello.");

    // Send without a recipient: the box says why, and the window stays.
    ClickDesignButton(*writing, "Send");
    ASSERT_GT(myRecorder->GetCount(), 0u);
    EXPECT_EQ(myRecorder->Last().myNumber, zVWMessage::kOneButtonBox);
    EXPECT_EQ(myRecorder->Last().myTitle.Std(), "Send");
    EXPECT_EQ(myRecorder->Last().myText.Std(),
              "This message cannot be sent because it has not been addressed.  If you want to send it, please enter an "
              "address in the To: field.");
    ASSERT_NE(zInspectorDirector::FindForItem(draft), nullptr);

    // Saved by that Send, it is in Drafts; a further change asks before it is thrown away.
    writing = ShownMessage(draft);
    ASSERT_NE(writing, nullptr);
    Type(Body(*writing), " More.");
    myRecorder->AnswerNextBox(3);
    EXPECT_TRUE(Choose("Window", kCloseAllWindows));
    EXPECT_EQ(myRecorder->Last().myTitle.Std(), "Discard Changes To Mail Message");
    EXPECT_NE(zInspectorDirector::FindForItem(draft), nullptr) << "Cancel keeps the window";
    myRecorder->AnswerNextBox(2);
    EXPECT_TRUE(Choose("Window", kCloseAllWindows));
    ASSERT_TRUE(Eventually([&] { return zInspectorDirector::FindForItem(draft) == nullptr; })) << Notices();
    EXPECT_EQ(myRecorder->Last().myAnswer, 2);
    StopClient();
}
