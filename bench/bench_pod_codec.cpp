// Pod compression and expansion through the chores against raw zstd on the same blocks:
//   ours: a 4 MiB mixed text-and-binary file imported into a file pod by the compression chore
//         (4096-byte reads, the block codec, length-prefixed blocks appended through the pod writer,
//         one scheduler step per block), then exported by the expansion chore into memory;
//   raw:  the same 4096-byte blocks of the same file given to zstd at the same level, one frame
//         each: read from the file with pread and appended with their lengths to an output file
//         with pwrite (the file work any import does), and, in memory only, without that I/O;
//         expansion in memory.
// Prints both compressed sizes and the throughput figures; the last line is "ratio: <value>", the
// lower of compression against raw zstd with the same file I/O and expansion against raw zstd in
// memory (ours still reads the pod file there).

#include "items/item.h"
#include "platform/core/file_spec.h"
#include "platform/core/memory_stream.h"
#include "platform/core/program_exit.h"
#include "platform/frame/chore_scheduler.h"
#include "items/db_constructors.h"
#include "store/data_directory.h"
#include "store/object_cache.h"
#include "store/object_store_settings.h"
#include "store/pod.h"
#include "store/pod_reader.h"
#include "store/pod_streams.h"
#include "bench/ratio_reporter.h"
#include "tests/store/pod_mixed_bytes.h"

#include <benchmark/benchmark.h>
#include <zstd.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t kFileSize = 4u << 20;
constexpr size_t kBlock = 4096;
constexpr zOID kOwner{0x1234u, 4101};


// A store-less cache with one owner item, a data directory and the source file.
struct PodWorld {
    PodWorld()
    {
        char pattern[] = "/tmp/bench_pod_codec_XXXXXX";
        myRoot = mkdtemp(pattern);
        zObjectStoreSettings::Get().myRootDirectory = (myRoot / "").string().c_str();
        PrepareDataDirectory();
        zPod::RegisterClass();
        mySource = MixedBytes(kFileSize);
        std::ofstream(myRoot / "source.bin", std::ios::binary).write(mySource.data(), std::streamsize(mySource.size()));
        zStorable::AddToStore(std::make_unique<zItem>(kOwner, uint16_t(1)))->Unlock();
    }
    ~PodWorld() { std::filesystem::remove_all(myRoot); }

    std::filesystem::path myRoot;
    std::string mySource;
    zDBConstructors myConstructors;
    zHashTable myCache;
};

PodWorld& World()
{
    static PodWorld theWorld;
    return theWorld;
}

void RunChores()
{
    while (GetChoreScheduler().RunStep() == cChoreScheduler::Step::Ran) {
    }
}

size_t theOurSize = 0;
size_t theRawSize = 0;

// A new file pod filled by the compression chore.
zPod* ImportPod()
{
    World();
    zPodInfo info;
    zPod* pod = CreatePod(kOwner, zPod::kCompressedFile, info);
    pod->ImportFile(cFileSpec::FromPath(World().myRoot / "source.bin"));
    RunChores();
    return pod;
}

void RemovePod(zPod* thePod)
{
    const uint16_t part = thePod->GetPartNumber();
    thePod->ReleaseFile();
    zHashTable& cache = World().myCache;
    cache.Remove(cache.FindCached(kOwner, part));
}

void BM_CompressOurs(benchmark::State& state)
{
    World();
    for (auto _ : state) {
        zPod* pod = ImportPod();
        state.PauseTiming();
        theOurSize = pod->RefreshSize();
        RemovePod(pod);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}

void BM_CompressRaw(benchmark::State& state)
{
    const std::string& source = World().mySource;
    ZSTD_CCtx* context = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, ZSTD_CLEVEL_DEFAULT);
    std::vector<uint8_t> out(ZSTD_compressBound(kBlock) * (kFileSize / kBlock + 1));
    for (auto _ : state) {
        size_t at = 0;
        for (size_t from = 0; from < source.size(); from += kBlock) {
            const size_t n = std::min(kBlock, source.size() - from);
            at += ZSTD_compress2(context, out.data() + at, out.size() - at, source.data() + from, n);
        }
        theRawSize = at;
        benchmark::DoNotOptimize(out.data());
    }
    ZSTD_freeCCtx(context);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}

