// A data directory with damaged record and index files: the store opens it (proving the index
// sound, rebuilding or restoring it), every key is walked and its part read through the
// constructor table, the index files are rebuilt from the record files, and the data recovery tool
// runs over the result. The input is the directory's files, each a u32 length and its bytes, in
// the order of kFiles.

#include "store/index_rebuild.h"
#include "tests/fuzz/fuzz_store.h"

#include <fstream>

namespace {

const char* const kFiles[] = {"udata.xxx", "udata2.xxx", "udata.xxy"};

std::filesystem::path Root() { return OrvaneFuzzHome() / "files"; }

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
    WriteDataDirectory(input);
    OrvaneFuzzRun([] {
        OpenFuzzStore(Root());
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
    std::string seed;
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
