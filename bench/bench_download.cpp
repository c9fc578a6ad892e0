// The client's download of a library message's 1 MB file against a plain loopback transfer of the
// same bytes:
//   ours: the real client in this process (offscreen), logged in to the real ovservice over
//         loopback TCP, downloads the file of a library message the service was seeded with
//         through the retrieve task of the Task List: the compressed file pod comes in 2048-byte
//         parts, each in its own message, is written into the client's store, expanded by the
//         pod chores and saved into a directory; between downloads (untimed) the saved file is
//         checked and deleted, and the file pod dropped again;
//   raw:  a thread writes the same 1 MB to a plain loopback socket; the reader reads it all.
// The last line is "ratio: <ours / raw>", of the best of 5 runs of each side; the goal is at most 4.

#include "bench/local_service_run.h"
#include "bench/loopback_socket.h"
#include "bench/ratio_reporter.h"
#include "messaging/library_msg.h"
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

// Ends a dialog from inside its own loop: the login (the bench connects by itself) and any notice.
class cEndDialog : public cPostable {
public:
    explicit cEndDialog(cDialogBox& theDialog) : myDialog(&theDialog) {}
    int HandlePosted() override
    {
        myDialog->EndDialog(3);
        return 1;
    }

private:
    cDialogBox* myDialog;
};

class cCodeKeeper : public zCallback {
public:
    explicit cCodeKeeper(uint16_t& theCode) : myCode(theCode) {}
    void Invoke(uint16_t theCode) override { myCode = theCode; }

private:
    uint16_t& myCode;
};

// The client in this process, logged in; it holds the uploaded item whose pod it fetches.
class Client {
public:
    Client(const fs::path& theHome, const Service& theService)
    {
        fs::create_directories(theHome);
        ::setenv("ORVANE_HOME", theHome.c_str(), 1);
        std::ofstream(theHome / "orvane.ini") << "[COMM]\nServicePort=" << theService.GetPort() << "\n[Security]\nUSER=bench\n";
        InstallProgramResources();
        myApp = std::make_unique<zzKesApp>();
        // Notices are logged, not shown; a box (the connection's progress among them) runs the
        // whole loop, so that the line is served while it is up.
        myBefore = cNoticePresenter::Install(&myPresenter);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        myPresenter.SetModalStep([this, deadline] {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            myApp->RunOneStep(myApp->GetMainLoop(), 20);
            return true;
        });
        // The connection's progress box ends by itself once the line is up.
        myApp->SetModalObserver([this](cDialogBox& theDialog) {
            if (dynamic_cast<zConnectionMessage*>(&theDialog))
                return;
            ++myDialogsEnded;
            myApp->PostLater(std::make_unique<cEndDialog>(theDialog));
        });
        if (!myApp->InitInstance())
            Fail("the client did not start");
        myApp->ParseCommandLine();
        // The login comes up from the loop after start-up.
        RunUntil([&] { return myDialogsEnded > 0 && myApp->GetActiveDialog() == nullptr; }, "the login dialog did not close");
        uint16_t code = 0;
        myApp->Connect("bench", "bench-pw", std::make_unique<cCodeKeeper>(code));
        RunUntil([&] { return code != 0; }, "no answer to the login");
        if (code != zzKesApp::ID_CMD_CONNECTED)
            Fail("the login failed with " + std::to_string(code));
        RunUntil([] {
            zCircuitManager* manager = zCircuitManager::Get();
            zCircuitKeeper* home = manager ? manager->FindCircuitByIDAny(kHome, true) : nullptr;
            return home && home->HasFlag(zCircuitKeeper::kOpen) && home->HasFlag(zCircuitKeeper::kPendArmed);
        }, "the home circuit did not open");
        mySaved = theHome / "saved";
        fs::create_directories(mySaved);
        FetchRecord(theService.GetMessage());
    }
    ~Client()
    {
        myApp->ExitInstance();
        myApp.reset();
        cNoticePresenter::Install(myBefore);
    }

    // Deletes the saved file and the file pod, so that the next download brings both again.
    void Forget()
    {
        std::error_code error;
        fs::remove(mySaved / "bench.bin", error);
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
            if (!message || message->QueueDownload(mySaved.string(), true).IsNull())
                Fail("the download was not queued");
        }
        RunUntil([&] {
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
    void RunUntil(const std::function<bool()>& theCondition, const char* theFailure)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!theCondition()) {
            if (std::chrono::steady_clock::now() > deadline)
                Fail(theFailure);
            myApp->RunOneStep(myApp->GetMainLoop(), 20);
        }
    }

    // The message's record and body, as its library's window would show them.
    void FetchRecord(const zOID& theMessage)
    {
        myItem = theMessage;
        uint16_t status = 0;
        if (zReplicateWaiter::StartFor(myItem, zReplicateParameters(0x02C0, 6), 6, status))
            RunUntil([] { return zReplicateWaiter::GetLiveCount() == 0; }, "the message did not arrive");
        zItemLocker locker(myItem);
        if (!locker.GetPtrAs<zLibraryMsg>())
            Fail("the library message is not in the store");
    }

    cLogPresenter myPresenter;
    cNoticePresenter* myBefore = nullptr;
    std::unique_ptr<zzKesApp> myApp;
    int myDialogsEnded = 0;
    zOID myItem;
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
    cProgramExit::Guard theExitSteps;   // the exit steps (the store's close) run before the statics go
    // Both sides run 5 times and each side's best is compared: on a busy machine one run of
    // either can be slowed down, never sped up. A repetitions flag given on the line wins.
    std::vector<char*> arguments(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=5";
    arguments.insert(arguments.begin() + (argc > 0 ? 1 : 0), repetitions);
    int count = int(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    char pattern[] = "/tmp/bench-download-XXXXXX";
    if (!::mkdtemp(pattern))
        Fail("no temporary directory");
    const fs::path directory = pattern;
    int result = 0;
    try {
        Service service(directory / "service");
        Client client(directory / "home", service);
        theClient = &client;
        client.Forget();
        client.Fetch();
        std::printf("saved: %u bytes\n", client.GetFetchedSize());
        client.Forget();
        cRatioReporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        const double ratio = reporter.TimeRatio("BM_ClientLibraryDownload/real_time", "BM_RawLoopbackTransfer/real_time");
        std::printf("ratio: %.2f\n", ratio);
        std::fflush(stdout);
        result = ratio > 0 ? 0 : 1;
        theClient = nullptr;
    } catch (const std::exception& theFailure) {
        std::fprintf(stderr, "bench_download: %s (kept: %s)\n", theFailure.what(), directory.c_str());
        return 1;
    }
    std::error_code error;
    fs::remove_all(directory, error);
    return result;
}
