// The read path of item records as the store keeps them: one record in stored form read through
// the constructor table as a plain item, a folder or The List, and, when it reads, written again
// and read back to the same bytes.

#include "items/db_constructors.h"
#include "items/folder.h"
#include "items/item.h"
#include "items/list_folder.h"
#include "query/date_widget_manager.h"
#include "query/list_box_widget_manager.h"
#include "query/query_manager.h"
#include "query/query_results_folder.h"
#include "query/radio_button_widget_manager.h"
#include "platform/core/error.h"
#include "store/linearizer.h"
#include "tests/fuzz/fuzz_records.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// Hands the whole input, with no selector byte in front, to FuzzRecordRoundTrip as one record in
// stored form. EnsureReady registers the classes such a record may name and must run before a
// record is read. The seeds are real objects written by Stored in that same form, so they start
// the fuzzer on records that match the registered classes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
void OrvaneFuzzSeeds(std::vector<std::string>& seeds);

namespace {

// zItem is registered under this number and the seed item is made with it; the two must agree for
// that seed to be read as a plain item.
constexpr uint16_t kPlainItemType = 1;

void EnsureReady()
{
    static bool isReady = false;
    if (isReady)
        return;
    // Static because the registrations are made once per process and serve later inputs as well.
    static zDBConstructors theTable;
    RegisterStorableClass(zReadTransferable<zItem>, kPlainItemType, zDBConstructors::Origin::FromService);
    zFolder::RegisterClass();
    zListFolder::RegisterClass();
    zQueryManager::RegisterClass();
    zQueryResultsFolder::RegisterClass();
    // Set only after the last registration, so an exception on the way leaves the setup to be
    // tried again.
    isReady = true;
}

std::vector<uint8_t> Stored(zTransferable& theObject)
{
    return FuzzRecordBytes(theObject, zLinearizer::StoreForm);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // There is no lower bound, so an empty input is also tried as a record.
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
    // The item names folder 600 as its parent and the folder below lists the item as its child, so
    // both directions of the link appear in the seeds.
    item.AppendParentEntry(zOID::Local(4101, 600));
    add(item);
    zFolder folder(zOID::Local(4101, 600));
    folder.AppendChildEntry(zOID(0x100u, uint16_t(4101)));
    folder.SetUnreadCounts(1, 0);
    add(folder);
    zListFolder list(kListFolderzOID);
    add(list);
    // One form carries a date, a list box, a check box and a radio button widget manager, so a
    // single seed leads into the reading of four kinds.
    zQueryManager form(kDefaultQueryManagerzOID);
    form.GetAttributeManagers().Append(std::make_unique<zAttributeManager>("Published", 135, std::make_unique<zDateWidgetManager>()));
    form.GetAttributeManagers().Append(std::make_unique<zAttributeManager>(
        "Type", 119, std::make_unique<zListBoxWidgetManager>(std::vector<std::string>{"Text", "Program"})));
    form.GetAttributeManagers().Append(std::make_unique<zAttributeManager>(
        "Colour", 31, std::make_unique<zCheckBoxWidgetManager>(std::vector<std::string>{"c", "b"})));
    form.GetAttributeManagers().Append(std::make_unique<zAttributeManager>("Rated", 32, std::make_unique<zRadioButtonWidgetManager>("Yes", "No")));
    add(form);
    zQueryResultsFolder results(" ", 3, kDefaultQueryManagerzOID);
    results.SetQueryString("( 4 = \"storm\" )");
    // The saved state repeats the query string's term: attribute 4 with the text storm.
    results.GetAttributeStates().Append(std::make_unique<zAttributeStateManager>(4, 0, "storm"));
    add(results);
}
