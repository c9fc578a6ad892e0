#pragma once
// A store in a fresh home for one test: the settings at their defaults with the root in the home,
// notices recorded instead of shown, and helpers that put small test objects in and read them back.

#include "items/item_locker.h"
#include "platform/frame/kes_general.h"
#include "store/global_data.h"
#include "store/object_cache.h"
#include "store/object_store.h"
#include "store/object_store_settings.h"
#include "tests/fixtures/client/test_storable.h"
#include "tests/fixtures/core/temp_home.h"
#include "tests/fixtures/frame/notice_recorder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

class ObjectStoreTest : public TempHomeTest {
protected:
    void SetUp() override
    {
        zObjectStoreSettings::Get().Reset();
        zObjectStoreSettings::Get().myRootDirectory = cDynString(myHome.GetPath().string() + "/");
        zGlobalData::ResetCounters();
    }
    void TearDown() override
    {
        DeleteObjectStore();
        zObjectStoreSettings::Get().Reset();
    }

    zObjectStore& Open()
    {
        OpenObjectStore();
        TestStorable::Register();
        return *zObjectStore::Get();
    }
    // Pause (everything written) and destroy (with the backup when due).
    void Close()
    {
        if (zObjectStore* store = zObjectStore::Get())
            store->Pause();
        DeleteObjectStore();
    }
    void Reopen()
    {
        Close();
        Open();
    }

    static zOID ServiceID(uint32_t theNumber) { return zOID(theNumber, uint16_t(4101)); }

    // A test object entered in the store and written at once.
    void Put(const zOID& theID, std::string_view theTitle, uint16_t thePart = kPrimaryIndex, uint32_t theNumber = 0)
    {
        auto object = std::make_unique<TestStorable>(theID, thePart);
        object->myTitle = theTitle;
        object->myNumber = theNumber;
        zStorable* entered = zStorable::AddToStore(std::move(object));
        entered->Unlock();
        zHashTable::GetTable()->WriteBack(theID, thePart);
    }
    // Changes a stored object's title and writes it.
    void Change(const zOID& theID, std::string_view theTitle, uint16_t thePart = kPrimaryIndex)
    {
        zItemLocker locker(theID, thePart);
        auto* object = locker.GetPtrAs<TestStorable>();
        ASSERT_NE(object, nullptr);
        object->myTitle = theTitle;
        object->SetStateFlags(zStorable::kMarkChanged, true);
        zHashTable::GetTable()->WriteBack(theID, thePart);
    }
    // The title of a stored test object, nothing when it is not there.
    static std::optional<std::string> TitleOf(const zOID& theID, uint16_t thePart = kPrimaryIndex)
    {
        zItemLocker locker(theID, thePart);
        auto* object = locker.GetPtrAs<TestStorable>();
        if (!object)
            return std::nullopt;
        return std::string(object->myTitle.View());
    }
    std::string DataPath(std::string_view theName) const { return (myHome / "data").string() + "/" + std::string(theName); }

    cNoticeRecorder myNotices;
};
