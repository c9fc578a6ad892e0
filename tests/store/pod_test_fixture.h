#pragma once
// What the pod tests share: a store-less cache with pods registered, a fresh data directory in a
// temporary home, the chore driver, and an owner item that records the outcomes it is told.

#include "items/item.h"
#include "items/item_locker.h"
#include "platform/core/file_system.h"
#include "store/data_directory.h"
#include "store/object_store_settings.h"
#include "store/pod.h"
#include "store/pod_reader.h"
#include "store/pod_writer.h"
#include "tests/fixtures/client/test_storable.h"
#include "tests/fixtures/core/temp_home.h"
#include "tests/fixtures/frame/chore_driver.h"

#include "tests/store/pod_mixed_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class OutcomeItem : public zItem {
    OV_CLASS(OutcomeItem, zItem)
    using zItem::zItem;

    uint16_t HandleOutcome(uint16_t theCode, cObject*) override
    {
        myOutcomes.push_back(theCode);
        return theCode;
    }
    std::vector<uint16_t> myOutcomes;
};


class PodTest : public TempHomeTest {
protected:
    static constexpr zOID kOwner{0x12345678u, 4101};
    static constexpr uint16_t kItemType = 1;

    void SetUp() override
    {
        zObjectStoreSettings::Get().Reset();
        zPod::RegisterClass();
        zObjectStoreSettings::Get().myRootDirectory = myHome.GetSpec().GetFullPath();
        PrepareDataDirectory();
        AddOwner(kOwner);
    }
    void TearDown() override
    {
        zObjectStoreSettings::Get().Reset();
    }

    OutcomeItem* AddOwner(const zOID& theID)
    {
        auto* item = static_cast<OutcomeItem*>(zStorable::AddToStore(std::make_unique<OutcomeItem>(theID, kItemType)));
        item->Unlock();
        return item;
    }
    OutcomeItem* Owner(const zOID& theID = kOwner)
    {
        zItemLocker owner(theID);
        return owner.GetPtrAs<OutcomeItem>();
    }
    static void SetThresholds(int32_t theThreshold)
    {
        zObjectStoreSettings::Get().myMinUPodFileSize = theThreshold;
        zObjectStoreSettings::Get().myMinSPodFileSize = theThreshold;
    }
    // A new pod of the owner, in the store and unlocked.
    zPod* NewPod(uint16_t theFileForm = zPod::kPlainContent, const zOID& theOwner = kOwner)
    {
        zPodInfo info;
        return CreatePod(theOwner, theFileForm, info);
    }
    // The content through a fresh reader.
    static std::string ContentOf(const zPod& thePod)
    {
        zPodReader reader(thePod.GetzOID(), thePod.GetPartNumber());
        std::string bytes(reader.GetSize(), '\0');
        uint32_t count = uint32_t(bytes.size());
        if (count > 0 && !reader.Read(0, count, bytes.data()))
            return "<unreadable>";
        bytes.resize(count);
        return bytes;
    }
    static void WriteContent(zPod& thePod, std::string_view theBytes, uint32_t thePosition = 0)
    {
        zPodWriter writer(thePod.GetzOID(), thePod.GetPartNumber());
        ASSERT_TRUE(writer.Open());
        uint32_t count = uint32_t(theBytes.size());
        ASSERT_TRUE(writer.WriteAt(theBytes.data(), count, thePosition));
        ASSERT_EQ(count, theBytes.size());
    }

    ScopedObjectCache myCache;
    cChoreDriver myDriver;   // goes before the cache: chores hold locks on its entries
};
