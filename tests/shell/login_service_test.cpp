// The login dialog's Connect against the real local service: the right password starts the
// session and keeps only the digest; a refused login comes back to editing with the service's
// reason shown and nothing stored; a service that requires a newer client starts the upgrade
// program instead of a session; the password change goes to the service and only its acceptance
// changes the local password.

#include "items/transferable.h"
#include "platform/ui/edit_control.h"
#include "platform/ui/push_button.h"
#include "protocol/circuit_manager.h"
#include "protocol/replicate_waiter.h"
#include "shell/change_password_dialog.h"
#include "shell/login_dialog.h"
#include "shell/user.h"
#include "tests/shell/companion_fixture.h"
#include "tests/shell/connection_fixture.h"
#include "tests/support/local_service_process.h"
#include "viewers/item_notifyee.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

class LoginServiceTest : public ConnectionTest {
protected:
    void SetUp() override
    {
        ConnectionTest::SetUp();
        myClosesLogin = false;
        ASSERT_TRUE(myService.Start()) << myService.ReadLog();
        myMark = myService.TraceMark();
    }

    // Starts the program as theMember; theAnswer meets the login dialog when it opens.
    void StartAs(const std::string& theMember, cUiDriver::Answer theAnswer)
    {
        myBeforeInit = [this, theAnswer = std::move(theAnswer)] { myDriver->AnswerNextDialog(theAnswer); };
        PressOkAfterFailure();
        StartWith(ServiceProfile(myService.GetPort()) + "[Security]\nUSER=" + theMember + "\n");
        ASSERT_TRUE(Eventually([&] { return myDriver->GetPendingAnswerCount() == 0 && myApp->GetActiveDialog() == nullptr; }));
    }

    // Types thePassword and presses Connect; then runs the loop, the dialog still open, until the
    // attempt has ended one way or the other.
    void ConnectWith(cDialogBox& theDialog, const std::string& thePassword)
    {
        cEditControl* theField = theDialog.GetEditControl(zLoginDialog::kPasswordField);
        theField->SetText("");
        cUiDriver::TypeText(*theField, thePassword);
        cUiDriver::PressButton(theDialog, zLoginDialog::kConnectButton);
        EXPECT_TRUE(Eventually([&] { return theDialog.IsEnded() || theField->IsEnabled(); }));
    }

    std::string Profile() { return myHome.ReadFile("orvane.ini"); }

    lsLocalServiceProcess myService;
    uint64_t myMark = 0;
};

TEST_F(LoginServiceTest, TheRightPasswordStartsTheSessionAndKeepsOnlyItsDigest)
{
    bool isEnded = false;
    StartAs("demo", [&](cDialogBox& d) {
        ConnectWith(d, "orvane");
        isEnded = d.IsEnded();
    });
    EXPECT_TRUE(isEnded) << "the welcome closes the dialog";
    EXPECT_TRUE(IsConnected());
    ASSERT_NE(zCircuitManager::Get(), nullptr);
    EXPECT_TRUE(Eventually(IsHomeCircuitArmed));
    EXPECT_TRUE(myService.WaitForTrace(myMark, "out WELCOME 0 member demo", ClientTurn()));
    // The first session stores the digest that working off line needs, never the password.
    EXPECT_NE(Profile().find("HASH="), std::string::npos);
    EXPECT_EQ(Profile().find("=orvane"), std::string::npos);
}

TEST_F(LoginServiceTest, ARefusedLoginShowsTheServicesReasonAndGoesBackToEditing)
{
    struct Case {
        const char* name;
        const char* member;
        const char* password;
        const char* trace;    // the service's refusal, with its reason code
        const char* notice;   // the service's text, shown by the client
    };
    const Case theCases[] = {
        {"wrong password", "demo", "tiger", "out REFUSE 1", "The member name or password is wrong."},
        {"suspended member", "idle", "idle-pw", "out REFUSE 2", "This membership is suspended."},
    };
    for (const Case& c : theCases) {
        SCOPED_TRACE(c.name);
        myMark = myService.TraceMark();
        bool isEditing = false;
        bool hasConnection = true;
        StartAs(c.member, [&](cDialogBox& d) {
            ConnectWith(d, c.password);
            isEditing = !d.IsEnded() && d.GetPushButton(zLoginDialog::kConnectButton)->IsEnabled()
                        && d.GetPushButton(zLoginDialog::kQuitButton)->IsEnabled();
            hasConnection = IsConnected() || zCircuitManager::Get() != nullptr;
            d.EndDialog(3);
        });
        EXPECT_TRUE(isEditing);
        EXPECT_FALSE(hasConnection);
        EXPECT_TRUE(myService.WaitForTrace(myMark, c.trace, ClientTurn()));
        EXPECT_TRUE(std::any_of(myRecorder->GetRecords().begin(), myRecorder->GetRecords().end(),
                                [&](const cLogPresenter::Record& r) { return r.myText.View() == c.notice; }));
        EXPECT_EQ(Profile().find("HASH"), std::string::npos) << "a refused password is not taken";
        EXPECT_EQ(Profile().find(std::string("=") + c.password), std::string::npos);
        ConnectionTest::TearDown();
        myIsStarted = false;
    }
}

