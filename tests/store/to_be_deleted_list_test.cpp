#include "store/to_be_deleted_list.h"

#include "store/decompressor.h"
#include "store/linearizer.h"
#include "tests/store/object_store_fixture.h"

#include <vector>

namespace {

class DeletionListTest : public ObjectStoreTest {
protected:
    void TearDown() override
    {
        myLocker.Unlock();
        ObjectStoreTest::TearDown();
    }
    zToBeDeletedList& List()
    {
        myLocker.Lock(kRemoveListzOID);
        return *myLocker.GetPtrAs<zToBeDeletedList>();
    }
    zItemLocker myLocker;
};

TEST_F(DeletionListTest, AnEmptyListIsEightZeroBytesAfterItsHeader)
{
    zToBeDeletedList list;
    zLinearizer out(0, zLinearizer::StoreForm);
    list.Linearize(out);
    ASSERT_EQ(out.GetLength(), 14u + 8u);
    EXPECT_EQ(std::vector<uint8_t>(out.GetBuffer() + 14, out.GetBuffer() + 22), std::vector<uint8_t>(8, 0));
}

TEST_F(DeletionListTest, AddRefusesTheNullIdAndTheDesktopAndKeepsDuplicates)
{
    Open();
    int started = 0;
    zToBeDeletedList::SetRemoveChoreStarter([&] { ++started; });
    EXPECT_FALSE(List().Add(kNullzOID, 0));
    EXPECT_FALSE(List().Add(kDesktopzOID, 0));
    EXPECT_TRUE(List().Add(ServiceID(1), 0));
    EXPECT_TRUE(List().Add(ServiceID(1), 0));
    EXPECT_EQ(List().GetLocalDeletions().GetCount(), 2);
    EXPECT_EQ(started, 2);   // no chore told the list it exists
    zToBeDeletedList::SetRemoveChoreStarter(nullptr);
}

TEST_F(DeletionListTest, AStepTakesMoreWhenManyArePending)
{
    Open();
    struct Case {
        uint16_t pending;
        uint16_t left;
    };
    for (const Case& c : {Case{600, 580}, Case{3000, 2500}}) {
        SCOPED_TRACE(c.pending);
        zToBeDeletedList list;
        for (uint32_t n = 0; n < c.pending; ++n)
            list.Add(ServiceID(10000 + n), 0);   // not in the store: taken without a purge
        EXPECT_FALSE(list.RemoveSome(1));
        EXPECT_EQ(list.GetLocalDeletions().GetCount(), c.left);
    }
}

TEST_F(DeletionListTest, AStepEndsWhenNothingCanBeTaken)
{
    Open();
    zToBeDeletedList::SetRemovalHooks([](const zOID&, uint16_t) { return false; }, nullptr);
    zToBeDeletedList list;
    for (uint32_t n = 0; n < 3000; ++n)
        list.Add(kGlobalDatazOID, 0);   // stored, and never removable
    EXPECT_FALSE(list.RemoveSome(1));
    EXPECT_EQ(list.GetLocalDeletions().GetCount(), 3000);
    zToBeDeletedList::SetRemovalHooks(nullptr, nullptr);
}

TEST_F(DeletionListTest, RemovingAStoredItemPurgesIt)
{
    Open();
    Put(ServiceID(5), "gone soon");
    Put(ServiceID(5), "its secondary", kSecondaryIndex);
    List().Add(ServiceID(5), 0);
    EXPECT_TRUE(List().RemoveSome(1));
    EXPECT_FALSE(ServiceID(5).IsInStore(kPrimaryIndex));
    EXPECT_FALSE(ServiceID(5).IsInStore(kSecondaryIndex));
}

TEST_F(DeletionListTest, AFileToCompactStartsOneChoreAndSurvivesReopen)
{
    Open();
    std::vector<uint32_t> started;
    zToBeDeletedList::SetCompactionStarter([&](uint32_t n) { started.push_back(n); });
    List().AddCompactFile(3);
    List().AddCompactFile(3);
    EXPECT_EQ(started, std::vector<uint32_t>{3});
    List().AddServiceDeletion(ServiceID(8), 4);
    myLocker.Unlock();
    Reopen();
    EXPECT_EQ(started, (std::vector<uint32_t>{3, 3}));   // restarted at open
    EXPECT_EQ(List().GetServiceDeletions().GetCount(), 1);
    List().RemoveCompactFile(3);
    EXPECT_TRUE(List().GetFilesToCompact().empty());
    zToBeDeletedList::SetCompactionStarter(nullptr);
}

} // namespace
