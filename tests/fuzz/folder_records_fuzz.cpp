// The read paths of folders, packages, search results folders and the mail top folder: the first byte picks the form (even the stored form,
// odd the service's transfer form), the rest is one record read through the constructor table;
// what reads is written again in the same form and must read back to the same bytes.

#include "items/db_constructors.h"
#include "items/folder.h"
#include "items/mail_inbox_folder.h"
#include "items/package.h"
#include "query/query_results_folder.h"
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

void EnsureReady()
{
    static bool isReady = false;
    if (isReady)
        return;
    static zDBConstructors theTable;
    zFolder::RegisterClass();
    zPackage::RegisterClass();
    zQueryResultsFolder::RegisterClass();
    zMailInboxFolder::RegisterClass();
    isReady = true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 0x10000)
        return 0;
    EnsureReady();
    const uint16_t form = (data[0] & 1) ? zLinearizer::WireForm : zLinearizer::StoreForm;
    FuzzRecordRoundTrip(data + 1, size - 1, form);
    return 0;
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    EnsureReady();
    zFolder folder(zOID(0x500u, uint16_t(4101)));
    folder.AppendChildEntry(zOID(0x501u, uint16_t(4101)));
    folder.AppendChildEntry(zOID::Local(4101, 9));
    folder.SetApplicationID(0x00012345);
    folder.SetUnreadCounts(1, 1);
    zPackage package(zOID(0x600u, uint16_t(4101)));
    package.SetKeyItem(zOID(0x601u, uint16_t(4101)));
    zSimplezOIDList searched;
    searched.Append(zOID(0x700u, uint16_t(4101)));
    zQueryResultsFolder results(searched, "storm", 0x01020304, zOID());
    results.SetQueryString("rain AND wind");
    results.SetAlwaysUpdate(true);
    // The mail top folder's record ends with its last answer's time and ids.
    zMailInboxFolder inbox(zOID(0x800u, uint16_t(4101)));
    inbox.AppendChildEntry(zOID(0x801u, uint16_t(4101)));
    for (zFolder* object : {&folder, static_cast<zFolder*>(&package), static_cast<zFolder*>(&results),
                            static_cast<zFolder*>(&inbox)}) {
        for (uint16_t form : {uint16_t(zLinearizer::StoreForm), uint16_t(zLinearizer::WireForm)}) {
            const std::vector<uint8_t> bytes = FuzzRecordBytes(*object, form);
            std::string seed(1, char(form));
            seed.append(bytes.begin(), bytes.end());
            seeds.push_back(std::move(seed));
        }
    }
}
