// The password change: the request keeps its own copies of both passwords until it is written and
// wipes them then; only a status answer of 0 changes the local password; not connected, the
// dialog asks to connect first and is not shown when that fails.

#include "platform/frame/app_holders.h"
#include "protocol/change_password.h"
#include "protocol/service_classes.h"
#include "protocol/status_response.h"
#include "shell/change_password_dialog.h"
#include "shell/user.h"
#include "store/linearizer.h"
#include "tests/fixtures/frame/secret_store_stand_in.h"
#include "tests/shell/connection_fixture.h"
#include "tests/shell/shell_fixture.h"

#include <memory>
#include <string>

namespace {

class ChangePasswordTest : public ShellTest {
protected:
    zUser& User() { return *dynamic_cast<zUser*>(GetAppUser()); }
    cSecretStoreStandIn mySecrets;
};

TEST_F(ChangePasswordTest, TheRequestOwnsBothPasswordsAndWipesThemOnceWritten)
{
    std::unique_ptr<zChangePasswordSM> theRequest;
    {
        std::string theOld = "old secret";
        std::string theNew = "new secret";
        theRequest = zChangePasswordDialog::MakeRequest(theOld, theNew);
        theOld.assign(theOld.size(), 'x');   // the dialog's strings change or go before the send
        theNew.assign(theNew.size(), 'y');
    }
    EXPECT_EQ(theRequest->GetCurrentPassword(), "old secret");
    EXPECT_EQ(theRequest->GetNewPassword(), "new secret");
    zLinearizer theTarget(0, zLinearizer::WireForm);
    theRequest->Linearize(theTarget);
    const std::string theBytes(reinterpret_cast<const char*>(theTarget.GetBuffer()), theTarget.GetLength());
    EXPECT_NE(theBytes.find("old secret"), std::string::npos);
    EXPECT_NE(theBytes.find("new secret"), std::string::npos);
    EXPECT_EQ(theRequest->GetCurrentPassword(), std::string(10, '\0')) << "wiped once written";
    EXPECT_EQ(theRequest->GetNewPassword(), std::string(10, '\0'));
}

TEST_F(ChangePasswordTest, OnlyAnAcceptingStatusAnswerChangesTheLocalPassword)
{
    Start("[Security]\nUSER=pat\nHASH=" + zUser::MakeDigest("old secret") + "\n");
    const zStatusResponseSM theRefusal(zStatusResponseSM::kRefused);
    const zStatusResponseSM theAcceptance(zStatusResponseSM::kSuccess);
    struct Case {
        const char* name;
        const cObject* answer;
        bool isTaken;
    };
    const cObject theNotAResponse;
    for (const Case& c : {Case{"refused", &theRefusal, false}, Case{"no answer (time-out)", nullptr, false},
                          Case{"another kind of answer", &theNotAResponse, false}, Case{"accepted", &theAcceptance, true}}) {
        SCOPED_TRACE(c.name);
        myRecorder->ClearRecords();
        const std::string theBefore = myHome.ReadFile("orvane.ini");
        EXPECT_EQ(zChangePasswordDialog::ApplyAnswer(c.answer, "new secret"), c.isTaken);
        if (c.isTaken) {
            EXPECT_EQ(myRecorder->GetCount(), 0u);
            EXPECT_EQ(User().CheckPassword("new secret"), 1);
            EXPECT_EQ(User().CheckPassword("old secret"), 0);
        } else {
            ASSERT_EQ(myRecorder->GetCount(), 1u);
            EXPECT_EQ(myRecorder->Last().myNumber, zChangePasswordDialog::kRefused);
            EXPECT_EQ(myHome.ReadFile("orvane.ini"), theBefore) << "nothing changes locally";
            EXPECT_EQ(User().CheckPassword("old secret"), 1);
        }
    }
    EXPECT_EQ(myHome.ReadFile("orvane.ini").find("new secret"), std::string::npos);
}

TEST_F(ChangePasswordTest, NotConnectedItAsksToConnectAndStopsWhenThatFails)
{
    Start("[Security]\nUSER=pat\n" + ServiceProfile(ClosedLoopbackPort()));
    myRecorder->ClearRecords();
    myDriver->AnswerNextDialog([](cDialogBox& d) {
        EXPECT_EQ(d.GetTemplateId(), 12818);
        cUiDriver::PressButton(d, 2);   // Connect: nothing listens at the service's port
    });
    zChangePasswordDialog theDialog(myApp.get());
    EXPECT_FALSE(theDialog.IsShown());
    // The dial-up's own failure comes first; the question ends with its notice.
    ASSERT_GE(myRecorder->GetCount(), 1u);
    EXPECT_EQ(myRecorder->Last().myNumber, 13345);
    EXPECT_EQ(myApp->GetConnectRequester(), nullptr);
}

}   // namespace
