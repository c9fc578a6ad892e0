// The new-mail list over the wire when more mail waits than one answer holds, all of it delivered
// in the same second: each answer goes on from the time the one before gave, and the member's
// requests come to every message.

#include "tests/localservice/local_service_fixture.h"

#include "items/attribute_ids.h"
#include "items/oid.h"
#include "protocol/list_request.h"
#include "protocol/list_response.h"

#include <set>

namespace {

class NewMailListTest : public LocalServiceTest {
protected:
    static constexpr uint16_t kMail = 4097;

    // The answer to a new-mail request since theSince.
    std::unique_ptr<zNewMailMessageListResponseSM> Ask(lsWireClient& theClient, uint32_t theSince)
    {
        zNewMailMessageListRequestSR request(kMailTopFolderzOID, theSince);
        theClient.Send(kMail, request);
        return Expect<zNewMailMessageListResponseSM>(theClient, kMail);
    }
};

// Seeded mail counts as delivered when the mailbox's log begins, in one second.
TEST_F(NewMailListTest, MoreMailThanAnAnswerHoldsInOneSecondComesInTheAnswersThatFollow)
{
    constexpr size_t kCount = 620;
    std::map<std::string, std::string> tree{
        {"top/folder.txt", "Id: SUPERFOLDER\nTitle: Orvane Central\n"},
        {"members/demo.member", lsLocalServiceProcess::MemberFile("demo")},
    };
    for (size_t at = 0; at < kCount; ++at)
        tree["mail/demo/" + std::to_string(1000 + at) + ".mail"] = "Title: Note " + std::to_string(at) + "\nFrom: demo\n\nHi.\n";
    Seed(tree);
    StartService({"clock hold"});
    lsWireClient client;
    LogIn(client);
    ASSERT_EQ(client.Open(kMail), uint16_t(0));

    std::set<std::pair<uint32_t, uint32_t>> listed;
    uint32_t since = 0;
    size_t answers = 0;
    for (; answers < 6 && listed.size() < kCount; ++answers) {
        std::unique_ptr<zNewMailMessageListResponseSM> answer = Ask(client, since);
        ASSERT_NE(answer, nullptr);
        const auto ids = answer->GetAddedIds().GetIDs();
        EXPECT_LE(ids.size(), 500u);
        for (const zOID& id : ids)
            listed.insert({id.GetFirstHalf(), id.GetSecondHalf()});
        since = answer->GetTime().GetValue();
    }
    EXPECT_EQ(listed.size(), kCount) << "after " << answers << " answers";
    // With all of it listed, the next answer brings no more than what its own second held.
    std::unique_ptr<zNewMailMessageListResponseSM> last = Ask(client, since);
    ASSERT_NE(last, nullptr);
    EXPECT_LT(last->GetAddedIds().GetCount(), 500u);
}

} // namespace
