// Reads arbitrary bytes as a stored book-design item through the constructor table. A damaged
// design must end in the program's error, never in a crash or a partly built design.

#include "bookdesign/bd_item.h"
#include "platform/core/dyn_string.h"
#include "platform/core/dyn_string_list.h"
#include "platform/core/error.h"
#include "platform/core/rect.h"
#include "platform/frame/kes_general.h"
#include "items/db_constructors.h"
#include "store/decompressor.h"
#include "store/linearizer.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// Both locals are function statics, so the table is built and the class registered once, on the
// first call, and every later input shares them. The table is declared first, so it already exists
// when RegisterClass runs.
zDBConstructors& Constructors()
{
    static zDBConstructors theConstructors;
    static const bool theRegistered = [] {
        zBDItem::RegisterClass();
        return true;
    }();
    (void)theRegistered;
    return theConstructors;
}

// The copy takes an explicit length because the linearized form is binary: a zero byte inside it
// would cut short a string built from the pointer alone. The result owns its bytes, so it outlives
// the local linearizer.
std::string Linearized(zBDItem& theDesign)
{
    zLinearizer target;
    theDesign.Linearize(target);
    return std::string(reinterpret_cast<const char*>(target.GetBuffer()), target.GetLength());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Called for its effect only: the class has to be registered before CreateStorable looks at
    // the input.
    Constructors();
    zDecompressor source(data, uint32_t(size), zLinearizer::StoreForm);
    try {
        // The object dies at the end of the try block, so each design that reads is also torn down
        // within the run. Only cError counts as a refusal; an exception of another type leaves the
        // function and ends the run.
        std::unique_ptr<zTransferable> object = CreateStorable(source);
    } catch (const cError&) {
        // xKesGeneral and the class library's errors: the refusal of bad input.
    }
    return 0;
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    const zOID id = zBookDesignID(int32_t(24)).GetzOID();
    zBDItem empty(id);
    seeds.push_back(Linearized(empty));

    zBDItem design(id);
    auto info = std::make_unique<zBDStyle>(zBDItem::kInformationStyle);
    info->GetElement().SetString(zBDKey(492), "mailbox.bdl");
    info->GetElement().SetULong(zBDKey(366), 1);
    design.AppendStyle(std::move(info));
    auto style = std::make_unique<zBDStyle>(300);
    cDynStringList list;
    list.Add("ab");
    list.Add("c");
    style->GetElement().SetStringList(zBDKey(283), list);
    // The shift binds tighter than the |, so 702 lands in the upper 16 bits and 4 in the lower:
    // 702 * 65536 + 4 = 46006276.
    style->GetElement().SetULong(zBDKey(272), 4 | 702u << 16, true);
    design.AppendStyle(std::move(style));
    auto layout = std::make_unique<zBDLayout>(1, 1);
    auto galley = std::make_unique<zBDElem>(379, 0);
    galley->SetRect(zBDKey(291), cRect(0, 0, 640, 480));
    galley->SetString(zBDKey(294), "Mail");
    // The move leaves the pointer null, so an element's values have to be set before it is
    // appended.
    layout->AppendElement(std::move(galley));
    auto picture = std::make_unique<zBDElem>(389, 1);
    picture->SetzOID(zBDKey(352), zOID(501u, uint16_t(4101)));
    picture->SetShort(zBDKey(261), 8468);
    layout->AppendElement(std::move(picture));
    design.AppendLayout(std::move(layout));
    design.AppendLayout(std::make_unique<zBDLayout>(2, 4));
    seeds.push_back(Linearized(design));
}
