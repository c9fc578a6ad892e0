// The Help menu's About command: the About box, or with Shift held the information box.

#include "shell/info_box.h"
#include "tests/shell/shell_fixture.h"

#include <string>

namespace {

// Runs each box through the test driver. The answer is queued before the call that opens the box,
// because that call returns only once the box has been answered. The first test goes through the
// application's command handler and inspects the box the driver recorded. The second constructs
// zInfoBox itself, once per case, and reads its controls from inside the queued answer while the
// dialog still exists.
TEST_F(ShellTest, AboutShowsTheAboutBoxWithItsTexts)
{
    Start();
    myDriver->AnswerNextMessageBox(2);
    // Counted after Start, so a box shown during start-up cannot pass for the About box.
    const size_t theBefore = myDriver->GetSeen().size();
    EXPECT_EQ(myApp->HandleCommand(zzKesApp::ID_CMD_ABOUT, nullptr, 1), 1);
    ASSERT_EQ(myDriver->GetSeen().size(), theBefore + 1);
    const cUiDriver::Seen& theBox = myDriver->GetSeen().back();
    EXPECT_EQ(theBox.myTemplateId, 10236);
    EXPECT_EQ(theBox.myTitle.View(), "About Orvane");
    EXPECT_NE(theBox.myText.Std().find("Orvane"), std::string::npos);
}

TEST_F(ShellTest, TheInformationBoxShowsTheVersionAndNCWithoutAConnection)
{
    Start();
    struct Case {
        const char* name;
        const zInfoBox::Connection* connection;
        std::string port, server, client;
    };
    const zInfoBox::Connection theConnection{"4101", "127.0.0.1", "127.0.0.2"};
    // The null connection must give N/C in all three fields; the other case must show its own
    // three strings.
    for (const Case& c : {Case{"not connected", nullptr, "N/C", "N/C", "N/C"},
                          Case{"connected", &theConnection, "4101", "127.0.0.1", "127.0.0.2"}}) {
        SCOPED_TRACE(c.name);
        myDriver->AnswerNextDialog([&](cDialogBox& d) {
            auto Text = [&](uint16_t theId) {
                cDynString theText;
                d.GetControlText(theId, theText);
                return theText.Std();
            };
            EXPECT_EQ(Text(zInfoBox::kVersion), ORVANE_VERSION);
            ASSERT_NE(d.FindSubview(zInfoBox::kDebugBuild), nullptr);
            EXPECT_FALSE(d.FindSubview(zInfoBox::kDebugBuild)->IsVisible());
            EXPECT_EQ(Text(zInfoBox::kServerPort), c.port);
            EXPECT_EQ(Text(zInfoBox::kServerAddress), c.server);
            EXPECT_EQ(Text(zInfoBox::kClientAddress), c.client);
            cUiDriver::PressButton(d, 2);
        });
        // The constructor runs the dialog, so the end code from button 2 is there as soon as it
        // returns.
        zInfoBox theBox(myApp.get(), c.connection);
        EXPECT_EQ(theBox.GetEndCode(), 2);
    }
}

}   // namespace
