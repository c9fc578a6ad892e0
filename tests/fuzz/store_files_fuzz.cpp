// A data directory with damaged record and index files: the store opens it (proving the index
// sound, rebuilding or restoring it), every key is walked and its part read through the
// constructor table, the index files are rebuilt from the record files, and the data recovery tool
// runs over the result. The input is a count of store settings, each a key of kSettings and a u32
// value, then the directory's files, each a u32 length and its bytes, in the order of kFiles.

#include "store/index_rebuild.h"
#include "tests/fuzz/fuzz_store.h"

#include <fstream>

namespace {

const char* const kFiles[] = {"udata.xxx", "udata2.xxx", "udata.xxy"};
// Settings that change how records are read, cached and checked; the store holds each to its range.
const char* const kSettings[] = {"LinearizerMaxSize", "LinearizerDefaultSize", "LinearizerDefaultIncrease",
                                 "HashTableSize",     "MaximumObjectsInMemory", "MaximumObjectsHashed",
                                 "ReadBufferSize",    "MaxFileSize",            "MinUPodFileSize",
                                 "MinSPodFileSize",   "EnableOrphanCheck",      "EnablePodFileCheck"};
constexpr size_t kSettingCount = sizeof kSettings / sizeof kSettings[0];

std::filesystem::path Root() { return OrvaneFuzzHome() / "files"; }

// The settings of the input as a profile's [ObjectStore] lines.
cProfile WriteSettings(cFuzzInput& theInput)
{
    const std::filesystem::path path = OrvaneFuzzHome() / "settings.ini";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "[ObjectStore]\n";
    for (int n = theInput.Byte() % 4; n > 0; --n) {
        const char* key = kSettings[theInput.Byte() % kSettingCount];
        out << key << '=' << int32_t(theInput.U32()) << '\n';
    }
    return cProfile(path);
}

void WriteDataDirectory(cFuzzInput& theInput)
{
    std::filesystem::remove_all(Root());
    std::filesystem::create_directories(Root() / "data");
    for (const char* name : kFiles) {
        if (theInput.IsAtEnd())
            break;
        const std::string_view bytes = theInput.Bytes(theInput.U32());
        std::ofstream(Root() / "data" / name, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
}

void ReadEveryPart()
{
    zGlobalKeyIterator keys;
    while (keys.Next())
        OrvaneFuzzRun([&] { zItemLocker part(keys.GetzOID(), keys.GetPart()); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cFuzzInput input(data, size);
    const cProfile settings = WriteSettings(input);
    WriteDataDirectory(input);
    OrvaneFuzzRun([&] {
        OpenFuzzStore(Root(), &settings);
        ReadEveryPart();
    });
    OrvaneFuzzRun([] {
        if (zObjectStore::Get())
            zObjectStore::Get()->GetCache().FlushAll();
        RebuildIndexFiles();
    });
    OrvaneFuzzRun([] {
        if (zObjectStore::Get())
            zDataRecoveryTool().Run(zDataRecoveryTool::Forced);
    });
    OrvaneFuzzRun([] { DeleteObjectStore(); });
    zDataRecoveryTool::SetChecksPending(false);
    return 0;
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    std::filesystem::remove_all(Root());
    OpenFuzzStore(Root());
    AddFuzzObjects();
    DeleteObjectStore();
    // No settings of its own: the defaults.
    std::string seed(1, '\0');
    for (const char* name : kFiles) {
        std::ifstream in(Root() / "data" / name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const uint32_t n = uint32_t(bytes.size());
        seed += std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)} + bytes;
        // The record files alone, so that the store must rebuild its index.
        if (std::string_view(name) == "udata2.xxx")
            seeds.push_back(seed);
    }
    seeds.push_back(seed);
}
