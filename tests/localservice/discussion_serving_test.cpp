// Discussions seeded from the content tree and served on the wire: the child list and the branch
// list (attribute 203) of a discussion, its record and body, a note's author and addressee, and
// the branch log that answers a delta of the branches.

#include "local_service_fixture.h"

#include "messaging/discussion_folder.h"
#include "messaging/note_message.h"
#include "protocol/folder_request.h"
#include "protocol/item_request.h"
#include "protocol/list_request.h"
#include "protocol/list_response.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

#include <map>

namespace {

constexpr uint16_t kChildren = 46, kBranches = 203;
// Serves both as the type of a discussion's zOID and as the circuit on which the requests of these
// tests travel.
constexpr uint16_t kDiscussions = 4110;

class DiscussionServingTest : public LocalServiceTest {
protected:
    void SetUp() override
    {
        // The branch sits between two notes, so a list in name order differs from one that puts
        // branches first or last. Gusts belongs to another discussion and is the branch that the
        // log test adds to tides.
        const std::map<std::string, std::string> tree{
            {"top/folder.txt", "Id: SUPERFOLDER\nTitle: Orvane Central\n"},
            {"top/10-talk/folder.txt", "Title: Talk\nFlags: topic\nAccess: contribute\n"},
            {"top/10-talk/10-tides.discussion/discussion.txt", "Title: Tides\nFrom: demo\nDaysBeforeDiscard: 30\n"},
            {"top/10-talk/10-tides.discussion/10-first.note", "Title: Spring tides\nFrom: second\nTo: All\n\nHigh.\n"},
            {"top/10-talk/10-tides.discussion/20-low.branch/discussion.txt", "Title: Low water\nFrom: second\n"},
            {"top/10-talk/10-tides.discussion/20-low.branch/10-reply.note", "Title: Mud\nFrom: demo\n\nSoft.\n"},
            {"top/10-talk/10-tides.discussion/30-last.note", "Title: Neap\nFrom: second\nTo: demo\n\nLow.\n"},
            {"top/10-talk/20-winds.discussion/discussion.txt", "Title: Winds\nFrom: second\n"},
            {"top/10-talk/20-winds.discussion/10-gusts.branch/discussion.txt", "Title: Gusts\nFrom: second\n"},
        };
        myIDs = Seed(tree);
        StartService();
        LogIn(myClient);
        // The circuit is opened before a test sends on it. A failure here is fatal in SetUp, so
        // the test body does not run.
        ASSERT_EQ(myClient.Open(kDiscussions), uint16_t(0));
    }

    // Asks as myClient on the discussion circuit. The result may be null, and callers assert it
    // before use.
    std::unique_ptr<zListContentsSM> WholeList(const zOID& theFolder, uint16_t theAttribute)
    {
        zListRequestSM list(theFolder, theAttribute);
        myClient.Send(kDiscussions, list);
        return Expect<zListContentsSM>(myClient, kDiscussions);
    }
    // Copies the ids into a vector, so that one comparison covers their count, order and values.
    static std::vector<zOID> IDs(const zSimplezOIDList& theList)
    {
        return {theList.GetIDs().begin(), theList.GetIDs().end()};
    }
    // The object of the next message, read in the service's form.
    template <class T>
    std::unique_ptr<T> NextObject()
    {
        return Expect<T>(myClient, kDiscussions);
    }

    std::map<std::string, zOID> myIDs;
    lsWireClient myClient;
};

TEST_F(DiscussionServingTest, ADiscussionListsItsNotesAndBranchesAndItsBranchesAlone)
{
    const zOID tides = myIDs.at("top/10-talk/10-tides.discussion");
    EXPECT_EQ(tides.GetType(), kDiscussions);
    const zOID low = myIDs.at("top/10-talk/10-tides.discussion/20-low.branch");
    std::unique_ptr<zListContentsSM> children = WholeList(tides, kChildren);
    ASSERT_TRUE(children);
    // The extra parentheses keep the commas of the braced list from splitting the macro's
    // arguments.
    EXPECT_EQ(IDs(children->GetIDs()),
              (std::vector<zOID>{myIDs.at("top/10-talk/10-tides.discussion/10-first.note"), low,
                                 myIDs.at("top/10-talk/10-tides.discussion/30-last.note")}));
    std::unique_ptr<zListContentsSM> branches = WholeList(tides, kBranches);
    ASSERT_TRUE(branches);
    EXPECT_EQ(branches->GetAttribute(), kBranches);
    EXPECT_EQ(IDs(branches->GetIDs()), std::vector<zOID>{low});
    // A branch has a branch list of its own. Low holds one note and no branch, so its list is
    // empty and not refused like that of the plain folder below.
    std::unique_ptr<zListContentsSM> none = WholeList(low, kBranches);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->GetIDs().GetCount(), 0u);
    // A folder that is no discussion has no branch list.
    zListRequestSM folderBranches(myIDs.at("top/10-talk"), kBranches);
    myClient.Send(kDiscussions, folderBranches);
    ExpectStatus(myClient, folderBranches.GetMessageNumber(), zStatusResponseSM::kInvalidRequest, kDiscussions);
}

