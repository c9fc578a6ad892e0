#pragma once
// Folders and items for browser tests, made in a real store: titled local folders and items, each
// filed into a folder at a place, with the attribute tables the rows read registered.

#include "tests/items/item_store_fixture.h"

class BrowserStoreTest : public ItemStoreTest {
protected:
    void SetUp() override
    {
        ItemStoreTest::SetUp();
        RegisterAttributes();
    }
    // The tables go with the store: a reopen registers them again.
    void ReopenBrowserStore()
    {
        ReopenItems();
        RegisterAttributes();
    }
    static void RegisterAttributes()
    {
        zItem::RegisterAttributes();
        zFolder::RegisterAttributes();
    }
    static void Title(const zOID& theID, const char* theTitle)
    {
        zItemLocker locker(theID);
        locker.GetPtrAs<zItem>()->SetTitle(theTitle);
    }
    static zOID NewTitledFolder(const char* theTitle)
    {
        const zOID id = zFolder::CreateNew(zItem::Secondary::With, 4101, true);
        Title(id, theTitle);
        return id;
    }
    static void Add(const zOID& theFolder, const zOID& theChild, const zOID& thePosition = kEndPositionzOID)
    {
        zItemLocker locker;
        ASSERT_TRUE(Get<zFolder>(locker, theFolder).AddChild(theChild, thePosition));
    }
    static zOID AddItem(const zOID& theFolder, const char* theTitle)
    {
        const zOID id = NewLocalItem();
        Title(id, theTitle);
        Add(theFolder, id);
        return id;
    }
};
