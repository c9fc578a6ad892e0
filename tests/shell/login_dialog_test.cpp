// The login dialog and the enter-password dialog as the user meets them after start-up; the
// profile's bytes are checked after each path.

#include "platform/frame/time_stamp.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/push_button.h"
#include "protocol/connection_helper.h"
#include "shell/enter_password_dialog.h"
#include "shell/login_dialog.h"
#include "shell/user.h"
#include "tests/fixtures/frame/secret_store_stand_in.h"
#include "tests/shell/connection_fixture.h"
#include "tests/shell/shell_fixture.h"

#include <chrono>
#include <string>

namespace {

// Drives the dialogs through scripted answers while the program itself runs. A test puts its
// answer in myBeforeInit, which has to be set before Start, then starts with a profile text and
// runs the loop until idle. The answer runs while the dialog is open, so checks on its controls
// sit inside it, and results needed later go out through locals captured by reference. After that
// the test body looks at what remains: the profile, the secret store, the user object or the
// recorded notices.
class LoginDialogTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // Set after the base SetUp so that this value stands; the tests here answer the login
        // dialog themselves.
        myClosesLogin = false;
    }
    // A profile whose HASH holds a digest of thePassword.
    static std::string ProfileWithPassword(const std::string& thePassword, const std::string& theMore = {})
    {
        // theMore follows the HASH line directly, so it has to open a section of its own or its
        // keys would fall under Security.
        return "[Security]\nUSER=Pat Member\nHASH=" + zUser::MakeDigest(thePassword) + "\n" + theMore;
    }
    static bool IsEnabled(cDialogBox& theDialog, uint16_t theId) { return theDialog.GetPushButton(theId)->IsEnabled(); }
    void ExpectNotInProfile(const std::string& thePassword)
    {
        // Searches the whole file, so the plain password would be found under any key.
        EXPECT_EQ(myHome.ReadFile("orvane.ini").find(thePassword), std::string::npos);
    }

    // As a fixture member it exists before SetUp and is new for each test, so a secret can be
    // stored before Start.
    cSecretStoreStandIn mySecrets;
};

TEST_F(LoginDialogTest, ButtonsFollowThePasswordFieldAndTheStoredDigest)
{
    for (bool hasDigest : {false, true}) {
        SCOPED_TRACE(hasDigest ? "digest stored" : "first run");
        // Shows that the answer really ran; if no dialog opened, the checks inside it would be
        // skipped without a failure.
        bool isSeen = false;
        myBeforeInit = [&] {
            myDriver->AnswerNextDialog([&](cDialogBox& d) {
                isSeen = true;
                EXPECT_EQ(d.GetTemplateId(), zLoginDialog::kTemplateID);
                EXPECT_FALSE(IsEnabled(d, zLoginDialog::kConnectButton));
                EXPECT_FALSE(IsEnabled(d, zLoginDialog::kDontConnectButton));
                cUiDriver::TypeText(*d.GetEditControl(zLoginDialog::kPasswordField), "tiger");
                EXPECT_TRUE(IsEnabled(d, zLoginDialog::kConnectButton));
                // Working off line needs a stored digest to test the password against, so on a
                // first run typing enables Connect alone.
                EXPECT_EQ(IsEnabled(d, zLoginDialog::kDontConnectButton), hasDigest);
                d.GetEditControl(zLoginDialog::kPasswordField)->SetText("");
                // The text was set directly rather than typed, so the dialog is told of the change
                // by hand.
                d.ControlChanged();
                EXPECT_FALSE(IsEnabled(d, zLoginDialog::kConnectButton));
                EXPECT_FALSE(IsEnabled(d, zLoginDialog::kDontConnectButton));
                d.EndDialog(3);
            });
        };
        Start(hasDigest ? ProfileWithPassword("tiger") : "[Security]\nUSER=Pat Member\n");
        myDriver->RunUntilIdle();
        EXPECT_TRUE(isSeen);
        // Each round is a full program start, so the first has to be taken down before the next.
        // The framework calls TearDown again after the body, so it must bear a repeated call.
        TearDown();
    }
}

