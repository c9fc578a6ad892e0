// The Test menu's store tests against the real local service, chosen from the menu bar as the
// developer chooses them: the creation run brings the line up and fills the scratch store from
// the service while the user's store keeps what it had (the member directory filed in the Mail
// folder and marked out of date), and the clipboard's links are fetched
// into the scratch store with every answer counted, a failed one too, whatever key is held.

#include "documents/link_element.h"
#include "documents/ordered_collection.h"
#include "platform/frame/frame_log.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/push_button.h"
#include "platform/ui/system_metrics.h"
#include "platform/ui/win_constants.h"
#include "shell/user.h"
#include "store/data_directory.h"
#include "testharness/replication_test.h"
#include "testharness/scratch_store.h"
#include "testharness/store_creation_test.h"
#include "tests/e2e/e2e_fixture.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

const std::map<std::string, std::string> kTree{
    {"top/folder.txt", "Id: SUPERFOLDER\nTitle: Orvane Central\n"},
    {"top/10-news/folder.txt", "Title: News\n"},
    {"top/10-news/10-storms.article", "Title: Spring Storms\n\nRain all week.\n"},
    {"top/10-news/20-rail.article", "Title: Light Rail\n\nThe line opens.\n"},
};

class TestMenuEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        // The member of the tree puts the member directory on the service.
        std::map<std::string, std::string> theTree = kTree;
        theTree["members/demo.member"] = lsLocalServiceProcess::MemberFile("demo");
        myIDs = Seed(theTree);
        StartService();
        myMoreProfile = "[KESDBG]\nTMENU=1\n";
        StartClient(false);
        // The login that the tests ask for goes without its dialog.
        if (auto* theUser = dynamic_cast<zUser*>(GetAppUser()))
            theUser->SetPassword("orvane");
    }

    size_t CountBoxes(const std::string& theTitle) const
    {
        size_t count = 0;
        for (const cUiDriver::Seen& theSeen : myDriver->GetSeen())
            count += theSeen.myTitle.Std() == theTitle ? 1 : 0;
        return count;
    }
    std::string Boxes() const
    {
        std::string theText;
        if (GetFrameLog()) {
            std::ifstream theLog(GetFrameLog()->GetPath());
            std::stringstream theLines;
            theLines << theLog.rdbuf();
            theText += theLines.str();
        }
        for (const cUiDriver::Seen& theSeen : myDriver->GetSeen())
            theText += theSeen.myTitle.Std() + ": " + theSeen.myText.Std() + "\n";
        return theText;
    }
    static bool IsScratchStoreOpen()
    {
        return GetDataDirectory().Std().starts_with(zzScratchStore::GetRoot().string() + "/");
    }

    std::map<std::string, zOID> myIDs;
};

TEST_F(TestMenuEndToEndTest, TheCreationRunConnectsFillsTheScratchStoreAndEndsWithWhatTheServiceLacked)
{
    const std::vector<zOID> theUsersDesigns = ChildrenOf(kBookDesignsFolderzOID);
    ASSERT_FALSE(IsConnected());
    // The items this service does not keep are told in error boxes; the run goes on past them.
    AnswerEveryBox();
    ASSERT_TRUE(ChooseFromTestMenu(zzStoreCreationTest::kCreateStore));
    ASSERT_TRUE(Eventually([&] { return zzStoreCreationTest::GetStep() > zzStoreCreationTest::kLastStep; }))
        << Boxes() << Notices();
    EXPECT_TRUE(IsConnected());
    EXPECT_TRUE(IsScratchStoreOpen());
    // The last step's item (the channel changer) is not on this service: the run ends with its
    // error, never with "Done!".
    EXPECT_EQ(CountBoxes("Object Store Creation Done!"), 0u) << Boxes();
    EXPECT_EQ(myDriver->GetSeen().back().myTitle.Std(), "Object Store Creation Error: 14") << Boxes();
    // The home folders' designs came from the service into the scratch store's Book Design Folder.
    const std::vector<zOID> theDesigns = ChildrenOf(kBookDesignsFolderzOID);
    EXPECT_GT(theDesigns.size(), theUsersDesigns.size());
    for (const zOID& theDesign : theDesigns)
        EXPECT_TRUE(IsStored(theDesign)) << theDesign.FormatHex().Std();
    // The member directory went into the Mail folder next to the address book, marked out of date.
    const std::vector<zOID> theMail = ChildrenOf(kMailTopFolderzOID);
    const auto theDirectory = std::find(theMail.begin(), theMail.end(), kMemberDirectorySerfzOID);
    ASSERT_NE(theDirectory, theMail.end()) << Boxes();
    ASSERT_NE(theDirectory, theMail.begin());
    EXPECT_EQ(*(theDirectory - 1), kPersonalAddressBookzOID);
    {
        zItemLocker theLocker(kMemberDirectorySerfzOID);
        ASSERT_NE(theLocker.GetPtrAs<zItem>(), nullptr);
        EXPECT_TRUE(theLocker.GetPtrAs<zItem>()->IsOutOfDate());
    }

    StopClient();
    StartClient(false);
    EXPECT_FALSE(IsScratchStoreOpen());
    EXPECT_EQ(ChildrenOf(kBookDesignsFolderzOID), theUsersDesigns);
}

