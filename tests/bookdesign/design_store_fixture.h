#pragma once
// A store in a fresh home with the book-design item's class and attributes registered, as the
// book-design start-up does after the store opens; and a helper that writes a design to it.

#include "bookdesign/bd_item.h"
#include "store/object_cache.h"
#include "tests/store/object_store_fixture.h"

#include <memory>

class DesignStoreTest : public ObjectStoreTest {
protected:
    void SetUp() override
    {
        ObjectStoreTest::SetUp();
        OpenDesigns();
    }
    void OpenDesigns()
    {
        Open();
        zBDItem::RegisterClass();
        zBDItem::RegisterAttributes();
    }
    void ReopenDesigns()
    {
        Close();
        OpenDesigns();
    }
    // Enters the design in the store and writes it at once.
    static zOID StoreDesign(std::unique_ptr<zBDItem> theDesign)
    {
        const zOID id = theDesign->GetzOID();
        auto* item = static_cast<zItem*>(zStorable::AddToStore(std::move(theDesign)));
        item->PostCreate();
        zHashTable::GetTable()->WriteBack(id, kPrimaryIndex);
        return id;
    }
    size_t CountNotices(uint16_t theCode) const
    {
        size_t count = 0;
        for (const auto& record : myNotices.GetRecords())
            count += record.myNumber == theCode;
        return count;
    }
};