TEST_F(LoginDialogTest, ARememberedPasswordIsTypedAndTheLastUpdateShown)
{
    // Stored under the same name as the profile's USER, and before Start, so that it is there when
    // the dialog opens.
    mySecrets.Store("Pat Member", "tiger");
    std::string theName;
    std::string theUpdate;
    myBeforeInit = [&] {
        myDriver->AnswerNextDialog([&](cDialogBox& d) {
            cDynString theText;
            d.GetControlText(zLoginDialog::kNameText, theText);
            theName = theText.Std();
            d.GetControlText(zLoginDialog::kLastUpdateText, theText);
            theUpdate = theText.Std();
            EXPECT_TRUE(IsEnabled(d, zLoginDialog::kConnectButton)) << "the kept password is in the field";
            EXPECT_TRUE(IsEnabled(d, zLoginDialog::kDontConnectButton));
            d.EndDialog(3);
        });
    };
    Start(ProfileWithPassword("tiger", "[Preferences]\nEnterPassword=1\n"));
    myDriver->RunUntilIdle();
    EXPECT_EQ(theName, "Pat Member");
    EXPECT_EQ(theUpdate, "Last update time not available");

    const cTimeStamp theTime(12, 9, 1992, 0, 20);
    // %%1 takes the time and %%2 the date: hour 0, minute 20 gives 00:20. The date is taken from
    // theTime itself, so the test doesn't fix its format.
    EXPECT_EQ(zLoginDialog::LastUpdateText("Your last update was at %%1 on %%2", theTime),
              "Your last update was at 00:20 on " + std::string(theTime.GetDateText(true).View()));
}

TEST_F(LoginDialogTest, DontConnectTakesOnlyTheRightPasswordAndWritesNoPassword)
{
    myBeforeInit = [&] {
        myDriver->AnswerNextDialog([&](cDialogBox& d) {
            cUiDriver::TypeText(*d.GetEditControl(zLoginDialog::kPasswordField), "wrong");
            cUiDriver::PressButton(d, zLoginDialog::kDontConnectButton);
            EXPECT_FALSE(d.IsEnded()) << "back to editing";
            // A failed ASSERT leaves only this lambda, not the test; it keeps Last from being read
            // with no record there.
            ASSERT_EQ(myRecorder->GetCount(), 1u);
            EXPECT_EQ(myRecorder->Last().myNumber, zLoginDialog::kWrongPasswordNotice);
            // Blanks around the password don't count: " tiger " is accepted, and the user object
            // later holds "tiger".
            d.GetEditControl(zLoginDialog::kPasswordField)->SetText(" tiger ");
            d.ControlChanged();
            cUiDriver::PressButton(d, zLoginDialog::kDontConnectButton);
            EXPECT_TRUE(d.IsEnded());
        });
        // The start opens the channel changer, which off line asks to connect for it first.
        myDriver->AnswerNextDialog([](cDialogBox& d) { cUiDriver::PressButton(d, zConnectionHelper::kCancel); });
    };
    Start(ProfileWithPassword("tiger"));
    myDriver->RunUntilIdle();
    // Two answers were queued, so zero left means that both dialogs opened.
    EXPECT_EQ(myDriver->GetPendingAnswerCount(), 0u);
    const auto* theUser = dynamic_cast<const zUser*>(GetAppUser());
    ASSERT_NE(theUser, nullptr);
    EXPECT_EQ(theUser->GetPassword(), "tiger") << "known for this run";
    ExpectNotInProfile("tiger");
    EXPECT_TRUE(mySecrets.GetSecrets().empty());
}

