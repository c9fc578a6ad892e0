// The object store against LMDB alone: 100,000 items of 60-200 bytes stored (each call written
// through to the record and index files), then loaded by id in random order from a cold cache;
// the same keys and value sizes put and got in LMDB in the same run. A third figure is the open
// of the 100,000-item store. The last line is the larger of the store and load ratios (ours / raw),
// the goal being at most 2 for both.

#include "items/db_constructors.h"
#include "items/item_locker.h"
#include "items/storable.h"
#include "platform/core/dyn_string.h"
#include "platform/core/program_exit.h"
#include "store/decompressor.h"
#include "store/linearizer.h"
#include "store/object_cache.h"
#include "store/object_store.h"
#include "store/object_store_settings.h"

#include <benchmark/benchmark.h>
#include <lmdb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kItems = 100000;

class BenchItem : public zStorable {
    OV_CLASS(BenchItem, zStorable)
public:
    // The id under which OpenStoreIn registers the reading constructor and which GetClassID
    // reports, so a stored record finds its way back to this class.
    static constexpr uint16_t kClassID = 2201;
    BenchItem(const zOID& theID, std::string theBody) : zStorable(theID), myBody(std::move(theBody)) {}
    // Reads in the order Linearize writes: the base's part first, then the body. A field added to
    // one must be added to the other at the same place, or the load misreads the record.
    explicit BenchItem(zDecompressor& theSource) : zStorable(theSource) { theSource.ReadString(myBody); }
    uint16_t GetClassID() const override { return kClassID; }
    uint16_t GetPartNumber() const override { return kPrimaryIndex; }
    void Linearize(zLinearizer& theLinearizer) override
    {
        zStorable::Linearize(theLinearizer);
        theLinearizer.WriteString(myBody.View());
    }
    cDynString myBody;
};

// One set of data for both sides. myIDs[i] and myBodies[i] belong together, and myLoadOrder is a
// permutation of the indices 0 to kItems - 1, so a load pass reads each item exactly once.
struct tWorkload {
    std::vector<zOID> myIDs;
    std::vector<std::string> myBodies;   // 60-200 bytes with the storable's 16-byte head
    std::vector<uint32_t> myLoadOrder;
};

// Built on the first call and kept for the rest of the run. Both benchmarks call it before they
// start a clock, so making the data is not timed.
const tWorkload& Workload()
{
    static const tWorkload theWorkload = [] {
        tWorkload w;
        // The fixed seed gives the same body sizes in every run, which keeps runs comparable.
        std::mt19937 random(7);
        for (uint32_t i = 0; i < kItems; ++i) {
            w.myIDs.push_back(zOID(i + 1, uint16_t(4101)));
            // 14 bytes of head (class id, zOID, version, state) and 2 of the string's length.
            w.myBodies.emplace_back(44 + random() % 141, char('a' + i % 26));
        }
        w.myLoadOrder.resize(kItems);
        std::iota(w.myLoadOrder.begin(), w.myLoadOrder.end(), 0);
        std::shuffle(w.myLoadOrder.begin(), w.myLoadOrder.end(), random);
        return w;
    }();
    return theWorkload;
}

// The process id keeps runs at the same time apart. main builds the same parent path again to
// remove it, so the two expressions must stay alike.
fs::path BenchDirectory(const char* theName)
{
    const fs::path path = fs::temp_directory_path() / ("orvane_bench_store_" + std::to_string(getpid())) / theName;
    fs::create_directories(path);
    return path;
}

// Filled by the benchmarks and read by main after they have run; index 0 and index 1 of the two
// arrays are divided to give the ratios.
double theStoreSeconds[2];   // ours, raw
double theLoadSeconds[2];
double theOpenSeconds = 0;

double Seconds(std::chrono::steady_clock::time_point theStart)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - theStart).count();
}

// Called twice per pass on the same root, first to fill the store and then to time its opening.
// The class is registered each time, before any load has to rebuild a BenchItem.
void OpenStoreIn(const fs::path& theRoot)
{
    zObjectStoreSettings::Get().Reset();
    zObjectStoreSettings::Get().myRootDirectory = cDynString(theRoot.string() + "/");
    zObjectStoreSettings::Get().myBackupFrequency = 0;
    OpenObjectStore();
    RegisterStorableClass(zReadTransferable<BenchItem>, BenchItem::kClassID);
}

void BM_StoreOurs(benchmark::State& theState)
{
    const tWorkload& w = Workload();
    for (auto _ : theState) {
        const fs::path root = BenchDirectory("ours");
        OpenStoreIn(root);
        zHashTable& cache = *zHashTable::GetTable();
        const auto start = std::chrono::steady_clock::now();
        for (uint32_t i = 0; i < kItems; ++i) {
            // The item is unlocked at once and then written back by its id, one write per item,
            // rather than left for a single flush at the end.
            zStorable::AddToStore(std::make_unique<BenchItem>(w.myIDs[i], w.myBodies[i]))->Unlock();
            cache.WriteBack(w.myIDs[i], kPrimaryIndex);
        }
        // Taken before the store is paused and deleted, so closing it is not part of the store
        // figure.
        theStoreSeconds[0] = Seconds(start);
        zObjectStore::Get()->Pause();
        DeleteObjectStore();

        auto opened = std::chrono::steady_clock::now();
        OpenStoreIn(root);
        theOpenSeconds = Seconds(opened);

        const auto loading = std::chrono::steady_clock::now();
        uint64_t bytes = 0;
        for (uint32_t index : w.myLoadOrder) {
            zItemLocker locker(w.myIDs[index]);
            // The unchecked cast holds because the loop above stored a BenchItem under each of
            // these ids. Summing the lengths makes every load's result count, and DoNotOptimize
            // keeps the sum alive.
            bytes += static_cast<BenchItem*>(locker.GetPtr())->myBody.GetLength();
        }
        theLoadSeconds[0] = Seconds(loading);
        benchmark::DoNotOptimize(bytes);
        zObjectStore::Get()->Pause();
        DeleteObjectStore();
    }
    theState.counters["store_s"] = theStoreSeconds[0];
    theState.counters["load_s"] = theLoadSeconds[0];
    theState.counters["open_s"] = theOpenSeconds;
}

