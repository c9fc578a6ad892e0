// Pruning at disconnection against the real local service: what the user keeps (in The List, in
// the Custom folder) and what lies right under the service's top folder stays in the store; what
// nothing keeps leaves it once the line is down, and stays gone after a restart; [SERVICES]
// NOPRUNE keeps everything.

#include "items/list_folder.h"
#include "store/to_be_deleted_list.h"
#include "tests/e2e/e2e_fixture.h"

#include <algorithm>
#include <functional>

namespace {

const std::map<std::string, std::string> kTree{
    {"top/folder.txt", "Id: SUPERFOLDER\nTitle: Orvane Central\n"},
    {"top/10-news/folder.txt", "Title: News\n"},
    {"top/10-news/10-tides.article", "Title: High Tides\n\nThe sea rises.\n"},
    {"top/10-news/15-coral.article", "Title: Coral\n\nIt grows.\n"},
    {"top/10-news/20-deep/folder.txt", "Title: Deep Water\n"},
    {"top/10-news/20-deep/10-reef.article", "Title: The Reef\n\nCoral.\n"},
    {"top/10-news/20-deep/20-wreck.article", "Title: The Wreck\n\nTimbers.\n"},
    {"top/10-news/20-deep/30-kelp.article", "Title: Kelp\n\nForests.\n"},
};

class PruningEndToEndTest : public EndToEndTest {
protected:
    void SetUp() override
    {
        EndToEndTest::SetUp();
        myIDs = Seed(kTree);
        myDeep = myIDs.at("top/10-news/20-deep");
        myReef = myIDs.at("top/10-news/20-deep/10-reef.article");
        myWreck = myIDs.at("top/10-news/20-deep/20-wreck.article");
        myKelp = myIDs.at("top/10-news/20-deep/30-kelp.article");
        // The service's top folder is the one pruned as the top item.
        myMoreProfile = "[Preferences]\nUseTheService=1\n";
    }

    // Fetches the tree down to the deep articles; the wreck goes into The List, the kelp into
    // the Custom folder; then the line goes down.
    void FetchKeepAndDisconnect(const std::function<void()>& theBeforeDisconnecting = {})
    {
        StartService();
        StartClient();
        for (const char* path : {"top", "top/10-news", "top/10-news/20-deep", "top/10-news/10-tides.article",
                                 "top/10-news/15-coral.article",
                                 "top/10-news/20-deep/10-reef.article", "top/10-news/20-deep/20-wreck.article",
                                 "top/10-news/20-deep/30-kelp.article"})
            ASSERT_EQ(Fetch(myIDs.at(path)), 0) << path << myService.ReadLog();
        ASSERT_TRUE(IsStored(myReef, kSecondaryIndex));
        {
            zItemLocker locker(kListFolderzOID);
            auto* list = locker.GetPtrAs<zListFolder>();
            ASSERT_NE(list, nullptr);
            list->AddItem(myWreck);
        }
        {
            zItemLocker locker(kCustomFolderzOID);
            auto* custom = locker.GetPtrAs<zFolder>();
            ASSERT_NE(custom, nullptr);
            ASSERT_TRUE(custom->AddChild(myKelp, kNullzOID, 1));
        }
        if (theBeforeDisconnecting)
            theBeforeDisconnecting();
        myApp->Disconnect();
        ASSERT_TRUE(Eventually([&] { return !IsConnected() && !myApp->GetConnection(); })) << Notices();
    }

    static bool IsToBeDeleted(const zOID& theID)
    {
        zItemLocker locker(kRemoveListzOID);
        auto* list = locker.GetPtrAs<zToBeDeletedList>();
        if (!list)
            return false;
        for (uint16_t i = 0; i < list->GetLocalDeletions().GetCount(); ++i)
            if (list->GetLocalDeletions().Get(i).myzOID == theID)
                return true;
        return false;
    }

    static bool IsKeptUpdated(const zOID& theID)
    {
        zItemLocker locker(theID);
        auto* item = locker.GetPtrAs<zItem>();
        return item && item->IsSubscribed();
    }

    std::map<std::string, zOID> myIDs;
    zOID myDeep, myReef, myWreck, myKelp;
};

TEST_F(PruningEndToEndTest, WhatNothingKeepsLeavesTheStoreAtDisconnectionAndWhatIsKeptStays)
{
    // The coral is open, as a viewer window holds its item: its records are in use.
    const zOID coral = myIDs.at("top/10-news/15-coral.article");
    zItemLocker open;
    zItemLocker openSecondary;
    FetchKeepAndDisconnect([&] {
        open.Lock(coral);
        openSecondary.Lock(coral, kSecondaryIndex);
    });
    ASSERT_TRUE(Eventually([&] { return !IsStored(myReef); })) << "the reef lay only in a folder nothing keeps";
    EXPECT_FALSE(IsStored(myReef, kSecondaryIndex));
    EXPECT_TRUE(ChildrenOf(myDeep).empty()) << "its list comes again with the next fetch";
    // The List keeps the wreck updated, with its content; the Custom folder keeps the kelp.
    EXPECT_TRUE(IsStored(myWreck));
    EXPECT_TRUE(IsStored(myWreck, kSecondaryIndex));
    EXPECT_TRUE(IsStored(myKelp));
    EXPECT_EQ(ChildrenOf(kCustomFolderzOID).front(), myKelp);
    // What lies right in a folder of the top folder keeps its record only, unless it is open.
    EXPECT_TRUE(IsStored(myIDs.at("top/10-news/10-tides.article")));
    EXPECT_FALSE(IsStored(myIDs.at("top/10-news/10-tides.article"), kSecondaryIndex));
    EXPECT_TRUE(IsStored(coral, kSecondaryIndex));
    // The top folder and what lies in it stay, and the top folder is not kept updated by pruning.
    EXPECT_TRUE(IsStored(kSuperFolderzOID));
    EXPECT_TRUE(IsStored(myIDs.at("top/10-news")));
    EXPECT_TRUE(IsStored(myDeep));
    EXPECT_FALSE(IsKeptUpdated(kSuperFolderzOID));

    open.Unlock();
    openSecondary.Unlock();
    StopClient();
    StartClient(false);
    EXPECT_FALSE(IsStored(myReef));
    EXPECT_TRUE(IsStored(myWreck, kSecondaryIndex));
    EXPECT_TRUE(IsStored(myKelp));
    EXPECT_TRUE(IsKeptUpdated(myWreck));
}

TEST_F(PruningEndToEndTest, NoPruneKeepsEverythingAtDisconnection)
{
    myMoreProfile += "[SERVICES]\nNOPRUNE=1\n";
    FetchKeepAndDisconnect();
    myDriver->RunUntilIdle();
    EXPECT_FALSE(IsToBeDeleted(myReef));
    const std::vector<zOID> children = ChildrenOf(myDeep);
    EXPECT_NE(std::find(children.begin(), children.end(), myReef), children.end());
    EXPECT_TRUE(IsStored(myReef, kSecondaryIndex));
    StopClient();
    StartClient(false);
    EXPECT_TRUE(IsStored(myReef, kSecondaryIndex));
}

} // namespace
