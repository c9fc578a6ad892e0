/*
 * Checks that a command posted to a viewer is delivered later, from the message loop, and what
 * becomes of it if the viewer or the application is gone. Tests post, confirm that nothing has run
 * yet or change something, then call RunUntilIdle and look at the counters. Payloads are counted
 * as they are deleted, so both a leak and a double delete would show.
 */
#include "viewers/post_viewer_command.h"

#include "tests/fixtures/core/counted_object.h"
#include "tests/fixtures/ui/ui_test.h"
#include "tests/viewers/viewer_fixture.h"

namespace {

// Counts the tab changes that reach it. Other commands pass to TestLeaf, so deferred updates still
// run and are counted in myUpdates.
class PostedLeaf : public TestLeaf {
    OV_CLASS(PostedLeaf, TestLeaf)
    using TestLeaf::TestLeaf;
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override
    {
        if (theCommand != zVWCollection::ID_CMD_TAB_CHANGE)
            return TestLeaf::HandleCommand(theCommand, theArgument, theWord);
        ++myTabChanges;
        delete theArgument;   // the handler of 8660 owns its argument
        return 1;
    }
    int myTabChanges = 0;
};

class PostViewerCommandTest : public cUiTest {
protected:
    void SetUp() override
    {
        cUiTest::SetUp();
        RegisterTestViewers();
    }
    // The leaf has no parent and belongs to the caller, so a test can destroy it while its command
    // is still waiting.
    std::unique_ptr<PostedLeaf> NewLeaf()
    {
        auto leaf = std::make_unique<PostedLeaf>(nullptr, nullptr, nullptr, nullptr, kTestLeaf);
        leaf->ConstructPane();
        return leaf;
    }
};

}   // namespace

TEST_F(PostViewerCommandTest, UpdatesAskedTwiceBeforeTheyRunRunOnce)
{
    auto leaf = NewLeaf();
    leaf->PostUpdate();
    leaf->PostUpdate();
    EXPECT_TRUE(leaf->IsUpdatePending());
    EXPECT_EQ(zPostViewerCommand::CountPending(leaf.get()), 1u);
    Driver().RunUntilIdle();
    EXPECT_EQ(leaf->myUpdates, 1);
    EXPECT_FALSE(leaf->IsUpdatePending());
    EXPECT_EQ(zPostViewerCommand::CountPending(leaf.get()), 0u);
    // The command arriving with nothing pending is answered and runs nothing.
    EXPECT_EQ(leaf->HandleCommand(zVWView::ID_CMD_DEFERRED_UPDATE, nullptr, 0), 1);
    EXPECT_EQ(leaf->myUpdates, 1);
}

// The survivor posts after the doomed leaf, so its update also shows that dropping one command
// does not hold up those behind it.
TEST_F(PostViewerCommandTest, ACommandForAViewerDestroyedBeforeItRunsIsDropped)
{
    auto leaf = NewLeaf();
    auto survivor = NewLeaf();
    leaf->PostUpdate();
    survivor->PostUpdate();
    leaf.reset();
    Driver().RunUntilIdle();
    EXPECT_EQ(survivor->myUpdates, 1);
}

TEST_F(PostViewerCommandTest, AnOwnedArgumentGoesToTheHandlerOrWithTheCancelledCommand)
{
    cDeletionTally tally;
    auto leaf = NewLeaf();
    // The payload passes to the handler, which deletes it. A tally of exactly 1 rules out a second
    // delete by the queue.
    zPostViewerCommand::Post(zVWCollection::ID_CMD_TAB_CHANGE, leaf.get(), std::make_unique<cCounted>(tally, 1), 0);
    Driver().RunUntilIdle();
    EXPECT_EQ(leaf->myTabChanges, 1);
    EXPECT_EQ(tally.DeletionsOf(1), 1);

    zPostViewerCommand::Post(zVWCollection::ID_CMD_TAB_CHANGE, leaf.get(), std::make_unique<cCounted>(tally, 2), 0);
    zPostViewerCommand::ForgetViewer(leaf.get());
    EXPECT_EQ(tally.DeletionsOf(2), 1) << "cancelled: the payload goes at once";
    Driver().RunUntilIdle();
    // Still 1 from the first post: the cancelled command never reached the handler.
    EXPECT_EQ(leaf->myTabChanges, 1);
    EXPECT_EQ(tally.DeletionsOf(2), 1);
}

// Uses no fixture, so there is no application whose loop could deliver a command.
TEST(PostViewerCommand, WithoutARunningApplicationNothingIsPosted)
{
    cDeletionTally tally;
    TestLeaf leaf(nullptr, nullptr, nullptr, nullptr, kTestLeaf);
    // A refused post still takes the payload and destroys it, so the caller has nothing to clean
    // up.
    EXPECT_FALSE(zPostViewerCommand::Post(8660, &leaf, std::make_unique<cCounted>(tally, 3), 0));
    EXPECT_EQ(tally.DeletionsOf(3), 1);
    leaf.PostUpdate();
    EXPECT_FALSE(leaf.IsUpdatePending()) << "a later request must still be able to post";
    EXPECT_EQ(zPostViewerCommand::CountPending(&leaf), 0u);
}

namespace {

// Records both ends of each tab change it receives and takes ownership of the argument.
class TabbingGalley : public TestGalley {
    OV_CLASS(TabbingGalley, TestGalley)
    using TestGalley::TestGalley;
    int HandleCommand(uint16_t theCommand, cObject* theArgument, uint16_t theWord) override
    {
        if (theCommand != ID_CMD_TAB_CHANGE)
            return TestGalley::HandleCommand(theCommand, theArgument, theWord);
        std::unique_ptr<zTabChangeObject> change(dynamic_cast<zTabChangeObject*>(theArgument));
        myOrigins.push_back(change ? change->GetOrigin() : nullptr);
        // The galley itself stands for an argument that was not a tab change, so a recorded null
        // can only mean a real change without a target.
        myTargets.push_back(change ? change->GetTarget() : this);
        return 1;
    }
    std::vector<zVWView*> myOrigins, myTargets;
};

}   // namespace

TEST_F(PostViewerCommandTest, TheTabKeyPostsATabChangeFromTheCollection)
{
    TabbingGalley galley(nullptr, nullptr, nullptr, nullptr, kTestGalley);
    // The key is answered with 1 at once, although the tab change itself is only queued.
    EXPECT_EQ(galley.HandleKey(zVWCollection::kTabKey, 1, 0), 1);
    EXPECT_TRUE(galley.myOrigins.empty()) << "delivered later, from the loop";
    Driver().RunUntilIdle();
    ASSERT_EQ(galley.myOrigins.size(), 1u);
    EXPECT_EQ(galley.myOrigins[0], &galley);
    EXPECT_EQ(galley.myTargets[0], nullptr) << "no target: the next field after the origin";
}
