// Strangers and members who misbehave, over real sockets: lines that never log in, guessed
// passwords, a trace fed at a stranger's pace, and access by guessed ids. Every deadline is
// passed with the service's advance fault, never waited out.

#include "tests/localservice/local_service_fixture.h"

#include "localservice/login_guard.h"
#include "localservice/service.h"
#include "localservice/session.h"
#include "localservice/trace.h"
#include "platform/comm/comm_payload.h"
#include "protocol/application_id_mapping.h"
#include "protocol/change_password.h"
#include "protocol/folder_request.h"
#include "protocol/item_request.h"
#include "protocol/list_request.h"
#include "protocol/list_response.h"
#include "protocol/new_zoid_request.h"
#include "tests/support/test_pki.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

// A figure of the service's state: the number after theKey on the line that has it.
uint64_t StateFigure(lsLocalServiceProcess& theService, const std::string& theKey, const std::string& theLine = "")
{
    for (const std::string& line : theService.Control("state")) {
        if (!theLine.empty() && line.find(theLine) == std::string::npos)
            continue;
        const size_t at = line.find(theKey + " ");
        if (at != std::string::npos)
            return std::stoull(line.substr(at + theKey.size() + 1));
    }
    ADD_FAILURE() << "no " << theKey << " in the state";
    return 0;
}

uint64_t PasswordChecks(lsLocalServiceProcess& theService)
{
    return StateFigure(theService, "password checks");
}

// Asks the service's state until theCondition holds of it; false when it never did.
template <class Condition>
bool WaitForState(lsLocalServiceProcess& theService, Condition theCondition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(lsWireClient::kWaitMs);
    while (std::chrono::steady_clock::now() < deadline)
        if (theCondition(theService.Control("state")))
            return true;
    return false;
}

size_t CountLines(const std::vector<std::string>& theLines, const std::string& theText)
{
    size_t count = 0;
    for (const std::string& line : theLines)
        count += line.find(theText) != std::string::npos ? 1 : 0;
    return count;
}

std::optional<uint8_t> LoginAnswer(lsWireClient& theClient, uint16_t thePort, const char* theName, const char* thePassword)
{
    if (!theClient.Connect(thePort))
        return std::nullopt;
    std::optional<cCommFrame> answer = theClient.Login(theName, thePassword);
    if (!answer)
        return std::nullopt;
    return answer->myType;
}

TEST_F(LocalServiceTest, LinesThatDoNotLogInHoldNoMembersSlotAndGoAtTheirDeadline)
{
    // TLS too: a handshake begun and never finished is a line that has not logged in.
    cTempHome pkiHome;
    cTestPki pki(pkiHome.GetPath(), "Test CA");
    for (const bool isTls : {false, true}) {
        SCOPED_TRACE(isTls ? "TLS" : "plain");
        if (isTls) {
            myService.Stop();
            const cTestPki::Issued issued = pki.Issue("service", {"127.0.0.1"});
            myService.SetTls(issued.myCertificate, issued.myKey);
        }
        myService.WriteServiceIni("[Service]\nMaxSessions=2\n");
        StartService();
        // More idle lines than there are sessions and login slots together; one trickles half a HELLO.
        std::vector<std::unique_ptr<lsWireClient>> idle;
        for (size_t i = 0; i < lsService::kMaxLoginLines + 4; ++i) {
            idle.push_back(std::make_unique<lsWireClient>());
            ASSERT_TRUE(idle.back()->Connect(myService.GetPort()));
        }
        if (!isTls) {
            cCommPayload::Hello hello;
            hello.myProtocolVersion = cCommFrame::kProtocolVersion;
            hello.myName = "demo";
            const std::vector<uint8_t> frame = cCommFrame::Encode(cCommFrame::Hello, 0, cCommPayload::Encode(hello));
            idle.back()->SendBytes(std::span(frame).first(frame.size() / 2));
        }
        ASSERT_TRUE(WaitForState(myService, [](const std::vector<std::string>& theState) {
            return CountLines(theState, "awaiting-hello") == lsService::kMaxLoginLines;
        }));
        if (!isTls) {
            // Members still log in, up to the sessions' own limit.
            lsWireClient member;
            LogIn(member);
            lsWireClient second;
            LogIn(second, "second", "second-pw");
            lsWireClient third;
            std::optional<cCommFrame> full = (third.Connect(myService.GetPort()), third.Login("host", "host-pw"));
            ASSERT_TRUE(full);
            EXPECT_EQ(full->myType, cCommFrame::Refuse);
        }
        // The oldest lines made room for the newer ones; the rest go at the deadline.
        const uint64_t mark = myService.TraceMark();
        ASSERT_EQ(myService.Control("advance " + std::to_string(lsSession::kLoginDeadlineMs)).back(), "ok");
        for (auto& line : idle) {
            line->ReadUntilEnd();
            EXPECT_TRUE(line->IsEnded());
        }
        EXPECT_TRUE(myService.WaitForTrace(mark, "no login within"));
        EXPECT_TRUE(WaitForState(myService, [](const std::vector<std::string>& theState) {
            return CountLines(theState, "awaiting-hello") == 0;
        }));
    }
}

