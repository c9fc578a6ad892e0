#pragma once
// Folders against a real store whose attribute table the database start-up filled: local and
// service folders made in the store, linked both ways, read back after a reopen.

#include "store/db_init.h"
#include "tests/items/item_store_fixture.h"

class FolderTest : public ItemStoreTest {
protected:
    void SetUp() override
    {
        ItemStoreTest::SetUp();
        myInit.Start();
    }
    void ReopenFolders()
    {
        ReopenItems();
        myInit.Start();
    }
    static zOID NewLocalFolder() { return zFolder::CreateNew(zItem::Secondary::With, 4101, true); }
    // theChild in theFolder, both ways.
    static void Link(const zOID& theFolder, const zOID& theChild)
    {
        zItemLocker locker;
        ASSERT_TRUE(Get<zFolder>(locker, theFolder).AddChild(theChild, kEndPositionzOID));
    }
    // Numbers of the notices shown so far.
    std::vector<uint16_t> NoticeNumbers() const
    {
        std::vector<uint16_t> numbers;
        for (const auto& record : myNotices.GetRecords())
            numbers.push_back(record.myNumber);
        return numbers;
    }

    zDBInit myInit;
};
