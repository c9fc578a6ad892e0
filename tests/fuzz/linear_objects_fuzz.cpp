// Objects read through the constructor table from their linearized form: the store form of a
// record, and the wire form of a message with and without the leading request code. The first byte
// chooses the form. An object that reads is written again in the same form, and what its writer
// makes must read again.

#include "store/decompressor.h"
#include "tests/fuzz/fuzz_store.h"
#include "tests/fuzz/service_id.h"

#include <cstdlib>

namespace {

struct Form {
    uint16_t myOption;
    bool myTag;
};
constexpr Form kForms[] = {{zLinearizer::StoreForm, false}, {zLinearizer::WireForm, false}, {zLinearizer::WireForm, true}};

void EnsureStore()
{
    static bool isOpen = false;
    if (!isOpen) {
        OpenFuzzStore(OrvaneFuzzHome() / "objects");
        isOpen = true;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 0x10000)
        return 0;
    EnsureStore();
    const Form form = kForms[data[0] % 3];
    std::unique_ptr<zTransferable> object;
    OrvaneFuzzRun([&] {
        zDecompressor source(data + 1, uint32_t(size - 1), form.myOption);
        source.SetPriorityTag(form.myTag);
        object = CreateStorable(source);
    });
    if (!object)
        return 0;
    zLinearizer out(0, form.myOption);
    out.SetPriorityTag(form.myTag);
    bool isWritten = false;
    OrvaneFuzzRun([&] {
        object->Linearize(out);
        isWritten = true;
    });
    if (!isWritten)
        return 0;
    try {
        std::vector<uint8_t> bytes(out.GetBuffer(), out.GetBuffer() + out.GetLength());
        AddServiceID(*object, bytes);
        zDecompressor again(bytes.data(), uint32_t(bytes.size()), form.myOption);
        again.SetPriorityTag(form.myTag);
        if (!CreateStorable(again))
            std::abort();
    } catch (const cError& error) {
        std::fprintf(stderr, "the writer's own bytes do not read again: %s\n", error.what());
        std::abort();
    }
    return 0;
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    EnsureStore();
    AddFuzzObjects();
    for (char i = 0; i < 3; ++i)
        LinearizeStoredParts(seeds, kForms[int(i)].myOption, kForms[int(i)].myTag, i);
}
