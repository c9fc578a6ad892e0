#include "tests/protocol/connected_fixture.h"

#include "protocol/timed_error.h"

// Every circuit idle longer than [Preferences] Idle raises the warning once a period; the notice
// counts down 60 seconds and then answers "Disconnect" (3) for the user.
TEST_F(ConnectedTest, TheIdleWarningComesOncePerPeriodAndCountsDownToDisconnect)
{
    Connect([](cScriptedPeer::cSide& s) {
        s.AnswerOpen();
        s.WaitForEnd();
    });
    zCircuitManager& manager = StartManager();
    ASSERT_TRUE(RunUntilArmed(kHome));
    manager.SetTimeouts(600, 60, 15 * 60);
    myNow.AddSeconds(15 * 60);
    manager.Tick();
    EXPECT_EQ(zTimedError::GetCurrent(), nullptr);
    myNow.AddSeconds(1);
    manager.Tick();
    zTimedError* warning = zTimedError::GetCurrent();
    ASSERT_NE(warning, nullptr);

    bool endedEarly = true;
    myNotices.AnswerNextBox(zTimedError::kDisconnectAnswer, [&](cMessageBox& theBox) {
        EXPECT_NE(theBox.GetText().View().find("no activity for 15 minutes"), std::string_view::npos) << theBox.GetText().Std();
        EXPECT_EQ(theBox.GetButton(1).myLabel.View(), "Disconnect");
        for (int second = 0; second < 60; ++second)
            warning->Tick();
        endedEarly = theBox.IsEnded();
        warning->Tick();
        EXPECT_TRUE(theBox.IsEnded());
    });
    warning->Tick();   // the first tick shows the notice
    EXPECT_FALSE(endedEarly);
    EXPECT_EQ(myNotices.Last().myAnswer, zTimedError::kDisconnectAnswer);
    EXPECT_EQ(zTimedError::GetCurrent(), nullptr);

    // Within the next period no second warning, whatever the circuits do.
    myNow.AddSeconds(15 * 60);
    manager.Tick();
    EXPECT_EQ(zTimedError::GetCurrent(), nullptr);
    myNow.AddSeconds(1);
    manager.Tick();
    ASSERT_NE(zTimedError::GetCurrent(), nullptr);
    // "Stay Connected" keeps the connection.
    myNotices.AnswerNextBox(2);
    zTimedError::GetCurrent()->Tick();
    EXPECT_EQ(myNotices.Last().myAnswer, 2);
    EXPECT_TRUE(IsConnected());
    myConnection->Close();
}

TEST_F(ConnectedTest, NoWarningWithoutAnIdleTimeOrWhenDisconnectedFirst)
{
    Connect([](cScriptedPeer::cSide& s) {
        s.AnswerOpen();
        s.WaitForEnd();
    });
    zCircuitManager& manager = StartManager();
    ASSERT_TRUE(RunUntilArmed(kHome));
    manager.SetTimeouts(600, 60, 0);
    myNow.AddSeconds(100000);
    manager.Tick();
    EXPECT_EQ(zTimedError::GetCurrent(), nullptr);
    // Disconnected before its first tick: nothing is shown.
    zTimedError::Make(nullptr, 60, zCircuitManager::kIdleWarningCode);
    manager.CloseAll();
    const size_t before = myNotices.GetCount();
    if (zTimedError* warning = zTimedError::GetCurrent())
        warning->Tick();
    EXPECT_EQ(zTimedError::GetCurrent(), nullptr);
    EXPECT_EQ(myNotices.GetCount(), before);
    myConnection->Close();
}