TEST_F(LocalServiceTest, PasswordChecksCostTheSameForAnUnknownNameAndLockAfterFailures)
{
    StartService();
    // An unknown name is checked as a wrong password is.
    const uint64_t before = PasswordChecks(myService);
    for (const char* name : {"nobody", "demo"}) {
        lsWireClient client;
        EXPECT_EQ(LoginAnswer(client, myService.GetPort(), name, "wrong"), cCommFrame::Refuse);
    }
    EXPECT_EQ(PasswordChecks(myService), before + 2);

    // A member's run of failures locks its logins, the right password too, until the lock is over.
    for (uint32_t i = 1; i < lsLoginGuard::kMemberFreeFailures; ++i) {
        lsWireClient client;
        EXPECT_EQ(LoginAnswer(client, myService.GetPort(), "demo", "wrong"), cCommFrame::Refuse);
    }
    const uint64_t locked = PasswordChecks(myService);
    {
        lsWireClient client;
        EXPECT_EQ(LoginAnswer(client, myService.GetPort(), "DEMO", "orvane"), cCommFrame::Refuse);
    }
    EXPECT_EQ(PasswordChecks(myService), locked);   // refused without a check
    {
        lsWireClient other;   // another member is not locked
        EXPECT_EQ(LoginAnswer(other, myService.GetPort(), "second", "second-pw"), cCommFrame::Welcome);
    }
    ASSERT_EQ(myService.Control("advance " + std::to_string(lsLoginGuard::kMemberFirstLockMs)).back(), "ok");
    lsWireClient member;
    LogIn(member);

    // A password change counts the same; a locked member's change is refused unchecked, and the
    // session's later requests wait for the change's answer.
    for (uint32_t i = 0; i < lsLoginGuard::kMemberFreeFailures; ++i) {
        zChangePasswordSM change(0, 4096, "wrong", "new-pw");
        member.Send(kHome, change);
        zOODBApplicationIDMappingSR mapping(4101);
        member.Send(kHome, mapping);
        ExpectStatus(member, change.GetMessageNumber(), zStatusResponseSM::kRefused);
        EXPECT_TRUE(Expect<zOODBApplicationIDMappingSM>(member));
    }
    const uint64_t changes = PasswordChecks(myService);
    zChangePasswordSM right(0, 4096, "orvane", "new-pw");
    member.Send(kHome, right);
    ExpectStatus(member, right.GetMessageNumber(), zStatusResponseSM::kRefused);
    EXPECT_EQ(PasswordChecks(myService), changes);
    ASSERT_EQ(myService.Control("advance " + std::to_string(lsLoginGuard::kMemberMaxLockMs)).back(), "ok");
    zChangePasswordSM later(0, 4096, "orvane", "new-pw");
    member.Send(kHome, later);
    ExpectStatus(member, later.GetMessageNumber(), zStatusResponseSM::kSuccess);
    lsWireClient again;
    EXPECT_EQ(LoginAnswer(again, myService.GetPort(), "demo", "new-pw"), cCommFrame::Welcome);
}