TEST_F(LoginServiceTest, AfterAWrongPasswordTheRightOneConnects)
{
    bool isEnded = false;
    StartAs("demo", [&](cDialogBox& d) {
        ConnectWith(d, "tiger");
        ASSERT_FALSE(d.IsEnded());
        ConnectWith(d, "orvane");
        isEnded = d.IsEnded();
    });
    EXPECT_TRUE(isEnded);
    EXPECT_TRUE(IsConnected());
    EXPECT_TRUE(myService.WaitForTrace(myMark, "out WELCOME 0 member demo", ClientTurn()));
}

TEST_F(LoginServiceTest, AServiceThatRequiresANewerClientStartsTheUpgradeProgramInsteadOfASession)
{
    cPrivateDesktop theDesktop;
    const std::filesystem::path theArguments = theDesktop.WriteRecordingProgram("ovupg");
    myService.Stop();
    myService.WriteServiceIni("[Service]\nMinClientVersion=65535\n");
    ASSERT_TRUE(myService.Start()) << myService.ReadLog();
    myMark = myService.TraceMark();
    bool isEnded = false;
    StartAs("demo", [&](cDialogBox& d) {
        ConnectWith(d, "orvane");
        isEnded = d.IsEnded();
    });
    EXPECT_TRUE(isEnded) << "the upgrade answer closes the dialog";
    EXPECT_TRUE(myService.WaitForTrace(myMark, "out WELCOME 5", ClientTurn()));
    ASSERT_TRUE(Eventually([&] { return std::filesystem::exists(theArguments); }));
    EXPECT_FALSE(myApp->GetMainWindow()->IsEnabled()) << "no session; the upgrade runs";
    EXPECT_FALSE(IsConnected());
    EXPECT_EQ(Profile().find("HASH"), std::string::npos) << "no session started, so no password is taken";
}

class ChangePasswordServiceTest : public LoginServiceTest {
protected:
    zUser& User() { return *dynamic_cast<zUser*>(GetAppUser()); }

    // Opens the dialog on the logged-in session, fills it in and presses Change; answers whether
    // it waited with Change disabled and closed by itself once the service had answered.
    bool ChangeTo(const std::string& theOld, const std::string& theNew)
    {
        bool wasWaiting = false;
        bool isEnded = false;
        myDriver->AnswerNextDialog([&](cDialogBox& d) {
            for (auto [theId, theText] : {std::pair{zChangePasswordDialog::kOldField, theOld},
                                          std::pair{zChangePasswordDialog::kNewField, theNew},
                                          std::pair{zChangePasswordDialog::kConfirmField, theNew}})
                cUiDriver::TypeText(*d.GetEditControl(theId), theText);
            cUiDriver::PressButton(d, zChangePasswordDialog::kChangeButton);
            auto& theDialog = dynamic_cast<zChangePasswordDialog&>(d);
            wasWaiting = theDialog.IsWaiting() && !d.IsEnded();
            isEnded = Eventually([&] { return d.IsEnded(); });
        });
        zChangePasswordDialog theDialog(myApp.get());
        return wasWaiting && isEnded;
    }

    // Logs in; answers whether the session came up, the service's home, which the login opens
    // and this service does not hold, has been asked for and given up (its notice said), and the
    // Task List has checked the mail.
    bool StartConnected()
    {
        StartAs("demo", [&](cDialogBox& d) { ConnectWith(d, "orvane"); });
        return IsConnected() && Eventually([] {
                   return zItemNotifyee::GetPendingCount() == 0 && zReplicateWaiter::GetLiveCount() == 0
                          && IsTaskListWorkedOff();
               });
    }
};