// Shows which message carries what: the starter and the branch count are read from the
// discussion's record, the days before discard from the secondary that follows it.
TEST_F(DiscussionServingTest, TheRecordsCarryWhoStartedWhoWroteToWhomAndTheDaysBeforeDiscard)
{
    zItemRequestSM request(myIDs.at("top/10-talk/10-tides.discussion"), 0x00C0, 6);
    myClient.Send(kDiscussions, request);
    std::unique_ptr<zDiscussionFolder> discussion = NextObject<zDiscussionFolder>();
    ASSERT_TRUE(discussion);
    EXPECT_EQ(discussion->GetFromDisplay().Std(), "demo");
    EXPECT_EQ(discussion->GetBranchCount(), 1) << "the service's count, before a branch list";
    EXPECT_EQ(discussion->GetNewNoteCount(), 0);
    std::unique_ptr<zDiscussionFolderSecondary> body = NextObject<zDiscussionFolderSecondary>();
    ASSERT_TRUE(body);
    EXPECT_EQ(body->GetDaysBeforeDiscard(), 30);

    // This note is addressed to demo, not to All like the first one, so author and addressee are
    // two different accounts that cannot be swapped unnoticed.
    zItemRequestSM noteRequest(myIDs.at("top/10-talk/10-tides.discussion/30-last.note"), 0x00C0, 6);
    myClient.Send(kDiscussions, noteRequest);
    std::unique_ptr<zNoteMessage> note = NextObject<zNoteMessage>();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->GetTitle().Std(), "Neap");
    EXPECT_EQ(note->GetFromAddress().GetAddress().Std(), "second");
    EXPECT_EQ(note->GetToAddress().GetAddress().Std(), "demo");
    EXPECT_EQ(note->GetDesignID(), zNoteMessage::kPostedNoteDesign);
}

// One add is expected in two deltas asked from the same time, that of the branches and that of the
// children. Each gives the position in its own list, 2 in one and 4 in the other.
TEST_F(DiscussionServingTest, TheBranchLogAnswersADeltaOfTheBranches)
{
    const zOID tides = myIDs.at("top/10-talk/10-tides.discussion");
    const zOID low = myIDs.at("top/10-talk/10-tides.discussion/20-low.branch");
    const zOID gusts = myIDs.at("top/10-talk/20-winds.discussion/10-gusts.branch");
    std::unique_ptr<zListContentsSM> before = WholeList(tides, kBranches);
    ASSERT_TRUE(before);
    // Taken from the service's answer before the add, so the add falls inside both deltas below.
    const uint32_t listed = before->GetTime().GetValue();

    // An editor files a branch of another discussion at the end of this one.
    lsWireClient host;
    LogIn(host, "host", "host-pw");
    // The editor's client opens the circuit for itself; the open in SetUp was for myClient.
    ASSERT_EQ(host.Open(kDiscussions), uint16_t(0));
    zAddItemToFolderSR add(gusts, tides, 0);
    host.Send(kDiscussions, add);
    ExpectStatus(host, add.GetMessageNumber(), zStatusResponseSM::kSuccess, kDiscussions);

    zListDeltaRequestSR since(tides, kBranches, listed);
    myClient.Send(kDiscussions, since);
    std::unique_ptr<zListDeltaContentsSM> delta = Expect<zListDeltaContentsSM>(myClient, kDiscussions);
    ASSERT_TRUE(delta);
    EXPECT_EQ(delta->GetAttribute(), kBranches);
    // Low was in the list before, so gusts alone counts as added.
    EXPECT_EQ(IDs(delta->GetAddedIds()), std::vector<zOID>{gusts});
    ASSERT_EQ(delta->GetPositions().GetCount(), 1u);
    EXPECT_EQ(delta->GetPositions().Get(0), 2) << "after the branch there was";
    // The whole list must agree with the delta applied to the earlier one: gusts put at position 2
    // of a list that held low.
    std::unique_ptr<zListContentsSM> after = WholeList(tides, kBranches);
    ASSERT_TRUE(after);
    EXPECT_EQ(IDs(after->GetIDs()), (std::vector<zOID>{low, gusts}));
    // The child list's delta names it too, at its place among the notes.
    zListDeltaRequestSR children(tides, kChildren, listed);
    myClient.Send(kDiscussions, children);
    std::unique_ptr<zListDeltaContentsSM> childDelta = Expect<zListDeltaContentsSM>(myClient, kDiscussions);
    ASSERT_TRUE(childDelta);
    EXPECT_EQ(IDs(childDelta->GetAddedIds()), std::vector<zOID>{gusts});
    // The children now count first note 1, low 2, last note 3 and gusts 4.
    EXPECT_EQ(childDelta->GetPositions().Get(0), 4);
}

} // namespace
