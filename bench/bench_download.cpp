// The client's download of a 1 MB file pod against a plain loopback transfer of the same bytes:
//   ours: the real client in this process (offscreen), logged in to the real ovservice over
//         loopback TCP, fetches the file pod of an item it uploaded there first, through a
//         replicate waiter: the pod comes in 2048-byte parts, each in its own message, and is
//         written into the client's store; between fetches (untimed) the pod is checked and
//         deleted again;
//   raw:  a thread writes the same 1 MB to a plain loopback socket; the reader reads it all.
// The last line is "ratio: <ours / raw>", of the best of 5 runs of each side; the goal is at most 4.

#include "bench/bench_client.h"
#include "bench/local_service_run.h"
#include "bench/loopback_socket.h"
#include "bench/ratio_reporter.h"
#include "documents/article.h"
#include "items/item.h"
#include "items/item_locker.h"
#include "platform/core/process.h"
#include "platform/core/program_exit.h"
#include "platform/frame/log_presenter.h"
#include "platform/ui/dialog_box.h"
#include "platform/ui/postable.h"
#include "protocol/circuit_keeper.h"
#include "protocol/circuit_manager.h"
#include "protocol/connection_message.h"
#include "protocol/replicate_parameters.h"
#include "protocol/replicate_waiter.h"
#include "resources/program_resources.h"
#include "shell/callback.h"
#include "shell/kes_app.h"
#include "store/object_store.h"
#include "store/oid_translator.h"
#include "store/pod.h"
#include "store/pod_info.h"
#include "store/pod_writer.h"

#include <benchmark/benchmark.h>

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
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr size_t kPodSize = 1024 * 1024;
constexpr uint16_t kHome = 4101;

// Ends the run: main reports it, after the client and the service have been taken down.
[[noreturn]] void Fail(const std::string& theWhat)
{
    throw std::runtime_error(theWhat);
}

std::vector<uint8_t> Pattern()
{
    std::vector<uint8_t> bytes(kPodSize);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 131 + (i >> 11));
    return bytes;
}

// The service: a root seeded with an uploads folder and an editor who may upload there, served
// on a free loopback port.
class Service {
public:
    explicit Service(const fs::path& theDirectory) : myRun(WriteContent(theDirectory), theDirectory / "root", Fail)
    {
        myUploads = myRun.ManifestID("top/10-uploads");
    }

    uint16_t GetPort() const { return myRun.GetPort(); }
    const zOID& GetUploads() const { return myUploads; }

private:
    static fs::path WriteContent(const fs::path& theDirectory)
    {
        const fs::path content = theDirectory / "content";
        fs::create_directories(content / "top/10-uploads");
        fs::create_directories(content / "members");
        std::ofstream(content / "top/folder.txt") << "Id: SUPERFOLDER\nTitle: Orvane Central\n";
        std::ofstream(content / "top/10-uploads/folder.txt") << "Title: New Uploads\nAccess: contribute\n";
        std::ofstream(content / "members/bench.member") << "Password: bench-pw\nEditor: yes\n";
        return content;
    }

    cBenchServiceRun myRun;
    zOID myUploads;
};

// The client in this process, logged in; it holds the uploaded item whose pod it fetches.
class Client {
public:
    Client(const fs::path& theHome, const Service& theService)
        : myClient(theHome, theService.GetPort(), "bench", "bench-pw", Fail)
    {
        Upload(theService.GetUploads());
    }

    // Deletes the stored pod, so that the next fetch brings it again.
    void Forget() { myItem.DeletePod(myPart); }

    // One fetch of the pod into the store, from the request until the pod is whole.
    void Fetch() { myClient.Fetch(myItem, zReplicateParameters(0x0FC0, 6), 6); }

