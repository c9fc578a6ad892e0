// Opening an item that must first come from the service, against the real local service: on line
// the item is fetched under the hidden wait, and an item held with its content opens at once; off
// line the "Open" dialog connects (or fails to, with 13398), or puts the item into the Inbox.

#include "platform/ui/control.h"
#include "platform/ui/push_button.h"
#include "protocol/connection_helper.h"
#include "protocol/item_request.h"
#include "shell/user.h"
#include "tests/e2e/e2e_fixture.h"

namespace {

// Keyed by path in the seeded tree. SetUp looks the article up by the same path, and at() throws
// if the two differ, so rename both together.
const std::map<std::string, std::string> kTree{
    {"top/folder.txt", "Id: SUPERFOLDER\nTitle: Orvane Central\n"},
    {"top/10-storms.article", "Title: Spring Storms\n\nRain all week.\n"},
};

class ConnectOnDemandTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        myStorms = Seed(kTree).at("top/10-storms.article");
    }

    // A button the dialog does not have counts as disabled, so a false result alone does not tell
    // the two apart.
    static bool IsEnabled(cDialogBox& theDialog, uint16_t theButton)
    {
        cControl* button = theDialog.GetControl(theButton);
        return button && button->IsEnabled();
    }

    zOID myStorms;
};

TEST_F(ConnectOnDemandTest, OnLineAMissingItemIsFetchedUnderTheWaitAndAHeldOneOpensAtOnce)
{
    StartService();
    StartClient();
    // Starts false, so the test also fails if no dialog ever ran. The handler presses nothing: the
    // wait has to end by itself once the item is here.
    bool isHidden = false;
    myDriver->AnswerNextDialog([&](cDialogBox& d) { isHidden = !d.IsVisible(); });
    zConnectionHelper helper(nullptr, myStorms, {}, false);
    EXPECT_EQ(helper.MakeItemAvailable(), zConnectionHelper::kConnect);
    EXPECT_TRUE(isHidden);
    EXPECT_TRUE(IsStored(myStorms));

    // Marked after the first fetch, so only requests of the second call count. That call has no
    // answer queued, as the first used up the only one.
    const uint64_t mark = myService.TraceMark();
    EXPECT_EQ(helper.MakeItemAvailable(), zConnectionHelper::kConnect);
    EXPECT_EQ(RequestsSince(mark, zItemRequestSM::kClassID), 0u);
    EXPECT_EQ(myDriver->GetPendingAnswerCount(), 0u);
}

TEST_F(ConnectOnDemandTest, OffLineTheOpenDialogConnectsAndEndsOnceTheConnectionIsUp)
{
    StartService();
    StartClient(false);
    ASSERT_FALSE(IsConnected());
    // Set before the dialog's Connect needs it; the cast skips this if the application's user is
    // null or of another type.
    if (auto* user = dynamic_cast<zUser*>(GetAppUser()))
        user->SetPassword("orvane");
    // Starts as the opposite of what is expected, so only the handler can make it false.
    bool canAdd = true;
    myDriver->AnswerNextDialog([&](cDialogBox& d) {
        canAdd = IsEnabled(d, zConnectionHelper::kAddToInbox);
        cUiDriver::PressButton(d, zConnectionHelper::kConnect);
    });
    zConnectionHelper helper(nullptr, myStorms, {}, true);
    EXPECT_EQ(helper.MakeItemAvailable(), zConnectionHelper::kConnect);
    EXPECT_FALSE(canAdd) << "an item that is not here cannot wait in the Inbox";
    EXPECT_TRUE(IsConnected());
}

TEST_F(ConnectOnDemandTest, AConnectionThatFailsEndsTheDialogWithTheHostConnectionFailure)
{
    StartService();
    StartClient(false);
    // Stopped only after the client is up and still off line, so the failure arises when Connect
    // is pressed.
    ASSERT_EQ(myService.Stop(), 0);
    myDriver->AnswerNextDialog([](cDialogBox& d) { cUiDriver::PressButton(d, zConnectionHelper::kConnect); });
    // Both answers are arranged beforehand, because MakeItemAvailable runs the dialog before it
    // returns.
    PressOkAfterFailure();
    zConnectionHelper helper(nullptr, myStorms, {}, true);
    // Stays 0 if nothing is thrown, which then fails the comparison with kCode.
    uint16_t code = 0;
    try {
        helper.MakeItemAvailable();
    } catch (const xHostConnectionFailure& failure) {
        code = failure.GetCode();
    }
    EXPECT_EQ(code, xHostConnectionFailure::kCode);
    EXPECT_FALSE(IsConnected());
}

TEST_F(ConnectOnDemandTest, OffLineAStoredItemCanWaitInTheInbox)
{
    StartService();
    StartClient();
    // Fetched on line first, then the client is restarted off line, so the item can only come from
    // the store.
    ASSERT_EQ(Fetch(myStorms), 0);
    StopClient();
    StartClient(false);
    ASSERT_TRUE(IsStored(myStorms));
    bool canAdd = false;
    myDriver->AnswerNextDialog([&](cDialogBox& d) {
        canAdd = IsEnabled(d, zConnectionHelper::kAddToInbox);
        // With the button disabled the dialog is cancelled instead, so the test ends and fails on
        // the checks below.
        if (canAdd)
            cUiDriver::PressButton(d, zConnectionHelper::kAddToInbox);
        else
            d.EndDialog(zConnectionHelper::kCancel);
    });
    zConnectionHelper helper(nullptr, myStorms, {}, false);
    EXPECT_EQ(helper.MakeItemAvailable(), zConnectionHelper::kAddToInbox);
    EXPECT_TRUE(canAdd);
    // The returned answer alone does not show that the item was filed, so the Inbox's children are
    // searched too.
    const std::vector<zOID> inbox = ChildrenOf(kInboxFolderzOID);
    EXPECT_NE(std::find(inbox.begin(), inbox.end(), myStorms), inbox.end());
}

}   // namespace
