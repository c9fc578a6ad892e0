// Sessions of the real service: the login handshake, channels, frame errors, replacement, idle
// time-out and the clean stop.

#include "tests/localservice/local_service_fixture.h"

#include "localservice/service.h"
#include "platform/comm/comm_payload.h"
#include "protocol/debug_message.h"

#include <gtest/gtest-spi.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>

namespace {

// One service runs for the whole table, and each row logs in over a fresh connection. A forced
// fault must be spent by its own row's login: the last row sets none and expects reason 4, not the
// 3 forced just before it.
TEST_F(LocalServiceTest, LoginTable)
{
    // The two limits are decimal and the table's program versions hexadecimal: 256 is 0x0100 and
    // 512 is 0x0200. So 0x00FF (255) is below the minimum and gets code 5, 0x0100 meets the
    // minimum but not the current version and gets 6, and 0x0200 meets both.
    myService.WriteServiceIni("[Service]\nMinClientVersion=256\nCurrentClientVersion=512\nMotd=Welcome to Orvane.\n");
    StartService();
    struct Case {
        const char* what;
        std::vector<std::string> faults;
        const char* name;
        const char* password;
        uint16_t program;
        uint16_t protocol;
        uint8_t type;       // WELCOME or REFUSE
        uint16_t code;      // the result code or the reason
    };
    // Names match in any case but passwords do not: "DeMo" gets in, while "Orvane" for "orvane" is
    // refused. A wrong password and an unknown name share reason 1, so the answer does not tell
    // which of the two was wrong.
    const Case kCases[] = {
        {"good, name in another case", {}, "DeMo", "orvane", 0x0200, 1, cCommFrame::Welcome, 0},
        {"wrong password", {}, "demo", "Orvane", 0x0200, 1, cCommFrame::Refuse, 1},
        {"unknown member", {}, "nobody", "orvane", 0x0200, 1, cCommFrame::Refuse, 1},
        {"suspended", {}, "idle", "idle-pw", 0x0200, 1, cCommFrame::Refuse, 2},
        {"below the minimum version", {}, "demo", "orvane", 0x00FF, 1, cCommFrame::Welcome, 5},
        {"below the current version", {}, "demo", "orvane", 0x0100, 1, cCommFrame::Welcome, 6},
        {"result 3 forced", {"login result 3"}, "demo", "orvane", 0x0200, 1, cCommFrame::Welcome, 3},
        {"refusal forced", {"login refuse 3"}, "demo", "orvane", 0x0200, 1, cCommFrame::Refuse, 3},
        {"protocol 2", {}, "demo", "orvane", 0x0200, 2, cCommFrame::Refuse, 4},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // Faults go in before the client connects, so they are in place when its HELLO arrives. A
        // failed ASSERT here leaves the whole test, not just this row.
        for (const std::string& fault : c.faults)
            ASSERT_EQ(myService.Control(fault).back(), "ok");
        lsWireClient client;
        ASSERT_TRUE(client.Connect(myService.GetPort()));
        // The HELLO is built field by field because each row picks its own protocol and program
        // version.
        cCommPayload::Hello hello;
        hello.myProtocolVersion = c.protocol;
        hello.myProgramVersion = c.program;
        hello.myName = c.name;
        hello.myPassword = c.password;
        client.SendFrame(cCommFrame::Hello, 0, cCommPayload::Encode(hello));
        std::optional<cCommFrame> answer = client.ReadFrame();
        ASSERT_TRUE(answer);
        // Asserted, not just expected, because the type decides which decoder reads the payload
        // below.
        ASSERT_EQ(answer->myType, c.type);
        if (c.type == cCommFrame::Welcome) {
            auto welcome = cCommPayload::DecodeWelcome(answer->myPayload);
            ASSERT_TRUE(welcome);
            EXPECT_EQ(welcome->myResultCode, c.code);
            EXPECT_EQ(welcome->myServiceName, "Orvane");
            // A session opens for every code but the two upgrade answers; only it has channels.
            const bool isSession = c.code != 5 && c.code != 6;
            // A WELCOME alone does not prove that a session exists, so opening a channel is the
            // probe: codes 5 and 6 must answer it with NoSession.
            EXPECT_EQ(client.Open(kHome), uint16_t(isSession ? cCommFrame::OpenOk : cCommFrame::NoSession));
            if (isSession) {
                auto motd = Expect<zDebugMessage>(client);
                ASSERT_TRUE(motd);
                EXPECT_EQ(motd->GetText().View(), "Welcome to Orvane.");
            }
        } else {
            auto refuse = cCommPayload::DecodeReason(answer->myPayload);
            ASSERT_TRUE(refuse);
            EXPECT_EQ(refuse->myReason, c.code);
            EXPECT_FALSE(refuse->myText.empty());
            // The client learns of the close by reading, so it has to read to the end before
            // IsEnded can be checked.
            client.ReadUntilEnd();
            EXPECT_TRUE(client.IsEnded());
        }
    }
    // Neither the passwords nor anything of them reach the trace.
    const std::string log = myService.ReadLog();
    // The search is case-sensitive, hence both spellings. "Orvane" is also the service name and
    // part of the Motd, so a trace that printed either text would fail here too.
    for (const char* secret : {"orvane", "Orvane", "idle-pw"})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

TEST_F(LocalServiceTest, ChannelsOpenForTheFixedCircuitsAndTheTableAndCloseOnRequest)
{
    myService.WriteServiceIni("[Catalogs]\n4200=4300\n");
    StartService({"open refuse 4112"});
    lsWireClient client;
    LogIn(client);
    struct Case {
        uint16_t channel;
        uint16_t status;
    };
    // Status 0 means opened and 1 refused. 4300 opens through the right-hand side of the
    // [Catalogs] entry above, and 4112 is refused by the command given at the start.
    const Case kCases[] = {{1, 0}, {4096, 0}, {4115, 0}, {4097, 0}, {4110, 0}, {4300, 0},
                           {4112, 1}, {4102, 1}, {4105, 1}, {0, 1}};
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.channel);
        EXPECT_EQ(client.Open(c.channel), c.status);
    }
    client.SendFrame(cCommFrame::Close, 4110, {});
    // Waiting for CLOSED before asking for the state makes sure the service has already handled
    // the request.
    std::optional<cCommFrame> closed = client.ReadFrame();
    ASSERT_TRUE(closed);
    EXPECT_EQ(closed->myType, cCommFrame::Closed);
    EXPECT_EQ(closed->myChannel, 4110);
    const std::vector<std::string> state = myService.Control("state");
    ASSERT_FALSE(state.empty());
    // 4101 is listed though no row opens it, so it is open from the login on. 4110 is gone after
    // its CLOSE, and the refused channels do not appear. The word "streams" pins the end of the
    // list, so an extra channel after 4300 would fail the match.
    EXPECT_NE(state[0].find("channels 1 4096 4097 4101 4115 4300 streams"), std::string::npos) << state[0];
}