TEST_F(LoginDialogTest, AFailedConnectionGoesBackToEditingAndAnUpgradeStoresNoPassword)
{
    myBeforeInit = [&] {
        myDriver->AnswerNextDialog([&](cDialogBox& d) {
            cUiDriver::TypeText(*d.GetEditControl(zLoginDialog::kPasswordField), "tiger");
            // Nothing listens at the service's port: the attempt fails and comes back as 8706.
            cUiDriver::PressButton(d, zLoginDialog::kConnectButton);
            // Runs the loop from inside the answer, so the dialog is still open when the attempt
            // fails.
            EXPECT_TRUE(myDriver->RunUntil([&] { return !myApp->IsConnecting(); }, std::chrono::seconds(60)));
            EXPECT_FALSE(d.IsEnded());
            EXPECT_TRUE(d.GetEditControl(zLoginDialog::kPasswordField)->IsEnabled());
            EXPECT_TRUE(IsEnabled(d, zLoginDialog::kQuitButton));
            EXPECT_TRUE(IsEnabled(d, zLoginDialog::kConnectButton));
            // An upgrade answers 8705 without a session: the dialog closes, nothing is stored.
            d.HandleCommand(zzKesApp::ID_CMD_CONNECTED, nullptr, 1);
            EXPECT_TRUE(d.IsEnded());
        });
    };
    Start("[Security]\nUSER=Pat Member\n" + ServiceProfile(ClosedLoopbackPort()));
    myDriver->RunUntilIdle();
    // Looks for the key, not the password, so a stored digest would fail the test too.
    EXPECT_EQ(myHome.ReadFile("orvane.ini").find("HASH"), std::string::npos);
}

TEST_F(LoginDialogTest, QuitEndsTheProgram)
{
    myBeforeInit = [&] {
        myDriver->AnswerNextDialog([](cDialogBox& d) { cUiDriver::PressButton(d, zLoginDialog::kQuitButton); });
    };
    Start("[Security]\nUSER=Pat Member\n");
    EXPECT_TRUE(RunLoopUntilQuit());
}

TEST_F(LoginDialogTest, EnterPasswordOnlyTestsThePassword)
{
    // Overrides the value from SetUp, before Start, so that the answers below are left for the
    // enter-password dialog.
    myClosesLogin = true;
    Start(ProfileWithPassword("tiger"));
    myDriver->RunUntilIdle();
    // Read once the start has settled, so that only writes by the enter-password dialog could make
    // a difference.
    const std::string theBefore = myHome.ReadFile("orvane.ini");
    struct Case {
        const char* typed;
        int endCode;
    };
    // "tigers" checks that a right beginning isn't enough, and the empty text that nothing typed
    // is refused as well.
    for (const Case& c : {Case{"tiger", 2}, Case{"tigers", 3}, Case{"", 3}}) {
        SCOPED_TRACE(c.typed);
        // Without this the second refused case would count two notices instead of one.
        myRecorder->ClearRecords();
        myDriver->AnswerNextDialog([&](cDialogBox& d) {
            cUiDriver::TypeText(*d.GetEditControl(zEnterPasswordDialog::kPasswordField), c.typed);
            cUiDriver::PressButton(d, 2);
            // The right password ends the dialog with 2 and skips this branch; a wrong one leaves
            // it open with a notice, and button 3 then ends it with 3.
            if (!d.IsEnded()) {
                EXPECT_EQ(myRecorder->GetCount(), 1u);
                EXPECT_EQ(myRecorder->Last().myNumber, zLoginDialog::kWrongPasswordNotice);
                cUiDriver::PressButton(d, 3);
            }
        });
        // The constructor runs the dialog to its end, so the answer has to be queued before this
        // line.
        zEnterPasswordDialog theDialog(myApp.get());
        EXPECT_EQ(theDialog.GetEndCode(), c.endCode);
    }
    EXPECT_EQ(myHome.ReadFile("orvane.ini"), theBefore);
}

}   // namespace
