// The local service against its raw parts, over loopback TCP:
//   ours: 1,000 item requests (2054, the record) for a 2 KB article, each sent by a wire client of
//         a logged-in session and its answer read back whole: the real ovservice, seeded by
//         itself, decoding the request with the client's classes and writing the record's
//         transfer form from its store;
//   raw:  1,000 reads of the same 2 KB record from LMDB by a thread at the other end of a loopback
//         socket, which sends each record back for a 16-byte request.
// The last line is "ratio: <ours / raw>"; the goal is at most 3.

#include "bench/frame_line.h"
#include "bench/local_service_run.h"
#include "bench/loopback_socket.h"
#include "bench/ratio_reporter.h"
#include "platform/comm/comm_frame.h"
#include "platform/comm/comm_frame_decoder.h"
#include "platform/core/process.h"
#include "protocol/item_request.h"
#include "store/linearizer.h"

#include <benchmark/benchmark.h>
#include <lmdb.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kRequests = 1000;
constexpr uint16_t kHome = 4101;

void Fail(const std::string& theWhat)
{
    std::fprintf(stderr, "bench_service: %s\n", theWhat.c_str());
    std::exit(1);
}

int Connect(uint16_t thePort)
{
    const int fd = ConnectToLoopback(thePort);
    if (fd < 0)
        Fail("cannot connect to port " + std::to_string(thePort));
    return fd;
}

bool SendAll(int theFd, const void* theBytes, size_t theCount)
{
    const auto* at = static_cast<const uint8_t*>(theBytes);
    for (ssize_t n = 0; theCount > 0; at += n, theCount -= size_t(n))
        if ((n = ::send(theFd, at, theCount, MSG_NOSIGNAL)) <= 0)
            return false;
    return true;
}

bool ReceiveAll(int theFd, void* theBytes, size_t theCount)
{
    auto* at = static_cast<uint8_t*>(theBytes);
    for (ssize_t n = 0; theCount > 0; at += n, theCount -= size_t(n))
        if ((n = ::recv(theFd, at, theCount, 0)) <= 0)
            return false;
    return true;
}

// The service end: a seeded root, the program serving it, and one logged-in session.
class ServiceSession {
public:
    ServiceSession()
    {
        char pattern[] = "/tmp/bench-service-XXXXXX";
        if (!::mkdtemp(pattern))
            Fail("no temporary directory");
        myDirectory = pattern;
        WriteContent();
        myService = std::make_unique<cBenchServiceRun>(myDirectory / "content", myDirectory / "root", Fail);
        myItem = myService->ManifestID("top/10-guide.article");
        myLine = std::make_unique<cBenchFrameLine>(Connect(myService->GetPort()), Fail);
        myLine->LogIn("bench", "bench-pw", kHome);
    }
    ~ServiceSession()
    {
        myLine.reset();
        myService.reset();
        std::error_code error;
        fs::remove_all(myDirectory, error);
    }

    // One item request and its record; the record's size.
    size_t Request()
    {
        zItemRequestSM request(myItem, 0x0040, 6);
        zLinearizer out(0, zLinearizer::WireForm);
        out.SetPriorityTag(false);
        request.Linearize(out);
        myLine->Send(cCommFrame::Data, kHome, std::span<const uint8_t>(out.GetBuffer(), out.GetLength()));
        const cCommFrame answer = myLine->Next();
        if (answer.myType != cCommFrame::Data || answer.myPayload.size() < 2 || answer.myPayload[0] != 6)
            Fail("the answer is not the article's record");
        return answer.myPayload.size();
    }

private:
    void WriteContent() const
    {
        fs::create_directories(myDirectory / "content/top");
        fs::create_directories(myDirectory / "content/members");
        std::ofstream(myDirectory / "content/top/folder.txt") << "Id: SUPERFOLDER\nTitle: Orvane Central\n";
        // The keywords make the record about 2 KB.
        std::ofstream(myDirectory / "content/top/10-guide.article")
            << "Title: PC Buyer's Handbook\nKeywords: " << std::string(1900, 'k') << "\n";
        std::ofstream(myDirectory / "content/members/bench.member") << "Password: bench-pw\n";
    }
    fs::path myDirectory;
    std::unique_ptr<cBenchServiceRun> myService;
    std::unique_ptr<cBenchFrameLine> myLine;
    zOID myItem;
};

