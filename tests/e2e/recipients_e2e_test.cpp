// Recipients typed into a new message's To: field, one per line as the user separates them with
// Return: each becomes an address of its own, the service delivers to each, and the copy in Sent
// Mail still lists them one per line after a restart.

#include "itemviewers/message_viewer.h"
#include "itemviewers/name_value_text_viewer.h"
#include "messaging/mail_msg.h"
#include "platform/ui/win_constants.h"
#include "tests/e2e/day_fixture.h"

#include <string>

namespace {

class RecipientsEndToEndTest : public DayTest {
protected:
    void SetUp() override
    {
        DayTest::SetUp();
        StartService();
    }
    static std::vector<std::string> ToAddresses(const zOID& theMessage)
    {
        std::vector<std::string> addresses;
        zItemLocker locker(theMessage);
        auto* message = locker.GetPtrAs<zMailMsg>();
        zItemLocker body;
        ListOfzAddress* list = message ? message->GetToList(body) : nullptr;
        for (uint16_t at = 0; list && at < list->GetCount(); ++at)
            addresses.push_back(list->Get(at)->GetAddress().Std());
        return addresses;
    }
};

} // namespace

TEST_F(RecipientsEndToEndTest, TwoAddressesOnTwoLinesOfToAreSentToBoth)
{
    StartConnected();
    const size_t before = myApp->GetDocWindowCount();
    ASSERT_TRUE(ChooseFromNewMenu(8472));
    zVWMessage* writing = WaitForNewMessageWindow(before);
    ASSERT_NE(writing, nullptr);
    const zOID made = writing->GetItemzOID();
    cView* to = Field(*writing, "To:");
    TypeInto(to, "second");
    cUiDriver::SendKey(*to, VK_RETURN);
    cUiDriver::TypeText(*to, "  IN:echo@example.org");
    cUiDriver::SendKey(*to, VK_RETURN);
    TypeInto(Field(*writing, "Subject:"), "Two of them");
    const uint64_t mark = myService.TraceMark();
    ClickDesignButton(*writing, "Send");
    ASSERT_TRUE(Eventually([&] { return zInspectorDirector::FindForItem(made) == nullptr; })) << Notices();

    ASSERT_TRUE(Eventually([&] { return DeliveriesTo(mark, "second") == 1; })) << Notices() << myService.ReadLog();
    EXPECT_TRUE(Eventually([&] { return myService.WaitForTrace(mark, "to the gateway in ", 0); }));
    const zOID sent = Permanent(made);
    ASSERT_TRUE(Eventually([&] { return Holds(kMailSentFolderzOID, sent); })) << Notices();
    EXPECT_EQ(ToAddresses(sent), (std::vector<std::string>{"second", "echo@example.org"}));

    // After a restart the copy's To: line shows both, one per line.
    StopClient();
    StartClient(false);
    EXPECT_EQ(ToAddresses(sent), (std::vector<std::string>{"second", "echo@example.org"}));
    zItemLocker locker(sent);
    auto* message = locker.GetPtrAs<zMailMsg>();
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetToDisplay().Std(), "second\r\nIN:echo@example.org");
}