TEST_F(LocalServiceTest, FrameErrorsEndTheSessionWithBye2)
{
    StartService();
    std::vector<uint8_t> good = cCommFrame::Encode(cCommFrame::Open, kHome, {});
    std::vector<uint8_t> badCrc = good;
    // One flipped bit in the last byte leaves the header intact, so the frame is still recognised
    // and fails on its checksum.
    badCrc.back() ^= 0x01;
    std::vector<uint8_t> badMagic = good;
    badMagic[1] = 0x57;
    // A DATA frame of 4097 bytes, laid out by hand: the encoder refuses to make one.
    std::vector<uint8_t> oversize = {0x4F, 0x56, 0x20, 0x00, 0x05, 0x10, 0x01, 0x10};
    // Eight header bytes, 4097 of payload and 4 of checksum make 4109 bytes in all.
    oversize.resize(8 + 4097 + 4, 0x41);
    // Only the header is sent, with length 0x0401. The service has to refuse on the declared
    // length alone; if it waited for the payload, no BYE would come.
    std::vector<uint8_t> longControl = {0x4F, 0x56, 0x10, 0x00, 0x05, 0x10, 0x01, 0x04};   // OPEN with 1025 bytes
    std::vector<uint8_t> welcome = cCommFrame::Encode(cCommFrame::Welcome, 0, std::vector<uint8_t>(8, 0));
    std::vector<uint8_t> dataFirst = cCommFrame::Encode(cCommFrame::Data, kHome, std::vector<uint8_t>(6, 0));
    struct Case {
        const char* what;
        bool isLoggedIn;
        std::vector<uint8_t> bytes;
    };
    const Case kCases[] = {
        {"bad CRC", true, badCrc},
        {"bad magic", true, badMagic},
        {"4097-byte DATA", true, oversize},
        {"control frame over 1024", true, longControl},
        {"unknown type", true, {0x4F, 0x56, 0x77, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"a frame only the service sends", true, welcome},
        {"DATA before HELLO", false, dataFirst},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        lsWireClient client;
        if (c.isLoggedIn)
            LogIn(client);
        else
            ASSERT_TRUE(client.Connect(myService.GetPort()));
        client.SendBytes(c.bytes);
        std::optional<cCommFrame> bye = client.ReadUntilEnd();
        ASSERT_TRUE(bye);
        EXPECT_EQ(cCommPayload::DecodeReason(bye->myPayload)->myReason, cCommFrame::ByeProtocolError);
        EXPECT_TRUE(client.IsEnded());
    }
    // The service goes on serving.
    lsWireClient after;
    LogIn(after);
}

TEST_F(LocalServiceTest, ASecondLoginOfAMemberReplacesTheFirstWithBye4)
{
    StartService();
    lsWireClient first;
    LogIn(first, "demo", "orvane");
    lsWireClient other;
    LogIn(other, "second", "second-pw");
    lsWireClient again;
    // The upper-case name shows that sessions are matched by member, not by the spelling used at
    // login.
    LogIn(again, "DEMO", "orvane");
    std::optional<cCommFrame> bye = first.ReadUntilEnd();
    ASSERT_TRUE(bye);
    EXPECT_EQ(cCommPayload::DecodeReason(bye->myPayload)->myReason, cCommFrame::ByeReplaced);
    // The other member's session stays.
    EXPECT_EQ(other.Open(4110), uint16_t(0));
    EXPECT_EQ(again.Open(4110), uint16_t(0));
}

TEST_F(LocalServiceTest, AFullServiceRefusesWithReason3)
{
    myService.WriteServiceIni("[Service]\nMaxSessions=1\n");
    StartService();
    lsWireClient first;
    LogIn(first, "demo", "orvane");
    // A different member has to be used here: a second login of "demo" would replace the first
    // session instead of meeting the limit.
    lsWireClient second;
    ASSERT_TRUE(second.Connect(myService.GetPort()));
    std::optional<cCommFrame> answer = second.Login("second", "second-pw");
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->myType, cCommFrame::Refuse);
    EXPECT_EQ(cCommPayload::DecodeReason(answer->myPayload)->myReason, 3);
}

