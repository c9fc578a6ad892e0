#pragma once
// The fixture of the circuit tests: an application, a scripted service logged in over loopback,
// the connection installed as the application's, and a clock of the circuit manager that the
// test moves. Messages for the peer's script are built on the test's thread before it starts.

#include "platform/comm/comm_connection.h"
#include "platform/comm/comm_payload.h"
#include "platform/frame/app_holders.h"
#include "protocol/circuit_keeper.h"
#include "protocol/circuit_manager.h"
#include "protocol/oodb_chore.h"
#include "protocol/service_classes.h"
#include "protocol/service_message.h"
#include "protocol/status_response.h"
#include "protocol/timed_error.h"
#include "protocol/waiter.h"
#include "resources/program_resources.h"
#include "tests/fixtures/comm/recording_entry.h"
#include "tests/fixtures/comm/scripted_peer.h"
#include "tests/fixtures/frame/notice_recorder.h"
#include "tests/fixtures/ui/ui_test.h"
#include "tests/protocol/protocol_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// Records what reaches it.
class cRecordingWaiter : public zWaiter {
public:
    void OnResponse(zServiceMessage& theMessage) override
    {
        myClassIDs.push_back(theMessage.GetClassID());
        if (auto* status = dynamic_cast<zStatusResponseSM*>(&theMessage))
            myStatuses.push_back(status->GetStatus());
    }
    void OnItemArrived(const zOID&, uint16_t thePart) override { myParts.push_back(thePart); }
    void Continue() override { ++mySent; }
    std::vector<uint16_t> myClassIDs;
    std::vector<uint16_t> myStatuses;
    std::vector<uint16_t> myParts;
    int mySent = 0;
};

class ConnectedTest : public cUiTest {
protected:
    static constexpr uint16_t kHome = 4101;

    void SetUp() override
    {
        InstallProgramResources();
        cUiTest::SetUp();
        RegisterServiceClasses();
        myNow = cTimeStamp(1000000);
        zCircuitManager::SetClock([this] { return myNow; });
        zCircuitManager::SetConnectionGoneHook([this] { ++myConnectionGone; });
    }

    void TearDown() override
    {
        myWaiters.clear();
        zTimedError::Discard();
        DeleteCircuitManager();
        zCircuitManager::SetClock({});
        zCircuitManager::SetConnectionGoneHook({});
        SetAppConnection(nullptr);
        myConnection.reset();
        if (myPeer) {
            myPeer->JoinAndReport();
            myPeer.reset();
        }
        cUiTest::TearDown();
    }

    // Runs the loop until theCondition holds, with room for a loaded machine.
    bool Eventually(const std::function<bool()>& theCondition)
    {
        return Driver().RunUntil(theCondition, std::chrono::seconds(20));
    }

    // Logs in to a peer that runs theScript after the login.
    void Connect(cScriptedPeer::Script theScript)
    {
        myPeer = std::make_unique<cScriptedPeer>([theScript = std::move(theScript)](cScriptedPeer::cSide& s) {
            if (s.Login())
                theScript(s);
        });
        myConnection = std::make_unique<cCommConnection>();
        myConnection->GetConfig().myServicePort = myPeer->GetPort();
        myConnection->SetResultTarget(&myTarget);
        SetAppConnection(myConnection.get());
        myConnection->Open("member", "secret");
        ASSERT_TRUE(Eventually([&] { return !myTarget.myResults.empty() || !myTarget.myFailures.empty(); }));
        ASSERT_EQ(myTarget.myResults.size(), 1u);
    }

    // Starts the manager; the home circuit opens on channel 4101.
    zCircuitManager& StartManager()
    {
        StartCircuitManager(nullptr, zCircuitManager::kTickMs);
        return *zCircuitManager::Get();
    }

    zCircuitKeeper* Circuit(uint32_t theID)
    {
        zCircuitManager* manager = zCircuitManager::Get();
        return manager ? manager->FindCircuitByIDAny(theID, true) : nullptr;
    }

    bool RunUntilArmed(uint32_t theID)
    {
        return Eventually([&] {
            zCircuitKeeper* c = Circuit(theID);
            return c && c->HasFlag(zCircuitKeeper::kPendArmed) && c->HasFlag(zCircuitKeeper::kOpen);
        });
    }

    bool RunUntilStage(int theStage)
    {
        return Eventually([&] { return myPeer->GetStage() >= theStage; });
    }

    // A waiter registered on the circuit with theCircuitID; the fixture owns it.
    cRecordingWaiter& Waiter(uint32_t theCircuitID = kHome)
    {
        myWaiters.push_back(std::make_unique<cRecordingWaiter>());
        zCircuitManager::Get()->AddWaiterForID(theCircuitID, myWaiters.back().get());
        return *myWaiters.back();
    }

    // The script's side sends one linearized message on theChannel.
    static void SendMessage(cScriptedPeer::cSide& theSide, uint16_t theChannel, const std::vector<uint8_t>& theBytes)
    {
        theSide.Send(cCommFrame::Data, theChannel, theBytes);
    }

    cNoticeRecorder myNotices;
    cRecordingTarget myTarget;
    std::unique_ptr<cScriptedPeer> myPeer;
    std::unique_ptr<cCommConnection> myConnection;
    std::vector<std::unique_ptr<cRecordingWaiter>> myWaiters;
    cTimeStamp myNow;
    int myConnectionGone = 0;
};