TEST_F(LocalServiceTest, APeersFailuresDelayItsChecksWhichNeverHoldTheLoop)
{
    StartService();
    lsWireClient member;
    LogIn(member);
    // Each name once, so that no member locks: the peer's count alone grows, and its delay with
    // it (passed at once here) up to the longest.
    for (uint32_t i = 0; i < lsLoginGuard::kPeerFreeFailures + 5; ++i) {
        lsWireClient client;
        const std::string name = "guess" + std::to_string(i);
        EXPECT_EQ(LoginAnswer(client, myService.GetPort(), name.c_str(), "wrong"), cCommFrame::Refuse);
        if (i + 1 >= lsLoginGuard::kPeerFreeFailures)
            ASSERT_EQ(myService.Control("advance " + std::to_string(lsLoginGuard::kPeerMaxDelayMs)).back(), "ok");
    }
    // The next checks from this peer wait; the loop serves everyone meanwhile.
    const uint64_t checks = PasswordChecks(myService);
    std::vector<std::unique_ptr<lsWireClient>> waiting;
    for (int i = 0; i < 8; ++i) {
        waiting.push_back(std::make_unique<lsWireClient>());
        ASSERT_TRUE(waiting.back()->Connect(myService.GetPort()));
        waiting.back()->SendHello("more" + std::to_string(i), "wrong");
    }
    ASSERT_TRUE(WaitForState(myService, [](const std::vector<std::string>& theState) {
        return CountLines(theState, "checking-password") == 8;
    }));
    zOODBApplicationIDMappingSR mapping(4101);
    member.Send(kHome, mapping);
    EXPECT_TRUE(Expect<zOODBApplicationIDMappingSM>(member));
    EXPECT_EQ(PasswordChecks(myService), checks);
    ASSERT_EQ(myService.Control("advance " + std::to_string(lsLoginGuard::kPeerMaxDelayMs)).back(), "ok");
    for (auto& client : waiting) {
        std::optional<cCommFrame> answer = client->ReadFrame();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->myType, cCommFrame::Refuse);
    }
    EXPECT_EQ(PasswordChecks(myService), checks + 8);
}

TEST_F(LocalServiceTest, TheTraceFileFoldsAStrangersRepeatsAndRotatesAtItsSize)
{
    StartService();
    constexpr size_t kLines = 200;
    const uint64_t mark = myService.TraceMark();
    for (size_t i = 0; i < kLines; ++i) {
        lsWireClient client;
        ASSERT_TRUE(client.Connect(myService.GetPort()));
        client.SendBytes(std::vector<uint8_t>(16, 0x00));   // not a frame: BYE 2 and the end
        client.ReadUntilEnd();
    }
    // Every line is in the trace kept in memory; the file has the first few of each kind.
    EXPECT_EQ(CountLines(myService.TraceSince(mark), " accepted"), kLines);
    std::string log = myService.ReadLog();
    auto count = [&](const std::string& theText) {
        size_t found = 0;
        for (size_t at = 0; (at = log.find(theText, at)) != std::string::npos; at += theText.size())
            ++found;
        return found;
    };
    EXPECT_EQ(count(" accepted\n"), lsTrace::kFreeLinesPerKind);
    // Once the minute is over, one line counts the rest.
    ASSERT_EQ(myService.Control("advance " + std::to_string(lsTrace::kFoldMs)).back(), "ok");
    ASSERT_EQ(myService.Control("state").back(), "ok");   // a round of the loop: the file is written
    log = myService.ReadLog();
    EXPECT_NE(log.find(std::to_string(kLines - lsTrace::kFreeLinesPerKind) + " more lines like this one"),
              std::string::npos);
    myService.Stop();

    // A file at its size moves aside, and a new one begins.
    myService.WriteServiceIni("[Limits]\nMaxLogBytes=4096\n");
    StartService();
    lsWireClient member;
    LogIn(member);
    for (int i = 0; i < 200; ++i) {
        zOODBApplicationIDMappingSR mapping(4101);
        member.Send(kHome, mapping);
        ASSERT_TRUE(Expect<zOODBApplicationIDMappingSM>(member));
    }
    std::error_code error;
    EXPECT_LE(std::filesystem::file_size(myService.GetRoot() / "service.log", error), 4096u + 512u);
    EXPECT_LE(std::filesystem::file_size(myService.GetRoot() / "service.log.1", error), 4096u + 512u);
    EXPECT_FALSE(error);
}

