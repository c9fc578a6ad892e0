// The readers of the program's resources on bytes of any shape. The first byte chooses the reader;
// the rest is the resource.

#include "platform/core/resource_store.h"
#include "platform/core/resource_templates.h"
#include "resources/program_resources.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Feeds arbitrary bytes to the resource parsers through one table that pairs a resource type with
// a parse function. The fuzz entry picks a row by index, while the seed builder finds rows by type
// and puts the index in front of the resource's bytes. The parsed results are dropped, so a run
// shows only whether parsing ends properly.
struct Reader {
    uint16_t myType;
    void (*myParse)(std::span<const uint8_t> theBytes);
};
// A row's position is what an input's first byte means: with eight rows, 10 % 8 = 2 picks
// MenuTemplate. Moving rows gives saved inputs another parser.
const Reader kReaders[] = {
    {cResourceStore::StringList, [](std::span<const uint8_t> b) { cStringListResource::Parse(b, 1); }},
    {cResourceStore::WindowTemplate, [](std::span<const uint8_t> b) { cWindowTemplate::Parse(b, 1); }},
    {cResourceStore::MenuTemplate, [](std::span<const uint8_t> b) { cMenuTemplate::Parse(b, 1); }},
    {cResourceStore::Accelerators, [](std::span<const uint8_t> b) { cAcceleratorTable::Parse(b, 1); }},
    {cResourceStore::MessageBoxTemplate, [](std::span<const uint8_t> b) { cMessageBoxTemplate::Parse(b, 1); }},
    {cResourceStore::Bitmap, [](std::span<const uint8_t> b) { cImageResource::ParseBitmap(b, 1); }},
    {cResourceStore::Cursor, [](std::span<const uint8_t> b) { cImageResource::ParseCursor(b, 1); }},
    {cResourceStore::Icon, [](std::span<const uint8_t> b) { cImageResource::ParseIcon(b, 1); }},
};
constexpr size_t kReaderCount = sizeof kReaders / sizeof kReaders[0];

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An input of one byte goes on and hands its parser an empty span.
    if (size < 1)
        return 0;
    const Reader& reader = kReaders[data[0] % kReaderCount];
    return OrvaneFuzzRun([&] { reader.myParse({data + 1, size - 1}); });
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    InstallProgramResources();
    // An entry whose type has no row in kReaders gives no seed.
    for (const std::span<const cResourceStore::Entry>& table : cResourceStore::Program().GetTables())
        for (const cResourceStore::Entry& entry : table)
            for (size_t i = 0; i < kReaderCount; ++i)
                if (kReaders[i].myType == entry.myType)
                    seeds.push_back(char(i) + std::string(reinterpret_cast<const char*>(entry.myBytes), entry.mySize));
}
