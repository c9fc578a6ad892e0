// Changing the password through the dialog, against the real local service: the request goes out
// under a response waiter, the service's answer comes back to the dialog, and the password taken
// there is the one the next session logs in with; a wrong current password is refused by the
// service and changes nothing here.

#include "shell/change_password_dialog.h"
#include "shell/user.h"
#include "tests/e2e/e2e_fixture.h"

namespace {

const std::map<std::string, std::string> kTree{
    {"top/folder.txt", "Id: SUPERFOLDER\nTitle: Orvane Central\n"},
};

class ChangePasswordEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        Seed(kTree);
        StartService();
    }

    // Runs the dialog with theOld and theNew typed in and Change pressed; answers its end code.
    int ChangeThrough(const std::string& theOld, const std::string& theNew)
    {
        myDriver->AnswerNextDialog([=](cDialogBox& d) {
            d.SetControlText(zChangePasswordDialog::kOldField, theOld);
            d.SetControlText(zChangePasswordDialog::kNewField, theNew);
            d.SetControlText(zChangePasswordDialog::kConfirmField, theNew);
            d.ControlChanged();
            cUiDriver::PressButton(d, zChangePasswordDialog::kChangeButton);
        });
        zChangePasswordDialog dialog(myApp.get());
        EXPECT_TRUE(dialog.IsShown());
        return dialog.GetEndCode();
    }

    static zUser& User() { return *dynamic_cast<zUser*>(GetAppUser()); }
};

TEST_F(ChangePasswordEndToEndTest, TheServiceTakesTheNewPasswordAndTheNextSessionLogsInWithIt)
{
    StartClient(true, "second", "second-pw");
    User().SetPassword("second-pw");
    myRecorder->ClearRecords();
    const uint64_t mark = myService.TraceMark();
    EXPECT_EQ(ChangeThrough("second-pw", "fresh-pw"), 2);
    EXPECT_TRUE(myService.WaitForTrace(mark, "password change done", ClientTurn()));
    EXPECT_EQ(User().CheckPassword("fresh-pw"), 1);
    EXPECT_EQ(Notices(), "");

    StopClient();
    StartClient(true, "second", "fresh-pw");
    EXPECT_TRUE(IsConnected());
}

TEST_F(ChangePasswordEndToEndTest, APasswordTheServiceDoesNotKnowIsRefusedThereAndKeptHere)
{
    StartClient(true, "second", "second-pw");
    // The local copy says otherwise than the service: only the service can refuse.
    User().SetPassword("stale-pw");
    const uint64_t mark = myService.TraceMark();
    EXPECT_EQ(ChangeThrough("stale-pw", "fresh-pw"), 2);
    EXPECT_TRUE(myService.WaitForTrace(mark, "password change refused", ClientTurn()));
    EXPECT_NE(Notices().find(std::to_string(zChangePasswordDialog::kRefused)), std::string::npos);
    EXPECT_EQ(User().CheckPassword("stale-pw"), 1);
}

}   // namespace