// Raw zstd over the file itself: the same reads and appends as an import, no pod.
void BM_CompressRawFile(benchmark::State& state)
{
    const std::string input = (World().myRoot / "source.bin").string();
    const std::string output = (World().myRoot / "raw.out").string();
    ZSTD_CCtx* context = ZSTD_createCCtx();
    ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, ZSTD_CLEVEL_DEFAULT);
    std::vector<uint8_t> block(kBlock);
    std::vector<uint8_t> frame(2 + ZSTD_compressBound(kBlock));
    for (auto _ : state) {
        const int in = open(input.c_str(), O_RDONLY);
        const int out = open(output.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        off_t from = 0, at = 0;
        for (;;) {
            const ssize_t n = pread(in, block.data(), kBlock, from);
            if (n <= 0)
                break;
            from += n;
            const size_t length = ZSTD_compress2(context, frame.data() + 2, frame.size() - 2, block.data(), size_t(n));
            frame[0] = uint8_t(length);
            frame[1] = uint8_t(length >> 8);
            at += pwrite(out, frame.data(), length + 2, at);
        }
        close(in);
        close(out);
        benchmark::DoNotOptimize(at);
        // A new file each time, as each import makes a new pod file.
        state.PauseTiming();
        unlink(output.c_str());
        state.ResumeTiming();
    }
    ZSTD_freeCCtx(context);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}

void BM_ExpandOurs(benchmark::State& state)
{
    zPod* pod = ImportPod();
    for (auto _ : state) {
        auto target = std::make_unique<cMemoryStream>(uint32_t(kFileSize));
        cMemoryStream* output = target.get();
        zPodReader reader(kOwner, pod->GetPartNumber());
        std::unique_ptr<zExpandPodStream> stream = zExpandPodStream::Start(reader, std::move(target));
        RunChores();
        benchmark::DoNotOptimize(output);
    }
    RemovePod(pod);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}

void BM_ExpandRaw(benchmark::State& state)
{
    const std::string& source = World().mySource;
    std::vector<uint8_t> frames(ZSTD_compressBound(kBlock) * (kFileSize / kBlock + 1));
    std::vector<size_t> lengths;
    size_t at = 0;
    for (size_t from = 0; from < source.size(); from += kBlock) {
        const size_t n = std::min(kBlock, source.size() - from);
        lengths.push_back(ZSTD_compress(frames.data() + at, frames.size() - at, source.data() + from, n, ZSTD_CLEVEL_DEFAULT));
        at += lengths.back();
    }
    ZSTD_DCtx* context = ZSTD_createDCtx();
    std::vector<uint8_t> out(kFileSize);
    for (auto _ : state) {
        size_t in = 0, written = 0;
        for (size_t length : lengths) {
            written += ZSTD_decompressDCtx(context, out.data() + written, out.size() - written, frames.data() + in, length);
            in += length;
        }
        benchmark::DoNotOptimize(out.data());
    }
    ZSTD_freeDCtx(context);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileSize));
}

BENCHMARK(BM_CompressOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompressRaw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompressRawFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExpandRaw)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    cProgramExit::Guard theExitSteps;   // the exit steps (the store's close) run before the statics go
    // Five repetitions unless asked otherwise: the figures compare the best of each, as the
    // machine may be busy with other work while one of them runs.
    std::vector<char*> arguments(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=5";
    if (std::none_of(argv + 1, argv + argc, [](const char* a) { return std::strstr(a, "--benchmark_repetitions") == a; }))
        arguments.insert(arguments.begin() + 1, repetitions);
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    cRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("compressed size: ours %zu bytes, raw zstd %zu bytes (%.4f of raw)\n", theOurSize, theRawSize,
                double(theOurSize) / double(theRawSize));
    std::printf("compression throughput: %.3f of raw zstd in memory, without file I/O\n",
                reporter.ThroughputRatio("BM_CompressOurs", "BM_CompressRaw"));
    std::printf("expansion throughput: %.3f of raw zstd in memory\n", reporter.ThroughputRatio("BM_ExpandOurs", "BM_ExpandRaw"));
    const double compression = reporter.ThroughputRatio("BM_CompressOurs", "BM_CompressRawFile");
    const double expansion = reporter.ThroughputRatio("BM_ExpandOurs", "BM_ExpandRaw");
    std::printf("compression throughput: %.3f of raw zstd with the same file I/O\n", compression);
    // The weaker of the two directions: a slow expansion is not hidden behind a fast compression.
    std::printf("ratio: %.3f\n", std::min(compression, expansion));
    benchmark::Shutdown();
    return 0;
}