// The raw end: the record in LMDB, read by a thread per request that comes over loopback TCP.
class RawServer {
public:
    explicit RawServer(size_t theRecordSize)
    {
        char pattern[] = "/tmp/bench-service-raw-XXXXXX";
        if (!::mkdtemp(pattern))
            Fail("no temporary directory");
        myDirectory = pattern;
        MDB_txn* txn = nullptr;
        if (mdb_env_create(&myEnv) || mdb_env_set_mapsize(myEnv, 16 << 20)
            || mdb_env_open(myEnv, (myDirectory / "raw.mdb").c_str(), MDB_NOSUBDIR, 0600)
            || mdb_txn_begin(myEnv, nullptr, 0, &txn) || mdb_dbi_open(txn, nullptr, 0, &myDbi))
            Fail("LMDB cannot be opened");
        std::vector<uint8_t> record(theRecordSize, 0x6B);
        uint64_t key = 0x1005000000002711;
        MDB_val k{sizeof key, &key}, v{record.size(), record.data()};
        if (mdb_put(txn, myDbi, &k, &v, 0) || mdb_txn_commit(txn))
            Fail("LMDB cannot be written");
        uint16_t port = 0;
        if ((myListen = ListenOnLoopback(port)) < 0)
            Fail("no loopback port");
        myThread = std::thread([this] { Serve(); });
        myFd = Connect(port);
    }
    ~RawServer()
    {
        ::shutdown(myFd, SHUT_WR);
        myThread.join();
        ::close(myFd);
        ::close(myListen);
        mdb_env_close(myEnv);
        std::error_code error;
        fs::remove_all(myDirectory, error);
    }

    size_t Request()
    {
        uint8_t request[16] = {0x10, 0x05};
        uint32_t length = 0;
        if (!SendAll(myFd, request, sizeof request) || !ReceiveAll(myFd, &length, sizeof length))
            Fail("the raw server closed the line");
        myRecord.resize(length);
        if (!ReceiveAll(myFd, myRecord.data(), length))
            Fail("the raw server closed the line");
        return length;
    }

private:
    void Serve()
    {
        const int fd = ::accept(myListen, nullptr, nullptr);
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        uint8_t request[16];
        std::vector<uint8_t> reply;
        while (ReceiveAll(fd, request, sizeof request)) {
            MDB_txn* txn = nullptr;
            uint64_t key = 0x1005000000002711;
            MDB_val k{sizeof key, &key}, v{};
            if (mdb_txn_begin(myEnv, nullptr, MDB_RDONLY, &txn) || mdb_get(txn, myDbi, &k, &v))
                Fail("the record is not in LMDB");
            const auto length = uint32_t(v.mv_size);
            reply.assign(reinterpret_cast<const uint8_t*>(&length), reinterpret_cast<const uint8_t*>(&length) + 4);
            reply.insert(reply.end(), static_cast<const uint8_t*>(v.mv_data), static_cast<const uint8_t*>(v.mv_data) + length);
            mdb_txn_abort(txn);
            if (!SendAll(fd, reply.data(), reply.size()))
                break;
        }
        ::close(fd);
    }

    fs::path myDirectory;
    MDB_env* myEnv = nullptr;
    MDB_dbi myDbi = 0;
    int myListen = -1;
    int myFd = -1;
    std::thread myThread;
    std::vector<uint8_t> myRecord;
};

ServiceSession* theService = nullptr;
size_t theRecordSize = 0;

void BM_ServiceItemRequests(benchmark::State& theState)
{
    for (auto _ : theState)
        for (int i = 0; i < kRequests; ++i)
            benchmark::DoNotOptimize(theService->Request());
}

void BM_RawLmdbRoundTrips(benchmark::State& theState)
{
    RawServer raw(theRecordSize);
    for (auto _ : theState)
        for (int i = 0; i < kRequests; ++i)
            benchmark::DoNotOptimize(raw.Request());
}

// Real time: most of the work is done in the service's process.
BENCHMARK(BM_ServiceItemRequests)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawLmdbRoundTrips)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    ServiceSession service;
    theService = &service;
    theRecordSize = service.Request();
    std::printf("record: %zu bytes on the wire\n", theRecordSize);
    cRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("ratio: %.2f\n", reporter.TimeRatio("BM_ServiceItemRequests/real_time", "BM_RawLmdbRoundTrips/real_time"));
    return 0;
}
