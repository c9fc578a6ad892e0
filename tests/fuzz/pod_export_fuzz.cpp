// Pod content of the compressed file form exported to a disk file: the expansion chore reads each
// block's length and bytes from the pod and expands it through the block expander. The input is
// the pod's content as it lies in the pod.

#include "items/attachment_file_spec.h"
#include "platform/frame/block_compressor.h"
#include "platform/frame/chore_scheduler.h"
#include "tests/fuzz/fuzz_store.h"
#include "tests/store/pod_mixed_bytes.h"

#include <cstdlib>

namespace {

zOID theOwner;

zOID NewOwner() { return zItem::Create(zItem::Secondary::Without, 4101, true, kFuzzItemType); }

bool HasPartLeft(const zOID& theItem)
{
    zItemLocker owner(theItem, kPrimaryIndex);
    const auto* item = owner.GetPtrAs<zItem>();
    return item && item->GetLastPart() < 0xFFFF;
}

// Every input makes a pod of its own with the owner's next part number; an owner whose numbers
// are used up gives way to a new one.
void EnsureStoreAndOwner()
{
    if (!zObjectStore::Get()) {
        OpenFuzzStore(OrvaneFuzzHome() / "pods");
        theOwner = NewOwner();
    }
    if (!HasPartLeft(theOwner))
        theOwner = NewOwner();
}

void RunChores()
{
    for (int steps = 0; steps < 100000; ++steps) {
        cChoreScheduler::Step step = cChoreScheduler::Step::Idle;
        OrvaneFuzzRun([&] { step = GetChoreScheduler().RunStep(); });
        if (step != cChoreScheduler::Step::Ran)
            return;
    }
}

std::string Content(std::string_view theSource)
{
    cBlockCompressor compressor;
    std::string content;
    for (size_t at = 0; at < theSource.size(); at += 4096) {
        const size_t n = std::min<size_t>(4096, theSource.size() - at);
        const std::span<const uint8_t> block = compressor.Compress(reinterpret_cast<const uint8_t*>(theSource.data() + at), uint16_t(n));
        content.push_back(char(block.size()));
        content.push_back(char(block.size() >> 8));
        content.append(reinterpret_cast<const char*>(block.data()), block.size());
    }
    return content;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureStoreAndOwner();
    zPodInfo info;
    zPod* pod = CreatePod(theOwner, zPod::kCompressedFile, info);
    if (!pod)
        std::abort();
    const uint16_t part = pod->GetPartNumber();
    {
        zPodWriter writer(theOwner, part);
        uint32_t count = uint32_t(size);
        if (!writer.Open() || (size > 0 && (!writer.Write(data, count) || count != size)))
            std::abort();
        writer.Close();
    }
    const std::string target = (OrvaneFuzzHome() / "export" / "content.bin").string();
    OrvaneFuzzRun([&] {
        zItemLocker lock(theOwner, part);
        pod->ExportToFileSpec(zAttachmentFileSpec(target, 0, 0, 0, 0, 3), zPod::Existing::Replace);
    });
    RunChores();
    std::filesystem::remove(target);
    OrvaneFuzzRun([&] {
        pod->ReleaseFile();
        zHashTable& cache = zObjectStore::Get()->GetCache();
        cache.Remove(cache.FindCached(theOwner, part));
    });
    return 0;
}

void OrvaneFuzzSeeds(std::vector<std::string>& seeds)
{
    seeds.push_back(Content(MixedBytes(100)));
    seeds.push_back(Content(MixedBytes(9000)));
    std::string noise(5000, '\0');
    uint32_t state = 3;
    for (char& c : noise)
        c = char((state = state * 1103515245u + 12345u) >> 24);
    seeds.push_back(Content(noise));
    seeds.push_back("");
}
