// The read path of the data dictionary's records in both forms: a type definition, a product
// definition or an attribute description read through the constructor table (one from the
// service may define an extended attribute), and, when it reads, written again and read back to
// the same bytes.

#include "items/attribute_description_item.h"
#include "items/attribute_list.h"
#include "items/db_constructors.h"
#include "items/item_product_definition_folder.h"
#include "items/item_type_definition_folder.h"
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
    zAttributeList::CreateGlobal();
    zItem::RegisterAttributes();
    zAttributeDescriptionItem::RegisterClass();
    zItemProductDefinitionFolder::RegisterClass();
    zItemTypeDefinitionFolder::RegisterClass();
    isReady = true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 0x10000)
        return 0;
    EnsureReady();
    // The first byte picks the form.
    const uint16_t form = (data[0] & 1) ? zLinearizer::WireForm : zLinearizer::StoreForm;
    std::unique_ptr<zTransferable> read;
    try {
        read = FuzzReadRecord(data + 1, size - 1, form);
    } catch (const cError&) {
        return 0;
    }
    if (!read)
        return 0;
    // A description's first arrival can register its attribute, which changes how the next read
    // flags it; from the second read on, the stored form must be stable.
    const std::vector<uint8_t> once = FuzzRecordBytes(*read, zLinearizer::StoreForm);
    const std::vector<uint8_t> twice = FuzzRecordBytes(*FuzzReadRecord(once.data(), once.size(), zLinearizer::StoreForm), zLinearizer::StoreForm);
    const std::vector<uint8_t> thrice = FuzzRecordBytes(*FuzzReadRecord(twice.data(), twice.size(), zLinearizer::StoreForm), zLinearizer::StoreForm);
    if (twice != thrice)
        std::abort();
    return 0;
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    EnsureReady();
    auto add = [&](zTransferable& theObject, uint16_t theForm) {
        const std::vector<uint8_t> bytes = FuzzRecordBytes(theObject, theForm);
        seeds.emplace_back(1, char(theForm == zLinearizer::WireForm ? 1 : 0));
        seeds.back().append(bytes.begin(), bytes.end());
    };
    zItemTypeDefinitionFolder type;
    type.SetTargetTransferType(61);
    zItemProductDefinitionFolder product;
    product.SetTargetDBCatID(4108);
    product.SetActualProductFolder(zOID(0x12u, uint16_t(4101)));
    zAttributeDescriptionItem description;
    description.SetTitle("Shoe Size");
    description.SetAttributeType(7);
    description.GetWidgetLegalValues().Append(std::make_unique<cDynString>("small"));
    description.SetDescriptionFlag(zAttributeDescriptionItem::kIsSecondary, true);
    description.SetDescriptionFlag(zAttributeDescriptionItem::kIsExtended, true);
    for (uint16_t form : {uint16_t(zLinearizer::StoreForm), uint16_t(zLinearizer::WireForm)}) {
        add(type, form);
        add(product, form);
        add(description, form);
    }
}
