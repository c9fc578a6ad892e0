#pragma once
// The object store the store fuzz targets share: opened once under the run's private home, with
// plain items (class 1) and secondary records readable through the constructor table beside the
// classes the store registers itself, and filled with one object of each kind the store writes.

#include "bookdesign/bd_key_table.h"
#include "items/db_constructors.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "items/item_secondary.h"
#include "platform/core/profile.h"
#include "store/data_recovery.h"
#include "store/file_manager.h"
#include "store/linearizer.h"
#include "store/object_cache.h"
#include "store/object_store.h"
#include "store/object_store_settings.h"
#include "store/pod.h"
#include "store/pod_writer.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>
#include <string>
#include <vector>

inline constexpr uint16_t kFuzzItemType = 1;

// Registers what the program reads but the store does not register yet; a class the store already
// has keeps its own factory.
inline void RegisterFuzzClasses()
{
    if (!zDBConstructors::Find(kFuzzItemType))
        RegisterStorableClass(zReadTransferable<zItem>, kFuzzItemType, zDBConstructors::Origin::FromService);
    if (!zDBConstructors::Find(zTransferable::kDefaultClassID))
        RegisterStorableClass(zReadTransferable<zItemSecondary>, zTransferable::kDefaultClassID,
                              zDBConstructors::Origin::FromService);
}

// Opens the store with its root at theRoot (a directory inside the run's home), with the
// [ObjectStore] settings of theSettings when given (its root directory is not taken).
inline zObjectStore& OpenFuzzStore(const std::filesystem::path& theRoot, const cProfile* theSettings = nullptr)
{
    // The fuzzer ends the program with std::exit, so the store closes in the exit steps' handler
    // at exit, before the tables it writes through only when they were made before it was
    // registered: the tables made on first use are made here first.
    zFileManager::GetRecordFiles();
    zFileManager::GetIndexFiles();
    theBDKeyTable();
    zObjectStoreSettings::Get().Reset();
    if (theSettings)
        zObjectStoreSettings::Get().Read(*theSettings);
    zObjectStoreSettings::Get().myRootDirectory = cDynString((theRoot / "").string());
    OpenObjectStore();
    RegisterFuzzClasses();
    return *zObjectStore::Get();
}

// One object of each kind beside the store's own: an item with its secondary record, title and
// keywords, and an in-memory pod with content. Everything is written to the files.
inline void AddFuzzObjects()
{
    const zOID id = zItem::Create(zItem::Secondary::With, 4101, true, kFuzzItemType);
    {
        zItemLocker item(id);
        if (auto* theItem = item.GetPtrAs<zItem>()) {
            theItem->SetTitle("Quarterly report");
            theItem->SetKeywords("budget plans");
        }
    }
    zPodInfo info;
    zPod* pod = CreatePod(id, zPod::kPlainContent, info);
    zPodWriter writer(id, pod->GetPartNumber());
    if (writer.Open()) {
        const std::string content = "pod content\r\nsecond line";
        uint32_t count = uint32_t(content.size());
        writer.Write(content.data(), count);
        writer.Close();
    }
    zObjectStore::Get()->GetCache().FlushAll();
}

// Every part the store holds, linearized by its own writer in theOption and theTag; bytes[0] says
// the form as the objects target reads it.
inline void LinearizeStoredParts(std::vector<std::string>& theSeeds, uint16_t theOption, bool theTag, char theForm)
{
    zGlobalKeyIterator keys;
    while (keys.Next()) {
        zItemLocker part(keys.GetzOID(), keys.GetPart());
        zStorable* object = part.GetPtr();
        if (!object)
            continue;
        OrvaneFuzzRun([&] {
            zLinearizer out(0, theOption);
            out.SetPriorityTag(theTag);
            object->Linearize(out);
            theSeeds.push_back(theForm + std::string(reinterpret_cast<const char*>(out.GetBuffer()), out.GetLength()));
        });
    }
}