TEST_F(LocalServiceTest, AnIdleSessionIsWarnedThenEndedWithBye1)
{
    StartService({"idle 2"});
    lsWireClient client;
    LogIn(client);
    auto warning = Expect<zDebugMessage>(client);
    ASSERT_TRUE(warning);
    // Only the word "idle" is looked for, so the rest of the warning can be reworded freely.
    EXPECT_NE(std::string(warning->GetText().View()).find("idle"), std::string::npos);
    std::optional<cCommFrame> bye = client.ReadUntilEnd();
    ASSERT_TRUE(bye);
    EXPECT_EQ(cCommPayload::DecodeReason(bye->myPayload)->myReason, cCommFrame::ByeIdle);
}

TEST_F(LocalServiceTest, SigtermEndsSessionsWithBye3AndExitsCleanly)
{
    StartService();
    lsWireClient client;
    LogIn(client);
    EXPECT_EQ(myService.Stop(), 0);
    // The BYE is read after the process has gone: it was sent before the exit and waits in the
    // client's socket.
    std::optional<cCommFrame> bye = client.ReadUntilEnd();
    ASSERT_TRUE(bye);
    EXPECT_EQ(cCommPayload::DecodeReason(bye->myPayload)->myReason, cCommFrame::ByeShutdown);
}

