// The client's download of a library message's 1 MB file against a plain loopback transfer of the
// same bytes:
//   ours: the real client in this process (offscreen), logged in to the real ovservice over
//         loopback TCP, downloads the file of a library message the service was seeded with
//         through the retrieve task of the Task List: the compressed file pod comes in 2048-byte
//         parts, each in its own message, is written into the client's store, expanded by the
//         pod chores and saved into a directory; between downloads (untimed) the saved file is
//         checked and deleted, the file pod dropped again and the finished task taken out of
//         the Task List;
//   raw:  a thread writes the same 1 MB to a plain loopback socket; the reader reads it all.
// The last line is "ratio: <ours / raw>", of the best of 5 runs of each side; the goal is at most 4.

#include "bench/bench_client.h"
#include "bench/local_service_run.h"
#include "bench/loopback_socket.h"
#include "bench/ratio_reporter.h"
#include "items/item_locker.h"
#include "messaging/library_msg.h"
#include "protocol/replicate_parameters.h"
#include "tasks/task_manager.h"

#include <benchmark/benchmark.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr size_t kPodSize = 1024 * 1024;

// Ends the run: RunClientBenchmark reports it, after the client and the service have been taken
// down.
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

// The service: a root seeded with a library whose one message carries the 1 MB file, served on a
// free loopback port.
class Service {
public:
    explicit Service(const fs::path& theDirectory) : myRun(WriteContent(theDirectory), theDirectory / "root", Fail)
    {
        myMessage = myRun.ManifestID("top/10-library/10-bench.libmsg");
    }

    uint16_t GetPort() const { return myRun.GetPort(); }
    const zOID& GetMessage() const { return myMessage; }

private:
    static fs::path WriteContent(const fs::path& theDirectory)
    {
        const fs::path content = theDirectory / "content";
        fs::create_directories(content / "top/10-library");
        fs::create_directories(content / "files/bench");
        fs::create_directories(content / "members");
        std::ofstream(content / "top/folder.txt") << "Id: SUPERFOLDER\nTitle: Orvane Central\n";
        std::ofstream(content / "top/10-library/folder.txt") << "Title: Library\n";
        std::ofstream(content / "top/10-library/10-bench.libmsg")
            << "Title: Benchmark file\nDownloadName: BENCH\nFile: bench/bench.bin\n\nOne file of 1 MB.\n";
        const std::vector<uint8_t> bytes = Pattern();
        std::ofstream(content / "files/bench/bench.bin", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        std::ofstream(content / "members/bench.member") << "Password: bench-pw\nEditor: yes\n";
        return content;
    }

    cBenchServiceRun myRun;
    zOID myMessage;
};

// The client in this process, logged in; it holds the library message whose file it downloads.
class Client {
public:
    Client(const fs::path& theHome, const Service& theService)
        : myClient(theHome, theService.GetPort(), "bench", "bench-pw", Fail), myItem(theService.GetMessage()),
          mySaved(theHome / "saved")
    {
        fs::create_directories(mySaved);
        // The message's record and body, as its library's window would show them.
        myClient.Fetch(myItem, zReplicateParameters(0x02C0, 6), 6);
        zItemLocker locker(myItem);
        if (!locker.GetPtrAs<zLibraryMsg>())
            Fail("the library message is not in the store");
    }

    // Deletes the saved file and the file pod, so that the next download brings both again, and
    // takes the finished task out of the Task List, so that every download starts from a list of
    // the same length.
    void Forget()
    {
        std::error_code error;
        fs::remove(mySaved / "bench.bin", error);
        if (!myTask.IsNull()) {
            zItemLocker list(kTaskManagerzOID);
            if (auto* tasks = list.GetPtrAs<zSMTaskManager>())
                tasks->RemoveTask(myTask);
            myTask = zOID();
        }
        zItemLocker locker(myItem);
        if (auto* message = locker.GetPtrAs<zLibraryMsg>())
            message->PurgeFilePods();
    }

    // One download through the Task List's retrieve task, from the queueing until the file is
    // saved.
    void Fetch()
    {
        {
            zItemLocker locker(myItem);
            auto* message = locker.GetPtrAs<zLibraryMsg>();
            if (!message || (myTask = message->QueueDownload(mySaved.string(), true)).IsNull())
                Fail("the download was not queued");
        }
        myClient.RunUntil([&] {
            zItemLocker locker(myItem);
            auto* message = locker.GetPtrAs<zLibraryMsg>();
            return message && message->HasLibFlag(zLibraryMsg::kSaved | zLibraryMsg::kNotAllSaved);
        }, "the download did not end");
    }

    // The size of the saved file; fails unless the message saved it.
    uint32_t GetFetchedSize()
    {
        zItemLocker locker(myItem);
        auto* message = locker.GetPtrAs<zLibraryMsg>();
        if (!message || !message->HasLibFlag(zLibraryMsg::kSaved))
            Fail("the file was not saved");
        std::error_code error;
        return uint32_t(fs::file_size(mySaved / "bench.bin", error));
    }

private:
    cBenchClient myClient;
    zOID myItem;
    zOID myTask;
    fs::path mySaved;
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
void BM_ClientLibraryDownload(benchmark::State& theState)
{
    for (auto _ : theState) {
        theClient->Fetch();
        theState.PauseTiming();
        if (theClient->GetFetchedSize() != kPodSize)
            Fail("the file was saved with another size");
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
BENCHMARK(BM_ClientLibraryDownload)->Unit(benchmark::kMillisecond)->UseRealTime();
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
        std::printf("saved: %u bytes\n", client.GetFetchedSize());
        client.Forget();
        benchmark::RunSpecifiedBenchmarks(&theReporter);
        theClient = nullptr;
        return theReporter.TimeRatio("BM_ClientLibraryDownload/real_time", "BM_RawLoopbackTransfer/real_time");
    });
}