TEST_F(TestMenuEndToEndTest, ReplicateClipboardCountsEveryAnswerWhileCtrlIsHeldAndReportsTheFailedOne)
{
    const zOID theStorms = myIDs.at("top/10-news/10-storms.article");
    const zOID theRail = myIDs.at("top/10-news/20-rail.article");
    // A well-known folder that this service does not keep: its answer is a failure.
    const zOID theMissing{4101, 0, 0, 0, 0, 32};
    auto putLinks = [&](std::initializer_list<zOID> theTargets) {
        auto theCollection = std::make_unique<zOrderedCollection>();
        for (const zOID& theTarget : theTargets)
            theCollection->Add(new zLinkElement(theTarget));
        cClipboard::Get().SetScrap(std::move(theCollection));
    };
    ASSERT_FALSE(IsStored(theStorms));

    putLinks({theStorms, theRail, theMissing});
    // Not the profile's values; the full contents, for the session.
    // Each box is answered with Ctrl held, so that Ctrl is still down when the answers arrive.
    auto answerWithCtrl = [&](int theButton) {
        myDriver->AnswerNextDialog([theButton](cDialogBox& theDialog) {
            if (cPushButton* theControl = theDialog.GetPushButton(uint16_t(theButton)))
                cUiDriver::Click(*theControl, cPoint(2, 2), MK_CONTROL);
        });
    };
    auto answerQuestions = [&] {
        for (int theButton : {IDNO, IDYES, IDYES, IDOK})
            answerWithCtrl(theButton);
    };
    auto completions = [&] {
        std::vector<std::string> theTexts;
        for (const cUiDriver::Seen& theSeen : myDriver->GetSeen())
            if (theSeen.myTitle.Std() == "Test")
                theTexts.push_back(theSeen.myText.Std());
        return theTexts;
    };
    answerQuestions();
    // Ctrl stays down for the rest of the test: the answers arrive while it is held.
    ASSERT_TRUE(ChooseFromTestMenu(8225, MK_CONTROL));
    ASSERT_TRUE(Eventually([&] { return myDriver->GetPendingAnswerCount() == 0; })) << Boxes() << Notices();
    EXPECT_EQ(completions(), std::vector<std::string>{"Operation Complete: 1 failed"}) << Boxes();
    EXPECT_LT(GetKeyState(VK_CONTROL), 0) << "Ctrl was let go before the answers came";
    EXPECT_TRUE(zzReplicationTest::GetPending().empty());
    EXPECT_EQ(zzReplicationTest::GetLastNotification(), zzReplicationTest::kFirstNotification);
    EXPECT_TRUE(IsScratchStoreOpen());
    EXPECT_TRUE(IsStored(theStorms));
    EXPECT_TRUE(IsStored(theRail));
    EXPECT_FALSE(IsStored(theMissing)) << theMissing.FormatHex().Std();

    // A second run counts from the first id again and, with nothing failing, says so plainly.
    putLinks({theStorms});
    answerQuestions();
    ASSERT_TRUE(ChooseFromTestMenu(8225, MK_CONTROL));
    ASSERT_TRUE(Eventually([&] { return myDriver->GetPendingAnswerCount() == 0; })) << Boxes() << Notices();
    EXPECT_EQ(completions(), (std::vector<std::string>{"Operation Complete: 1 failed", "Operation Complete"})) << Boxes();

    StopClient();
    StartClient(false);
    EXPECT_FALSE(IsStored(theStorms)) << "fetched into the scratch store only";
}

}   // namespace