    // The size of the fetched pod in the store, measured on its file; fails unless it is whole.
    uint32_t GetFetchedSize()
    {
        zItemLocker locker(myItem, myPart);
        const auto* pod = locker.GetPtrAs<zPod>();
        if (!pod || (pod->GetFlags() & zPod::kIncomplete))
            Fail("the pod did not arrive whole");
        return const_cast<zPod*>(pod)->RefreshSize();
    }

private:
    // A new article with the 1 MB file pod, sent into the uploads folder; waits for the service's
    // end of group.
    void Upload(const zOID& theFolder)
    {
        const std::vector<uint8_t> bytes = Pattern();
        const zOID made = zArticle::CreateNew(true, zArticle::kClassID, kHome);
        {
            zItemLocker locker(made);
            auto* item = locker.GetPtrAs<zItem>();
            if (!item)
                Fail("the article could not be made");
            item->SetTitle("Benchmark file");
            zPodInfo info;
            zPod* pod = CreatePod(made, zPod::kPlainContent, info);
            myPart = pod->GetPartNumber();
            {
                zPodWriter writer(made, myPart);
                uint32_t count = uint32_t(bytes.size());
                if (!writer.Open() || !writer.WriteAt(bytes.data(), count, 0))
                    Fail("the pod could not be written");
            }
            pod->ChangeFlags(zPod::kFileKind);
            item->SetContentKind(zPod::kFileKind);
            if (!item->SendAddToFolderNow(theFolder, kNullzOID))
                Fail("the upload did not start");
        }
        myItem = made;
        myClient.RunUntil([&] {
            if (zObjectStore* store = zObjectStore::Get())
                if (zOIDTranslator* translator = store->GetTranslator())
                    translator->Translate(myItem);
            zItemLocker locker(myItem);
            auto* item = locker.GetPtrAs<zItem>();
            return item && item->HasState(zStorable::kFromService);
        }, "the upload was not taken");
    }

    cBenchClient myClient;
    zOID myItem;
    uint16_t myPart = 0;
};

// The raw end: a thread that writes the bytes to a plain loopback socket for each request.
class RawTransfer {
public:
    RawTransfer() : myBytes(Pattern())
    {
        uint16_t port = 0;
        if ((myListen = ListenOnLoopback(port)) < 0)
            Fail("no loopback port");
        myThread = std::thread([this] { Serve(); });
        if ((myFd = ConnectToLoopback(port)) < 0)
            Fail("cannot connect to the raw end");
        myIn.resize(myBytes.size());
    }
    ~RawTransfer()
    {
        ::shutdown(myFd, SHUT_WR);
        myThread.join();
        ::close(myFd);
        ::close(myListen);
    }

    size_t Fetch()
    {
        const uint8_t request = 1;
        if (::send(myFd, &request, 1, MSG_NOSIGNAL) != 1)
            Fail("the raw end closed the line");
        size_t have = 0;
        while (have < myIn.size()) {
            const ssize_t n = ::recv(myFd, myIn.data() + have, myIn.size() - have, 0);
            if (n <= 0)
                Fail("the raw end closed the line");
            have += size_t(n);
        }
        return have;
    }

private:
    void Serve()
    {
        const int fd = ::accept(myListen, nullptr, nullptr);
        uint8_t request = 0;
        while (::recv(fd, &request, 1, 0) == 1) {
            const uint8_t* at = myBytes.data();
            for (size_t left = myBytes.size(); left > 0;) {
                const ssize_t n = ::send(fd, at, left, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                at += n;
                left -= size_t(n);
            }
        }
        ::close(fd);
    }

    std::vector<uint8_t> myBytes;
    std::vector<uint8_t> myIn;
    int myListen = -1;
    int myFd = -1;
    std::thread myThread;
};

Client* theClient = nullptr;

// Only the fetch is timed: deleting the last copy and checking the new one are the benchmark's
// own work, which the raw transfer has no counterpart of.
void BM_ClientPodDownload(benchmark::State& theState)
{
    for (auto _ : theState) {
        theClient->Fetch();
        theState.PauseTiming();
        if (theClient->GetFetchedSize() != kPodSize)
            Fail("the pod arrived with another size");
        theClient->Forget();
        theState.ResumeTiming();
    }
    theState.SetBytesProcessed(int64_t(theState.iterations()) * int64_t(kPodSize));
}

void BM_RawLoopbackTransfer(benchmark::State& theState)
{
    RawTransfer raw;
    for (auto _ : theState)
        benchmark::DoNotOptimize(raw.Fetch());
    theState.SetBytesProcessed(int64_t(theState.iterations()) * int64_t(kPodSize));
}

// Real time: the service's part of the work is done in its own process.
BENCHMARK(BM_ClientPodDownload)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawLoopbackTransfer)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunClientBenchmark(argc, argv, "bench-download", [](const fs::path& theDirectory, cRatioReporter& theReporter) {
        Service service(theDirectory / "service");
        Client client(theDirectory / "home", service);
        theClient = &client;
        client.Forget();
        client.Fetch();
        std::printf("pod: %u bytes\n", client.GetFetchedSize());
        client.Forget();
        benchmark::RunSpecifiedBenchmarks(&theReporter);
        theClient = nullptr;
        return theReporter.TimeRatio("BM_ClientPodDownload/real_time", "BM_RawLoopbackTransfer/real_time");
    });
}
