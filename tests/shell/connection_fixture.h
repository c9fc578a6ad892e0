#pragma once
// The application's connection against a scripted service on loopback: [COMM] points at the
// service's port (or at a port where nothing listens), dial-up dialogs run in the application's
// own loop, and requesters record the codes they are told.

#include "platform/comm/comm_frame.h"
#include "platform/core/profile.h"
#include "protocol/circuit_keeper.h"
#include "protocol/circuit_manager.h"
#include "protocol/connection_message.h"
#include "items/item_locker.h"
#include "shell/callback.h"
#include "tasks/task.h"
#include "tasks/task_manager.h"
#include "tests/fixtures/comm/scripted_peer.h"
#include "tests/shell/shell_fixture.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A loopback port where nothing listens: one the system gave out, kept bound without a listen
// until the test program ends. A port given back could be taken by a service of a test running
// beside this one; a bound one refuses every connection and no other socket can have it.
inline uint16_t ClosedLoopbackPort()
{
    const int theSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in theAddress{};
    theAddress.sin_family = AF_INET;
    theAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t theLength = sizeof theAddress;
    bind(theSocket, reinterpret_cast<sockaddr*>(&theAddress), sizeof theAddress);
    getsockname(theSocket, reinterpret_cast<sockaddr*>(&theAddress), &theLength);
    return ntohs(theAddress.sin_port);
}

inline std::string ServiceProfile(uint16_t thePort)
{
    return "[COMM]\nServicePort=" + std::to_string(thePort) + "\n";
}

// Records the codes the application tells it.
class cCodeRecorder : public zCallback {
public:
    explicit cCodeRecorder(std::vector<uint16_t>& theCodes) : myCodes(theCodes) {}
    void Invoke(uint16_t theCode) override { myCodes.push_back(theCode); }

private:
    std::vector<uint16_t>& myCodes;
};

class ConnectionTest : public ShellTest {
protected:
    static constexpr uint16_t kHomeChannel = 4101;

    void TearDown() override
    {
        ShellTest::TearDown();
        for (auto& thePeer : myPeers)
            thePeer->JoinAndReport();
        myPeers.clear();
    }

    // Starts the application with [COMM] at thePort. Boxes run the application's loop and are
    // answered only by the program itself (the dial-up's end) or by "the user" of the test, who
    // looks at the running dial-up dialog at every step.
    zzKesApp& StartFor(uint16_t thePort, std::string_view theCommandLine = {})
    {
        return StartWith(ServiceProfile(thePort), theCommandLine);
    }
    zzKesApp& StartWith(const std::string& theProfile, std::string_view theCommandLine = {})
    {
        zzKesApp& theApp = Start(theProfile, theCommandLine);
        // A box still open at the deadline is answered for the user, and the test fails on what
        // follows instead of hanging.
        const auto theDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        myRecorder->SetModalStep([this, theDeadline] {
            if (std::chrono::steady_clock::now() > theDeadline)
                return false;
            myApp->RunOneStep(myApp->GetMainLoop(), 20);
            if (zConnectionMessage* theDialog = zConnectionMessage::GetRunning(); theDialog && myUser)
                myUser(*theDialog);
            return true;
        });
        return theApp;
    }

    // The user presses "Ok" once the dial-up has failed.
    void PressOkAfterFailure()
    {
        myUser = [](zConnectionMessage& theDialog) {
            if (theDialog.GetStatus() != zConnectionMessage::kRunning && !theDialog.IsEnded())
                theDialog.HandleCommand(zConnectionMessage::kButton);
        };
    }

    cScriptedPeer& Peer(cScriptedPeer::Script theScript)
    {
        myPeers.push_back(std::make_unique<cScriptedPeer>(std::move(theScript)));
        return *myPeers.back();
    }

    // Points the application's next connection at thePeer.
    void UsePeer(const cScriptedPeer& thePeer)
    {
        myApp->GetProfile()->ProfileWriteString("COMM", "ServicePort", std::to_string(thePeer.GetPort()));
    }

    void Connect()
    {
        myApp->Connect("member", "secret", std::make_unique<cCodeRecorder>(myCodes));
    }

    // Starts the application logged in to a serving peer, its home circuit open and waiting; the
    // frames the peer sees after the login go to mySeen (read them once the peer has joined).
    cScriptedPeer& StartConnected()
    {
        cScriptedPeer& thePeer = Peer([this](cScriptedPeer::cSide& s) { Serve(s, &mySeen); });
        StartFor(thePeer.GetPort());
        Connect();
        EXPECT_TRUE(EventuallyTold());
        EXPECT_TRUE(Eventually(IsHomeCircuitArmed));
        // The Task List's Check Mail has run: a disconnection does not find the list at work.
        EXPECT_TRUE(Eventually(IsTaskListWorkedOff));
        return thePeer;
    }