class HostileContentTest : public LocalServiceTest {
protected:
    void SetUp() override
    {
        myIDs = Seed({
            {"top/folder.txt", "Id: SUPERFOLDER\nTitle: Orvane Central\n"},
            {"top/10-storms.article", "Title: Spring Storms\n\nRain.\n"},
            {"top/20-picks/folder.txt", "Title: Member Picks\nAccess: contribute\n"},
            {"top/20-picks/10-inner/folder.txt", "Title: Inner\nAccess: contribute\n"},
            {"top/30-staff/folder.txt", "Title: Production Area\nAccess: editors\n"},
            {"top/30-staff/10-embargo.article", "Title: Embargoed\n\nNot yet.\n"},
            {"top/30-staff/20-open/folder.txt", "Title: Open inside\n"},
            {"top/30-staff/20-open/10-draft.article", "Title: Draft\n"},
            {"top/40-long.article", "Title: Long\n\n" + LongText()},
        });
    }
    // Reads up to the answer of a list request sent now: what was still coming goes.
    void Drain(lsWireClient& theClient)
    {
        zListRequestSM marker(kSuperFolderzOID, 46);
        theClient.Send(kHome, marker);
        for (;;) {
            std::optional<lsWireClient::Arrival> next = theClient.ReadMessage();
            ASSERT_TRUE(next);
            auto* list = dynamic_cast<zListContentsSM*>(next->myObject.get());
            if (list && list->GetMessageNumber() == marker.GetMessageNumber())
                return;
        }
    }
    static std::string LongText()
    {
        std::string text;
        while (text.size() < 150'000)
            text += "Rain fell on the fields all night, and the rivers rose.\n";
        return text;
    }
    uint16_t StatusOf(lsWireClient& theClient, zServiceMessage& theRequest)
    {
        theClient.Send(kHome, theRequest);
        std::unique_ptr<zStatusResponseSM> status = Expect<zStatusResponseSM>(theClient);
        return status ? status->GetStatus() : 0xFFFF;
    }
    // The service, with demo logged in on theMember and another member on theOther.
    void Start(lsWireClient& theMember, lsWireClient& theOther, const char* theOtherName, const char* theOtherPassword)
    {
        StartService();
        LogIn(theMember);
        LogIn(theOther, theOtherName, theOtherPassword);
    }
    std::map<std::string, zOID> myIDs;
};

TEST_F(HostileContentTest, AGuessedIdServesOnlyWhatTheMembersFoldersShowAndAddsKeepTheTreeWhole)
{
    lsWireClient member;
    lsWireClient editor;
    ASSERT_NO_FATAL_FAILURE(Start(member, editor, "host", "host-pw"));
    const zOID picks = myIDs.at("top/20-picks");
    const zOID inner = myIDs.at("top/20-picks/10-inner");
    const zOID staff = myIDs.at("top/30-staff");
    struct Case {
        const char* myWhat;
        std::string myItem;
        bool myIsServedToMember;
    };
    const Case kCases[] = {
        {"an item in the top folder", "top/10-storms.article", true},
        {"an item of an editors' folder", "top/30-staff/10-embargo.article", false},
        {"the editors' folder itself is listed in the top folder", "top/30-staff", true},
        {"an open folder inside the editors' one", "top/30-staff/20-open", false},
        {"an item of that open folder", "top/30-staff/20-open/10-draft.article", false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.myWhat);
        const zOID id = myIDs.at(c.myItem);
        zItemRequestSM asked(id, 0x0240, 6);
        member.Send(kHome, asked);
        std::optional<lsWireClient::Arrival> first = member.ReadMessage();
        ASSERT_TRUE(first);
        auto* status = dynamic_cast<zStatusResponseSM*>(first->myObject.get());
        EXPECT_EQ(!status, c.myIsServedToMember);
        if (status)
            EXPECT_EQ(status->GetStatus(), zStatusResponseSM::kReadPermissions);
        ASSERT_NO_FATAL_FAILURE(Drain(member));
        zItemRequestSM byEditor(id, 0x0040, 6);
        editor.Send(kHome, byEditor);
        std::optional<lsWireClient::Arrival> record = editor.ReadMessage();
        ASSERT_TRUE(record);
        EXPECT_FALSE(dynamic_cast<zStatusResponseSM*>(record->myObject.get()));
        ASSERT_NO_FATAL_FAILURE(Drain(editor));
    }

    const uint64_t mark = myService.TraceMark();
    struct Add {
        const char* myWhat;
        lsWireClient& myClient;
        zOID myItem;
        zOID myFolder;
        uint16_t myCode;
    };
    const Add kAdds[] = {
        {"a member files an embargoed item", member, myIDs.at("top/30-staff/10-embargo.article"), picks, 40},
        {"a member files the editors' folder", member, staff, picks, 40},
        {"a member files a folder above the target", member, picks, inner, 40},
        {"a member files a seeded item it did not make", member, myIDs.at("top/10-storms.article"), inner, 40},
        {"a member picks it into Member Picks", member, myIDs.at("top/10-storms.article"), picks, 0},
        {"a pick makes the member no maker of it", member, myIDs.at("top/10-storms.article"), inner, 40},
        {"an editor makes a folder its own descendant", editor, picks, inner, 40},
        {"an editor files a folder into itself", editor, inner, inner, 40},
        {"an editor files the top folder below it", editor, kSuperFolderzOID, picks, 40},
        {"an editor files an item", editor, myIDs.at("top/10-storms.article"), picks, 0},
    };
    for (const Add& add : kAdds) {
        SCOPED_TRACE(add.myWhat);
        zAddItemToFolderSR request(add.myItem, add.myFolder, 0);
        EXPECT_EQ(StatusOf(add.myClient, request), add.myCode);
    }
    // A refused add changed no folder and logged nothing: the picks list only the one add.
    zListRequestSM list(picks, 46);
    editor.Send(kHome, list);
    std::unique_ptr<zListContentsSM> children = Expect<zListContentsSM>(editor);
    ASSERT_TRUE(children);
    ASSERT_EQ(children->GetIDs().GetCount(), 2u);   // the inner folder and the article picked
    zListRequestSM innerList(inner, 46);
    editor.Send(kHome, innerList);
    std::unique_ptr<zListContentsSM> innerChildren = Expect<zListContentsSM>(editor);
    ASSERT_TRUE(innerChildren);
    EXPECT_EQ(innerChildren->GetIDs().GetCount(), 0u);
    EXPECT_EQ(CountLines(myService.TraceSince(mark), "refused by the folder"), 3u);
}

TEST_F(HostileContentTest, AMembersUploadOfAClassWithNoReaderIsRefusedAtTheAdd)
{
    StartService();
    lsWireClient member;
    LogIn(member);
    // A class id that no class of the service is registered under.
    constexpr uint16_t kClassesWithoutReader[] = {999};
    for (const uint16_t classID : kClassesWithoutReader) {
        SCOPED_TRACE(classID);
        zNewzOIDRequestSR request(zOID(4101, zOID::kTemporaryOrigin, 1), classID);
        member.Send(kHome, request);
        std::unique_ptr<zNewzOIDResponseSM> issued = Expect<zNewzOIDResponseSM>(member);
        ASSERT_TRUE(issued);
        zAddItemToFolderSR add(issued->GetzOID(), myIDs.at("top/20-picks"), zAddItemToFolderSR::kMadeLocally);
        EXPECT_EQ(StatusOf(member, add), zStatusResponseSM::kNotSupported);
        EXPECT_EQ(StateFigure(myService, "groups", "member demo"), 0u);
    }
}

TEST_F(HostileContentTest, ARequesterThatDoesNotReadHasItsRequestsHeldAndItsAnswersReadInSteps)
{
    lsWireClient reader;
    lsWireClient other;
    ASSERT_NO_FATAL_FAILURE(Start(reader, other, "second", "second-pw"));
    const zOID item = myIDs.at("top/40-long.article");
    // The answers are held in the service, as they are for a client that does not read once the
    // socket is full.
    ASSERT_EQ(myService.Control("delay 4101 600000").back(), "ok");
    constexpr int kRequests = 300;
    std::vector<uint8_t> frames;
    for (int i = 0; i < kRequests; ++i) {
        zItemRequestSM request(item, 0x0200, 6);
        reader.AppendFrame(frames, kHome, request);
    }
    reader.SendBytes(frames);
    ASSERT_TRUE(WaitForState(myService, [](const std::vector<std::string>& theState) {
        return CountLines(theState, "member demo") == 1 && CountLines(theState, " held") == 1;
    }));
    EXPECT_LE(StateFigure(myService, "streams", "member demo"), lsSession::kMaxWaitingStreams + 1);
    EXPECT_LE(StateFigure(myService, "waiting bytes", "member demo"), lsSession::kMaxWaitingBytes);
    // Another member is answered meanwhile.
    ASSERT_EQ(myService.Control("delay 4101 0").back(), "ok");
    zOODBApplicationIDMappingSR mapping(4110);
    other.Send(kHome, mapping);
    EXPECT_TRUE(Expect<zOODBApplicationIDMappingSM>(other));
    EXPECT_NE(CountLines(myService.Control("state"), " held"), 0u);
    ASSERT_EQ(myService.Control("advance 600000").back(), "ok");

    // Nothing was lost: every request is answered with the whole pod.
    uint64_t content = 0;
    uint64_t podSize = 0;
    int firsts = 0;
    while (firsts < kRequests || content < podSize * kRequests) {
        std::optional<lsWireClient::Arrival> part = reader.ReadMessage();
        ASSERT_TRUE(part) << firsts << " answers begun, " << content << " bytes";
        const std::vector<uint8_t>& bytes = part->myBytes;
        const uint16_t classID = uint16_t(bytes.at(0) | (bytes.at(1) << 8));
        ASSERT_TRUE(classID == 1026 || classID == 1124) << classID;
        if (classID == 1026) {
            podSize = uint32_t(bytes.at(14) | (bytes.at(15) << 8) | (bytes.at(16) << 16) | (uint32_t(bytes.at(17)) << 24));
            ++firsts;
        }
        content += bytes.size() - (classID == 1026 ? 22 : 20);
    }
    EXPECT_GT(podSize, 100'000u);
    EXPECT_EQ(content, podSize * kRequests);
}

} // namespace