TEST_F(ChangePasswordServiceTest, TheServiceAcceptsTheChangeAndOnlyThenIsItTheLocalPassword)
{
    ASSERT_TRUE(StartConnected());
    myMark = myService.TraceMark();
    myRecorder->ClearRecords();
    ASSERT_TRUE(ChangeTo("orvane", "fresh-pw"));
    EXPECT_TRUE(myService.WaitForTrace(myMark, "password change done", ClientTurn()));
    EXPECT_EQ(myRecorder->GetCount(), 0u);
    EXPECT_EQ(User().CheckPassword("fresh-pw"), 1);
    EXPECT_EQ(User().CheckPassword("orvane"), 0);
    EXPECT_EQ(Profile().find("fresh-pw"), std::string::npos);
}

TEST_F(ChangePasswordServiceTest, AChangeThatFailsItsOwnChecksSendsNothingAndWaitsForTheNextEdit)
{
    ASSERT_TRUE(StartConnected());
    myMark = myService.TraceMark();
    myRecorder->ClearRecords();
    struct Case {
        const char* name;
        const char* old;
        const char* confirm;
        uint16_t notice;
    };
    const Case kRefused[] = {
        {"a wrong old password", "not-it", "fresh-pw", zChangePasswordDialog::kOldPasswordWrong},
        {"a confirmation that differs", "orvane", "fresh-pq", zChangePasswordDialog::kNotTheSame},
    };
    std::vector<std::string> theFailures;
    bool isClosed = false;
    myDriver->AnswerNextDialog([&](cDialogBox& d) {
        auto Fill = [&](const char* theOld, const char* theConfirm) {
            d.SetControlText(zChangePasswordDialog::kOldField, theOld);
            d.SetControlText(zChangePasswordDialog::kNewField, "fresh-pw");
            d.SetControlText(zChangePasswordDialog::kConfirmField, theConfirm);
            d.ControlChanged();
        };
        for (const Case& c : kRefused) {
            myRecorder->ClearRecords();
            Fill(c.old, c.confirm);
            cUiDriver::PressButton(d, zChangePasswordDialog::kChangeButton);
            const bool isTold = myRecorder->GetCount() == 1 && myRecorder->Last().myNumber == c.notice;
            const bool isStopped = !d.GetPushButton(zChangePasswordDialog::kChangeButton)->IsEnabled() && !d.IsEnded();
            if (!isTold || !isStopped)
                theFailures.emplace_back(c.name);
        }
        // Blanks around the confirmation are not part of it.
        Fill("orvane", " fresh-pw ");
        if (!d.GetPushButton(zChangePasswordDialog::kChangeButton)->IsEnabled())
            theFailures.emplace_back("Change stays off after an edit");
        cUiDriver::PressButton(d, zChangePasswordDialog::kChangeButton);
        isClosed = Eventually([&] { return d.IsEnded(); });
    });
    zChangePasswordDialog theDialog(myApp.get());
    EXPECT_TRUE(theFailures.empty()) << theFailures.front();
    EXPECT_TRUE(isClosed);
    EXPECT_TRUE(myService.WaitForTrace(myMark, "password change done", ClientTurn()));
    const std::vector<std::string> theTrace = myService.TraceSince(myMark);
    EXPECT_EQ(std::count_if(theTrace.begin(), theTrace.end(), [](const std::string& t) { return t.find("password change") != std::string::npos; }), 1)
        << "only the change that passed its checks went to the service";
    EXPECT_EQ(User().CheckPassword("fresh-pw"), 1);
}

TEST_F(ChangePasswordServiceTest, ARefusedChangeShowsItsNoticeAndChangesNothingLocally)
{
    ASSERT_TRUE(StartConnected());
    // The local password no longer matches the service's, so the service refuses the change.
    User().SetPassword("local-only");
    const std::string theBefore = Profile();
    myMark = myService.TraceMark();
    myRecorder->ClearRecords();
    ASSERT_TRUE(ChangeTo("local-only", "fresh-pw"));
    EXPECT_TRUE(myService.WaitForTrace(myMark, "password change refused", ClientTurn()));
    ASSERT_EQ(myRecorder->GetCount(), 1u);
    EXPECT_EQ(myRecorder->Last().myNumber, zChangePasswordDialog::kRefused);
    EXPECT_EQ(User().CheckPassword("local-only"), 1);
    EXPECT_EQ(User().CheckPassword("fresh-pw"), 0);
    EXPECT_EQ(Profile(), theBefore);
}

}   // namespace