    // Whether the Task List has run its Check Mail at the connection and come to its end, which
    // books the update time.
    static bool IsTaskListWorkedOff()
    {
        zItemLocker theTask(kCheckMailTaskzOID);
        auto* theCheck = theTask.GetPtrAs<zSMTask>();
        zItemLocker theList(kTaskManagerzOID);
        auto* theTasks = theList.GetPtrAs<zSMTaskManager>();
        return !theCheck || !theTasks || (theCheck->GetStatus() == zSMTask::kCompleted && !theTasks->IsSessionBegun());
    }

    static bool IsHomeCircuitArmed()
    {
        zCircuitManager* theManager = zCircuitManager::Get();
        zCircuitKeeper* theHome = theManager ? theManager->FindCircuitByIDAny(kHomeChannel, true) : nullptr;
        return theHome && theHome->HasFlag(zCircuitKeeper::kOpen) && theHome->HasFlag(zCircuitKeeper::kPendArmed);
    }

    // With room for a loaded machine.
    bool Eventually(const std::function<bool()>& theCondition)
    {
        return myDriver->RunUntil(theCondition, std::chrono::seconds(30));
    }
    bool EventuallyTold() { return Eventually([&] { return !myCodes.empty(); }); }
    // One turn of the program's loop, waiting at most theMs for work: what a wait on another
    // process runs meanwhile, so that the program goes on with its own work.
    std::function<void(uint32_t)> ClientTurn()
    {
        return [this](uint32_t theMs) { myApp->RunOneStep(myApp->GetMainLoop(), int32_t(theMs)); };
    }

    // The service's side of a session: logs in with theCode, opens every channel asked for,
    // closes every channel closed, until the client's BYE or the end of the line. theSeen gets
    // every frame after the login.
    static void Serve(cScriptedPeer::cSide& theSide, std::vector<cCommFrame>* theSeen = nullptr, uint16_t theCode = 0)
    {
        if (theSide.Login(theCode))
            ServeLoggedIn(theSide, theSeen);
    }
    // The same after the login.
    static void ServeLoggedIn(cScriptedPeer::cSide& theSide, std::vector<cCommFrame>* theSeen = nullptr)
    {
        while (std::optional<cCommFrame> theFrame = theSide.Receive(30000)) {
            if (theSeen)
                theSeen->push_back(*theFrame);
            if (theFrame->myType == cCommFrame::Open)
                theSide.Send(cCommFrame::Opened, theFrame->myChannel, std::vector<uint8_t>{0, 0});
            else if (theFrame->myType == cCommFrame::Data)
                AnswerAsAnEmptyService(theSide, *theFrame);
            else if (theFrame->myType == cCommFrame::Close)
                theSide.Send(cCommFrame::Closed, theFrame->myChannel);
            else if (theFrame->myType == cCommFrame::Bye)
                return;
        }
    }

    // The two requests the Task List's Check Mail makes at every connection, answered as a
    // service without mail does, in bytes written from the messages' forms: the mail catalog
    // (2052) maps to its own circuit, and the new-mail list (2064) is empty (2088). The rest of a
    // session's requests are not answered.
    static void AnswerAsAnEmptyService(cScriptedPeer::cSide& theSide, const cCommFrame& theFrame)
    {
        const std::vector<uint8_t>& in = theFrame.myPayload;
        if (in.size() >= 8 && in[0] == 0x04 && in[1] == 0x08) {
            // class 2053, the request's number, the catalog, the same number as its circuit
            theSide.Send(cCommFrame::Data, theFrame.myChannel,
                         std::vector<uint8_t>{0x05, 0x08, in[2], in[3], in[6], in[7], in[6], in[7]});
        } else if (in.size() >= 16 && in[0] == 0x10 && in[1] == 0x08) {
            // class 2088, the number, the folder and attribute asked for, time 0, no positions,
            // nothing added, nothing removed
            std::vector<uint8_t> out{0x28, 0x08, in[2], in[3]};
            out.insert(out.end(), in.begin() + 6, in.begin() + 16);
            out.insert(out.end(), {0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
            theSide.Send(cCommFrame::Data, theFrame.myChannel, out);
        }
    }

    std::vector<std::unique_ptr<cScriptedPeer>> myPeers;
    std::vector<uint16_t> myCodes;
    std::vector<cCommFrame> mySeen;
    std::function<void(zConnectionMessage&)> myUser;
};