void Check(int theCode, const char* theWhat)
{
    if (theCode != MDB_SUCCESS) {
        std::fprintf(stderr, "%s: %s\n", theWhat, mdb_strerror(theCode));
        std::exit(1);
    }
}

void BM_StoreRawLmdb(benchmark::State& theState)
{
    const tWorkload& w = Workload();
    for (auto _ : theState) {
        const fs::path file = BenchDirectory("raw") / "raw.mdb";
        MDB_env* env = nullptr;
        Check(mdb_env_create(&env), "create");
        // The map size is LMDB's upper limit for the data, here 4 GiB. The cast comes before the
        // shift because 1 << 32 does not fit a 32-bit int.
        mdb_env_set_mapsize(env, size_t(1) << 32);
        // MDB_NOSYNC leaves flushing to the system, so a commit does not wait for the disk.
        // MDB_NOLOCK leaves concurrency to the caller, which holds here as one thread does all the
        // work.
        Check(mdb_env_open(env, file.c_str(), MDB_NOSUBDIR | MDB_NOLOCK | MDB_NOSYNC | MDB_NOMETASYNC | MDB_NORDAHEAD, 0644),
              "open");
        MDB_dbi dbi;
        MDB_txn* txn = nullptr;
        Check(mdb_txn_begin(env, nullptr, 0, &txn), "begin");
        Check(mdb_dbi_open(txn, nullptr, 0, &dbi), "dbi");
        // Committing makes the database handle usable by the later transactions, which all share
        // it.
        Check(mdb_txn_commit(txn), "commit");
        // Fills exactly 10 bytes, the id's 8 and two zeros; put and get both use it, so their keys
        // match.
        auto keyOf = [&](uint32_t i, uint8_t* theKey) {
            for (int b = 0; b < 8; ++b)
                theKey[b] = w.myIDs[i].GetByte(b);
            theKey[8] = theKey[9] = 0;
        };
        const auto start = std::chrono::steady_clock::now();
        for (uint32_t i = 0; i < kItems; ++i) {
            uint8_t key[10];
            keyOf(i, key);
            MDB_val k{10, key};
            MDB_val v{w.myBodies[i].size() + 16, const_cast<char*>(w.myBodies[i].data())};
            // A transaction per item mirrors the write-back per item on the other side; one
            // transaction for all would make the raw side far cheaper.
            Check(mdb_txn_begin(env, nullptr, 0, &txn), "begin");
            Check(mdb_put(txn, dbi, &k, &v, MDB_NOOVERWRITE), "put");
            Check(mdb_txn_commit(txn), "commit");
        }
        theStoreSeconds[1] = Seconds(start);
        const auto loading = std::chrono::steady_clock::now();
        uint64_t bytes = 0;
        for (uint32_t index : w.myLoadOrder) {
            uint8_t key[10];
            keyOf(index, key);
            MDB_val k{10, key}, v;
            Check(mdb_txn_begin(env, nullptr, MDB_RDONLY, &txn), "begin");
            Check(mdb_get(txn, dbi, &k, &v), "get");
            // A copy, as our load makes an object of its own.
            std::string body(static_cast<const char*>(v.mv_data), v.mv_size);
            bytes += body.size();
            // LMDB's value pointer is valid only until the transaction ends, so the copy has to be
            // made before this.
            mdb_txn_abort(txn);
        }
        theLoadSeconds[1] = Seconds(loading);
        benchmark::DoNotOptimize(bytes);
        mdb_env_close(env);
    }
    theState.counters["store_s"] = theStoreSeconds[1];
    theState.counters["load_s"] = theLoadSeconds[1];
}

BENCHMARK(BM_StoreOurs)->Iterations(1)->Unit(benchmark::kMillisecond);
// One iteration is a requirement: a second pass would open the same file, and MDB_NOOVERWRITE
// would refuse its first key and end the program.
BENCHMARK(BM_StoreRawLmdb)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    cProgramExit::Guard theExitSteps;   // the exit steps (the store's close) run before the statics go
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code error;
    fs::remove_all(fs::temp_directory_path() / ("orvane_bench_store_" + std::to_string(getpid())), error);
    std::printf("store: ours %.3f s, raw %.3f s, ratio %.2f\n", theStoreSeconds[0], theStoreSeconds[1],
                theStoreSeconds[0] / theStoreSeconds[1]);
    std::printf("load:  ours %.3f s, raw %.3f s, ratio %.2f\n", theLoadSeconds[0], theLoadSeconds[1],
                theLoadSeconds[0] / theLoadSeconds[1]);
    std::printf("open of the %u-item store: %.3f s\n", kItems, theOpenSeconds);
    // The worse of the two decides: a store ratio of 1.50 and a load ratio of 2.40 print 2.40.
    // Both benchmarks must have run, since a skipped one leaves its times at 0.
    std::printf("ratio: %.2f\n", std::max(theStoreSeconds[0] / theStoreSeconds[1], theLoadSeconds[0] / theLoadSeconds[1]));
    return 0;
}
