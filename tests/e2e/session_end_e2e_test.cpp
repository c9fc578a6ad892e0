// The real program asked to end (SIGTERM, SIGINT, SIGHUP) while boxes run their loops over its
// main window: a dialog, boxes inside another box's loop, a box while a line to the service is up.
// It ends with status 0 and no sanitizer report, its store closed: the next start opens it
// without any recovery.

#include "platform/comm/comm_frame.h"
#include "platform/ui/program_link.h"
#include "shell/companion_programs.h"
#include "shell/mdi_app_desktop.h"
#include "tests/fixtures/comm/scripted_peer.h"
#include "tests/fixtures/core/temp_home.h"
#include "tests/shell/companion_fixture.h"
#include "tests/shell/connection_fixture.h"
#include "tests/support/orvane_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Where the service is when the test sends the outside "run the Task List now" (9197) over the
// login dialog: none asked for, nowhere (the dial-up fails and waits for its "Ok"), a service that
// takes the login and never answers it (the dial-up waits), or one that logs in (the Task List
// runs and asks whether to stay connected).
enum class Service { None, Unreachable, Silent, Serving };

struct Case {
    const char* myName;
    Service myService;
    size_t myBoxes;   // up when the program is asked to end
    int mySignal;
};

void PrintTo(const Case& theCase, std::ostream* theOut)
{
    *theOut << theCase.myName;
}

const char* SignalName(int theSignal)
{
    return theSignal == SIGTERM ? "SIGTERM" : theSignal == SIGINT ? "SIGINT" : "SIGHUP";
}

// The service's side of a session that logs in; every channel opens and closes when asked.
void ServeLoggedIn(cScriptedPeer::cSide& theSide)
{
    if (!theSide.Login())
        return;
    for (std::optional<cCommFrame> frame; (frame = theSide.Receive(60000));) {
        if (frame->myType == cCommFrame::Open) {
            const uint8_t ok[2] = {0, 0};
            theSide.Send(cCommFrame::Opened, frame->myChannel, ok);
            theSide.SetStage(1);   // the client is connected and its home channel open
        } else if (frame->myType == cCommFrame::Close) {
            theSide.Send(cCommFrame::Closed, frame->myChannel);
        } else if (frame->myType == cCommFrame::Bye) {
            theSide.SetStage(2);
            return;
        }
    }
}

class SessionEndTest : public ::testing::TestWithParam<Case> {
protected:
    std::unique_ptr<cScriptedPeer> MakePeer(Service theService)
    {
        switch (theService) {
        case Service::Silent:
            return std::make_unique<cScriptedPeer>([](cScriptedPeer::cSide& s) {
                s.Expect(cCommFrame::Hello);
                s.SetStage(1);
                s.WaitForEnd(60000);
            });
        case Service::Serving:
            return std::make_unique<cScriptedPeer>([](cScriptedPeer::cSide& s) { ServeLoggedIn(s); });
        default:
            return nullptr;
        }
    }

    std::string Profile(Service theService, const cScriptedPeer* thePeer) const
    {
        if (theService == Service::None)
            return "";
        const uint16_t port = thePeer ? thePeer->GetPort() : ClosedLoopbackPort();
        return ServiceProfile(port) + "[Security]\nUSER=member\n";
    }

    cPrivateDesktop myDesktop;   // the program's socket for messages from outside is the test's
    cTempHome myHome;
};

}   // namespace

TEST_P(SessionEndTest, EndsCleanlyWithItsStoreClosed)
{
    const Case& c = GetParam();
    std::unique_ptr<cScriptedPeer> peer = MakePeer(c.myService);
    myHome.WriteFile("orvane.ini", Profile(c.myService, peer.get()));
    const std::filesystem::path snapshot = myHome / "boxes.png";
    {
        // The first picture waits for the login dialog; then the outside message starts a
        // connection, and a second picture waits for the boxes it brings up.
        const std::string boxes = c.myService == Service::None ? "1" : "1 " + std::to_string(c.myBoxes);
        cOrvaneProcess program(myHome.GetPath(), snapshot, {}, {"ORVANE_SNAPSHOT_BOXES=" + boxes});
        ASSERT_TRUE(program.IsStarted());
        ASSERT_TRUE(WaitForFile(snapshot)) << "the login dialog did not come up";
        if (c.myService != Service::None) {
            std::filesystem::remove(snapshot);
            ASSERT_TRUE(cProgramLink::Post(zCompanionPrograms::kClientClass, zMDIAppDesktop::kRunTasksNowMessage, 0, 0));
        }
        if (c.myService != Service::None) {
            ASSERT_TRUE(WaitForFile(snapshot)) << "the connection's boxes did not come up";
        }
        if (peer) {
            ASSERT_TRUE(peer->WaitForStage(1, 60000)) << "the program did not reach the service";
            ASSERT_EQ(peer->GetStage(), 1) << "the program left the service before it was asked to end";
        }
        SCOPED_TRACE(SignalName(c.mySignal));
        program.Signal(c.mySignal);
        EXPECT_EQ(program.WaitForExit(), 0);
        const std::string errors = program.ReadErrors();
        EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("runtime error"), std::string::npos) << errors;
    }
    if (peer)
        peer->JoinAndReport();
    const std::string log = myHome.ReadFile("ov1.log");
    EXPECT_NE(log.find("stop zDBInit"), std::string::npos) << log;
    EXPECT_NE(log.find("delete zDBInit"), std::string::npos) << log;

    // The next start finds the store as a clean end leaves it.
    myHome.WriteFile("orvane.ini", "");
    std::filesystem::remove(snapshot);
    cOrvaneProcess again(myHome.GetPath(), snapshot);
    ASSERT_TRUE(WaitForFile(snapshot));
    again.Signal(SIGTERM);
    EXPECT_EQ(again.WaitForExit(), 0);
    const std::string next = myHome.ReadFile("ov1.log").substr(log.size());
    EXPECT_EQ(next.find("data recovery:"), std::string::npos) << next;
    EXPECT_EQ(next.find("rebuild:"), std::string::npos) << next;
}

INSTANTIATE_TEST_SUITE_P(
    EachKindOfBox, SessionEndTest,
    ::testing::Values(Case{"TheLoginDialog", Service::None, 1, SIGTERM},
                      Case{"TheLoginDialogOnAHangUp", Service::None, 1, SIGHUP},
                      Case{"AFailedDialUpOverTheLoginDialog", Service::Unreachable, 2, SIGTERM},
                      Case{"AFailedDialUpOverTheLoginDialogOnSigint", Service::Unreachable, 2, SIGINT},
                      Case{"TheDialUpWhileTheLoginWaits", Service::Silent, 2, SIGTERM},
                      Case{"TheStayConnectedQuestionWhileConnected", Service::Serving, 2, SIGTERM},
                      Case{"TheStayConnectedQuestionWhileConnectedOnAHangUp", Service::Serving, 2, SIGHUP}),
    [](const ::testing::TestParamInfo<Case>& theInfo) { return std::string(theInfo.param.myName); });
