// The connect question before a password change, and the server notifications shown later from the
// message loop.

#include "shell/change_password_connect_dialog.h"
#include "protocol/debug_message.h"
#include "protocol/post_do_message.h"
#include "platform/ui/control.h"
#include "platform/ui/show_message.h"
#include "tests/shell/shell_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Keeps the connection's requester instead of dialling.
class ConnectRecordingApp : public zzKesApp {
public:
    using zzKesApp::zzKesApp;
    // Keeping the callback lets a test decide when, and with which command, the connection attempt
    // ends.
    void ConnectAsUser(std::unique_ptr<zCallback> theRequester) override { myRequester = std::move(theRequester); }
    std::unique_ptr<zCallback> myRequester;
};

class ConnectDialogTest : public ShellTest {};

TEST_F(ConnectDialogTest, ConnectAsksTheApplicationAndEndsWhenTheSessionStarts)
{
    auto& app = Start<ConnectRecordingApp>();
    bool wasDisabled = false;
    // The answer must be queued before the dialog is constructed, because the constructor runs the
    // dialog to its end. The lambda therefore runs inside it, and the end code can be read on the
    // line after.
    myDriver->AnswerNextDialog([&](cDialogBox& theDialog) {
        cUiDriver::PressButton(theDialog, zChangePasswordConnectDialog::kConnectButton);
        // Read before the callback is invoked, since ID_CMD_CONNECTED ends the dialog.
        wasDisabled = !theDialog.GetControl(zChangePasswordConnectDialog::kConnectButton)->IsEnabled();
        ASSERT_TRUE(app.myRequester);
        app.myRequester->Invoke(zzKesApp::ID_CMD_CONNECTED);
    });
    zChangePasswordConnectDialog dialog;
    EXPECT_TRUE(wasDisabled);
    // The dialog ends with 2 once connected; the failed connection in the next test ends it with
    // 3.
    EXPECT_EQ(dialog.GetEndCode(), 2);
    ASSERT_FALSE(myDriver->GetSeen().empty());
    EXPECT_EQ(myDriver->GetSeen().back().myTitle.View(), "Change Password");
    EXPECT_NE(std::string(myDriver->GetSeen().back().myText.View()).find("You must be connected to change your password."),
              std::string::npos);
}

TEST_F(ConnectDialogTest, AFailedConnectionShowsTheNoticeAndCancels)
{
    auto& app = Start<ConnectRecordingApp>();
    myDriver->AnswerNextDialog([&](cDialogBox& theDialog) {
        cUiDriver::PressButton(theDialog, zChangePasswordConnectDialog::kConnectButton);
        // The failure is reported while the dialog is still open, so the notice is recorded before
        // the constructor returns.
        app.myRequester->Invoke(zzKesApp::ID_CMD_CONNECT_FAILED);
    });
    zChangePasswordConnectDialog dialog;
    EXPECT_EQ(dialog.GetEndCode(), 3);
    ASSERT_GT(myRecorder->GetCount(), 0u);
    EXPECT_EQ(myRecorder->Last().myNumber, zChangePasswordConnectDialog::kConnectFailedNotice);
}

TEST(PostDoMessage, ASecondNotificationWhileOneIsShowingIsDropped)
{
    std::vector<std::string> shown;
    SetMessagePresenter([&](std::string_view theText, std::string_view theCaption, uint16_t) {
        shown.push_back(std::string(theCaption) + ": " + std::string(theText));
        EXPECT_TRUE(zPostDoMessage::IsShowing());
        // This nested Run must return without showing anything. If it did present, the presenter
        // would call itself without end.
        zPostDoMessage("Server Notification", "second").Run();   // runs from the box's own loop
        return 1;
    });
    zPostDoMessage("Server Notification", "first").Run();
    EXPECT_FALSE(zPostDoMessage::IsShowing());
    // Shown again because the showing state was cleared when the first box returned. Three
    // notifications are run, but only two reach the presenter.
    zPostDoMessage("Server Notification", "").Run();
    // The presenter holds a reference to the local vector, so it must be removed before the test
    // returns.
    SetMessagePresenter({});
    EXPECT_EQ(shown, (std::vector<std::string>{"Server Notification: first", "Server Notification: "}));
}

TEST_F(ConnectDialogTest, ADebugMessagePostsItsBoxForLater)
{
    // The application must be started first, as the posted box is delivered by the message loop
    // that RunUntil drives below.
    Start();
    std::vector<std::string> shown;
    SetMessagePresenter([&](std::string_view theText, std::string_view theCaption, uint16_t) {
        shown.push_back(std::string(theCaption) + ": " + std::string(theText));
        return 1;
    });
    zDebugMessage notice(3, "");
    notice.HandleReceived();
    EXPECT_TRUE(shown.empty()) << "not while the message is being handled";
    // Runs the loop until the presenter has been called, which shows that HandleReceived only
    // queued the box.
    myDriver->RunUntil([&] { return !shown.empty(); });
    SetMessagePresenter({});
    EXPECT_EQ(shown, std::vector<std::string>{"Server Notification: "});
}

} // namespace