TEST_F(LocalServiceTest, TheControlSocketIsTheOwnersOnly)
{
    StartService();
    struct stat info{};
    ASSERT_EQ(::stat((myService.GetRoot() / "control.sock").c_str(), &info), 0);
    // The mask drops the file type bits from the mode; 0600 leaves read and write to the owner and
    // nothing to group or others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A command that is recognised but not available gets a different error from one that is
    // unknown.
    EXPECT_EQ(myService.Control("deliver mail.txt").back(), "error: deliver is not available yet");
    EXPECT_EQ(myService.Control("fly away").back(), "error: unknown command");
}

// A service that is gone is named as such in every control reply, with how it ended, and its end
// before the stop fails the test.
TEST(LocalServiceProcessTest, AServiceThatEndedBeforeItsStopIsReportedWithHowItEnded)
{
    // The service lives inside the lambda, so its destruction also falls within the statement that
    // the macro below watches. That macro wants exactly one non-fatal failure with the given text,
    // so a failing check in here would break the test as well.
    const auto killAndAsk = [] {
        lsLocalServiceProcess service;
        ASSERT_TRUE(service.Start());
        const pid_t child = service.GetPid();
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        // Waits for the end without taking the exit status, which the support must find itself.
        siginfo_t info{};
        ASSERT_EQ(::waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT), 0);
        for (const char* command : {"trace mark", "state"}) {
            const std::vector<std::string> reply = service.Control(command);
            ASSERT_EQ(reply.size(), 1u);
            EXPECT_TRUE(reply.back().starts_with("error: no control socket")) << reply.back();
            EXPECT_NE(reply.back().find("ended by signal 9"), std::string::npos) << reply.back();
        }
    };
    EXPECT_NONFATAL_FAILURE(killAndAsk(), "the service ended before it was stopped (the service was ended by signal 9)");
}

// The wait for a client in this process keeps that client's loop running between its looks: a
// trace that only the loop's own work brings is seen, and one that never comes ends the wait at its
// deadline, the loop turned until then.
TEST_F(LocalServiceTest, AWaitForATraceTurnsTheCallersLoopUntilItsDeadline)
{
    StartService();
    // Taken before any login, so both waits for the WELCOME line search from the same point.
    const uint64_t mark = myService.TraceMark();
    lsWireClient client;
    // Runs on every turn of the wait, so the connection check keeps it from logging in again once
    // connected.
    const auto logIn = [&](uint32_t) {
        if (!client.IsConnected() && client.Connect(myService.GetPort()))
            client.Login("demo", "orvane");
    };
    // The control case: without the callback nobody logs in and the wait runs out after 300 ms.
    // The success on the next line therefore comes from the loop's own work.
    EXPECT_FALSE(myService.WaitForTrace(mark, "out WELCOME 0 member demo", 300)) << "nobody logged in yet";
    EXPECT_TRUE(myService.WaitForTrace(mark, "out WELCOME 0 member demo", logIn));

    uint32_t turns = 0;
    uint32_t longest = 0;
    // On the wait's own clock, whole milliseconds.
    const uint64_t start = lsService::NowMs();
    // The callback is handed the time its turn may take. The largest value is kept, to show that
    // no turn is offered more than the whole 300 ms.
    EXPECT_FALSE(myService.WaitForTrace(mark, "never traced", [&](uint32_t theMs) {
        ++turns;
        longest = std::max(longest, theMs);
    }, 300));
    EXPECT_GE(lsService::NowMs() - start, 300u);
    EXPECT_GT(turns, 0u);
    EXPECT_LE(longest, 300u) << "no turn waits past the deadline";
}

} // namespace
