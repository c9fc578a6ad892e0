#pragma once
// The item model's test setting: a store-less cache, the attribute table with zItem's rows, a
// factory for plain items (class id kPlainItemType, allowed from the service) and the record of
// message boxes cleared.

#include "platform/frame/log_presenter.h"
#include "items/attribute_list.h"
#include "items/db_constructors.h"
#include "items/item.h"
#include "tests/fixtures/client/test_storable.h"

#include <gtest/gtest.h>

#include <cstdint>

inline constexpr uint16_t kPlainItemType = 1;

// A plain item whose parents a test can set.
class ParentedItem : public zItem {
    OV_CLASS(ParentedItem, zItem)
    using zItem::zItem;
    using zItem::GetParentList;
};

class ItemModelTest : public ::testing::Test {
protected:
    ItemModelTest()
    {
        zAttributeList::CreateGlobal();
        zItem::RegisterAttributes();
        RegisterStorableClass(zReadTransferable<zItem>, kPlainItemType, zDBConstructors::Origin::FromService);
        cLogPresenter::GetDefault().ClearRecords();
    }
    ~ItemModelTest() override
    {
        zAttributeList::DestroyGlobal();
    }

    // A new plain item in the cache, created (not busy, not locked).
    zItem* NewItem(zItem::Secondary theSecondary = zItem::Secondary::With)
    {
        const zOID id = zItem::Create(theSecondary, 4101, true, kPlainItemType);
        return static_cast<zItem*>(myCache->FindCached(id, kPrimaryIndex)->GetObject());
    }

    const std::deque<cLogPresenter::Record>& Boxes() const { return cLogPresenter::GetDefault().GetRecords(); }

    ScopedObjectCache myCache;
};
