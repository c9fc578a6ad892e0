#pragma once
// Item behaviour against a real store in a fresh home: plain items (class id kStoredItemType) and
// folders made in the store, written, and read back through the constructor table after a reopen.

#include "items/folder.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "items/post_do_command.h"
#include "store/object_cache.h"
#include "store/to_be_deleted_list.h"
#include "tests/store/object_store_fixture.h"

#include <gtest/gtest.h>

inline constexpr uint16_t kStoredItemType = 1;

class ItemStoreTest : public ObjectStoreTest {
protected:
    void SetUp() override
    {
        ObjectStoreTest::SetUp();
        OpenItems();
    }
    void TearDown() override
    {
        DropPostedCommands();
        ObjectStoreTest::TearDown();
    }
    void OpenItems()
    {
        Open();
        RegisterStorableClass(zReadTransferable<zItem>, kStoredItemType, zDBConstructors::Origin::FromService);
    }
    void ReopenItems()
    {
        Close();
        OpenItems();
    }

    // A plain item (with its secondary record) or a folder in the store, creation finished.
    static zOID NewItem(const zOID& theID)
    {
        zItem::Create(theID, kStoredItemType);
        zItem::CreateSecondary(theID);
        return theID;
    }
    static zOID NewLocalItem() { return zItem::Create(zItem::Secondary::With, 4101, true, kStoredItemType); }
    static zOID NewFolder(const zOID& theID) { return zFolder::CreateWithzOID(zItem::Secondary::With, theID); }

    template <class T = zItem>
    static T& Get(zItemLocker& theLocker, const zOID& theID)
    {
        theLocker.Lock(theID);
        T* object = theLocker.GetPtrAs<T>();
        EXPECT_NE(object, nullptr) << theID.FormatHex().View();
        if (!object)
            throw std::runtime_error("the object is not in the store");
        return *object;
    }
    static bool IsToBeDeleted(const zOID& theID)
    {
        zItemLocker locker(kRemoveListzOID);
        auto* list = locker.GetPtrAs<zToBeDeletedList>();
        return list && list->GetLocalDeletions().IndexOf({theID, 0}) >= 0;
    }
    // Runs the posted commands as the loop would, the head first.
    static void RunPostedCommands()
    {
        while (zPostDoCommand* head = zPostDoCommand::GetHead()) {
            head->Run();
            delete head;
        }
    }
    static void DropPostedCommands()
    {
        while (zPostDoCommand* head = zPostDoCommand::GetHead())
            delete head;
    }
};
