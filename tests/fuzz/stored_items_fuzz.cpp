// The read path of item records as the store keeps them: one record in stored form read through
// the constructor table as a plain item, a folder or The List, and, when it reads, written again
// and read back to the same bytes.

#include "items/db_constructors.h"
#include "items/folder.h"
#include "items/item.h"
#include "items/list_folder.h"
#include "platform/core/error.h"
#include "store/linearizer.h"
#include "tests/fuzz/fuzz_records.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
void OrvaneFuzzSeeds(std::vector<std::string>& seeds);

namespace {

constexpr uint16_t kPlainItemType = 1;

void EnsureReady()
{
    static bool isReady = false;
    if (isReady)
        return;
    static zDBConstructors theTable;
    RegisterStorableClass(zReadTransferable<zItem>, kPlainItemType, zDBConstructors::Origin::FromService);
    zFolder::RegisterClass();
    zListFolder::RegisterClass();
    isReady = true;
}

std::vector<uint8_t> Stored(zTransferable& theObject)
{
    return FuzzRecordBytes(theObject, zLinearizer::StoreForm);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x10000)
        return 0;
    EnsureReady();
    FuzzRecordRoundTrip(data, size, zLinearizer::StoreForm);
    return 0;
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    EnsureReady();
    auto add = [&](zTransferable& theObject) {
        const std::vector<uint8_t> bytes = Stored(theObject);
        seeds.emplace_back(bytes.begin(), bytes.end());
    };
    zItem item(zOID(0x100u, uint16_t(4101)), kPlainItemType);
    item.SetTitle("minutes");
    item.AppendParentEntry(zOID::Local(4101, 600));
    add(item);
    zFolder folder(zOID::Local(4101, 600));
    folder.AppendChildEntry(zOID(0x100u, uint16_t(4101)));
    folder.SetUnreadCounts(1, 0);
    add(folder);
    zListFolder list(kListFolderzOID);
    add(list);
}
