// The channel against a plain socket, both over loopback TCP, moving 10 MB in 4096-byte pieces:
//   ours: a service thread sends 2560 DATA frames of 4096 bytes on one channel of a logged-in
//         session; the client takes each with PendData and Read, its socket watched from the
//         window layer's loop (every frame decoded and its CRC checked);
//   raw:  a thread writes the same bytes to a plain socket in 4096-byte writes; the reader reads
//         until it has them all.
// The last line is "ratio: <raw time / ours>".

#include "platform/comm/comm_channel.h"
#include "platform/comm/comm_connection.h"
#include "platform/comm/comm_frame.h"
#include "platform/comm/comm_frame_decoder.h"
#include "platform/comm/comm_payload.h"
#include "platform/comm/comm_queue_entry.h"
#include "platform/frame/app_holders.h"
#include "platform/ui/application.h"
#include "bench/loopback_socket.h"
#include "bench/ratio_reporter.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr size_t kMessage = 4096;
constexpr size_t kTotal = 10u * 1024 * 1024;
constexpr size_t kCount = kTotal / kMessage;
constexpr uint16_t kChannel = 4101;

struct Listener {
    Listener() : myFd(ListenOnLoopback(myPort)) {}
    ~Listener() { ::close(myFd); }
    int Accept() const { return ::accept(myFd, nullptr, nullptr); }
    uint16_t myPort = 0;  // before myFd: the listener's constructor fills it
    int myFd;
};

void WriteAll(int theFd, const uint8_t* theBytes, size_t theCount)
{
    while (theCount) {
        const ssize_t n = ::send(theFd, theBytes, theCount, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        theBytes += n;
        theCount -= size_t(n);
    }
}

// Reads frames until one of theType arrives.
cCommFrame ReadFrame(int theFd, cCommFrameDecoder& theDecoder, std::vector<uint8_t>& theRest)
{
    cCommFrame frame;
    for (;;) {
        size_t used = 0;
        const auto status = theDecoder.Decode(theRest, used, frame);
        theRest.erase(theRest.begin(), theRest.begin() + long(used));
        if (status == cCommFrameDecoder::Status::Frame)
            return frame;
        if (status != cCommFrameDecoder::Status::NeedMore)
            std::abort();
        uint8_t buffer[4096];
        const ssize_t n = ::read(theFd, buffer, sizeof buffer);
        if (n <= 0)
            return {};
        theRest.insert(theRest.end(), buffer, buffer + n);
    }
}

// The service side: login, one channel, then the frames.
void Serve(const Listener& theListener)
{
    const int fd = theListener.Accept();
    cCommFrameDecoder decoder;
    std::vector<uint8_t> rest;
    ReadFrame(fd, decoder, rest);   // HELLO
    const std::vector<uint8_t> welcome = cCommFrame::Encode(cCommFrame::Welcome, 0, cCommPayload::Encode(cCommPayload::Welcome{0, 0, "bench"}));
    WriteAll(fd, welcome.data(), welcome.size());
    const cCommFrame open = ReadFrame(fd, decoder, rest);
    const std::vector<uint8_t> opened = cCommFrame::Encode(cCommFrame::Opened, open.myChannel, cCommPayload::EncodeStatus(0));
    WriteAll(fd, opened.data(), opened.size());
    // The frames are encoded as the service would, one at a time, in 4096-byte messages.
    const std::vector<uint8_t> payload(kMessage, 0x5A);
    std::vector<uint8_t> frame;
    for (size_t i = 0; i < kCount; ++i) {
        frame.clear();
        cCommFrame::Encode(cCommFrame::Data, kChannel, payload, frame);
        WriteAll(fd, frame.data(), frame.size());
    }
    ReadFrame(fd, decoder, rest);   // BYE, or the end
    ::close(fd);
}

class cEntry : public cCommQueueEntry {
public:
    void Complete(uint16_t theError, uint16_t theCount, uint8_t*) override
    {
        myDone = true;
        myError = theError;
        myCount = theCount;
    }
    bool myDone = false;
    uint16_t myError = 0;
    uint16_t myCount = 0;
};

void RunUntil(cApplication& theApp, const cEntry& theEntry)
{
    while (!theEntry.myDone)
        theApp.RunOneStep();
}

void BM_ChannelOurs(benchmark::State& state)
{
    cApplication app;
    for (auto _ : state) {
        Listener listener;
        std::thread service([&] { Serve(listener); });
        {
            cCommConnection connection;
            connection.GetConfig().myServicePort = listener.myPort;
            struct : cCommConnection::cResultTarget {
                void OnConnectResult(uint16_t) override { myUp = true; }
                void OnConnectFailed(uint16_t) override { std::abort(); }
                bool myUp = false;
            } target;
            connection.SetResultTarget(&target);
            SetAppConnection(&connection);
            connection.Open("bench", "bench");
            while (!target.myUp)
                app.RunOneStep();

            cCommChannel channel(kChannel);
            cEntry open;
            channel.Open(&open);
            RunUntil(app, open);
            std::vector<uint8_t> buffer(kMessage);
            size_t received = 0;
            for (size_t i = 0; i < kCount; ++i) {
                cEntry pend;
                channel.PendData(&pend);
                RunUntil(app, pend);
                cEntry read;
                channel.Read(&read, buffer.data(), pend.myCount);
                if (read.myError)
                    std::abort();
                received += read.myCount;
            }
            benchmark::DoNotOptimize(received);
            connection.Close();
            SetAppConnection(nullptr);
        }
        service.join();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTotal));
}
BENCHMARK(BM_ChannelOurs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ChannelRaw(benchmark::State& state)
{
    const std::vector<uint8_t> payload(kMessage, 0x5A);
    for (auto _ : state) {
        Listener listener;
        std::thread writer([&] {
            const int fd = listener.Accept();
            for (size_t i = 0; i < kCount; ++i)
                WriteAll(fd, payload.data(), payload.size());
            ::close(fd);
        });
        const int fd = ConnectToLoopback(listener.myPort);
        std::vector<uint8_t> buffer(kMessage);
        size_t received = 0;
        while (received < kTotal) {
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n <= 0)
                break;
            received += size_t(n);
        }
        benchmark::DoNotOptimize(received);
        ::close(fd);
        writer.join();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kTotal));
}
BENCHMARK(BM_ChannelRaw)->Unit(benchmark::kMillisecond)->UseRealTime();

}   // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    cRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("ratio: %.3f\n", reporter.ThroughputRatio("BM_ChannelOurs/real_time", "BM_ChannelRaw/real_time"));
    return 0;
}
